# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Windows program: no console window, an icon and version information, and one .exe that
# needs no DLLs beside it (Qt is static, and so are the C and C++ runtimes here).
set_target_properties(varnex PROPERTIES WIN32_EXECUTABLE ON)

# The icon at the sizes Windows shows it, from the same pictures the Linux menus use.
find_program(VARNEX_ICOTOOL icotool REQUIRED)
set(windows_dir ${PROJECT_BINARY_DIR}/windows)
set(VARNEX_ICO ${windows_dir}/varnex.ico)
set(icons ${PROJECT_SOURCE_DIR}/window/icons)
set(icon_pngs ${icons}/varnex.png ${icons}/varnex-48.png ${icons}/varnex-64.png
    ${icons}/varnex-128.png)
add_custom_command(
    OUTPUT ${VARNEX_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_dir}
    COMMAND ${VARNEX_ICOTOOL} --create --output=${VARNEX_ICO} ${icon_pngs}
    DEPENDS ${icon_pngs}
    VERBATIM)

# VERSIONINFO wants four numbers; the project's version has two or three.
set(rc_version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} 0 0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
    list(REMOVE_AT rc_version 2)
    list(INSERT rc_version 2 ${PROJECT_VERSION_PATCH})
endif()
list(JOIN rc_version "," VARNEX_RC_VERSION)
list(JOIN rc_version "." VARNEX_VERSION4)
# Names shown by Explorer, the installer and Windows' list of installed programs.
set(VARNEX_DISPLAY_NAME "VARNEX Relay Panel")
set(VARNEX_PUBLISHER "VARNEX")
set(VARNEX_COPYRIGHT "Copyright (c) 2015-2026 VARNEX, MIT License")
configure_file(${PROJECT_SOURCE_DIR}/app/varnex.rc.in ${windows_dir}/varnex.rc @ONLY)
# The icon is made in this folder and used by a target of app/'s: a target of its own orders them.
add_custom_target(varnex_icon DEPENDS ${VARNEX_ICO})
add_dependencies(varnex varnex_icon)
target_sources(varnex PRIVATE ${windows_dir}/varnex.rc)

# The installer beside it, varnex-setup.exe (packaging/windows/), with the same icon and version,
# and the portable zip.
find_program(VARNEX_MAKENSIS makensis REQUIRED)
set(setup_source ${PROJECT_SOURCE_DIR}/packaging/windows)
configure_file(${setup_source}/varnex-setup.nsh.in ${windows_dir}/varnex-setup.nsh @ONLY)
set(epoch ${windows_dir}/source-date-epoch)
add_custom_target(varnex_source_date_epoch
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${epoch}
            -P ${setup_source}/source-date-epoch.cmake
    BYPRODUCTS ${epoch}
    VERBATIM)
# The notices that go beside varnex.exe in the installed folder and in the portable zip: the
# program's licence, each component linked in with its copyright and licence (Qt's third-party
# code as this Qt's build recorded it, scripts/windows-qt.sh; the MinGW-w64 and GCC runtimes as
# Debian's packages give them), the LGPL and GPL, and where the source of Qt and ours is.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(qt_notices ${QT6_INSTALL_PREFIX}/varnex-notices)
if(NOT EXISTS ${qt_notices}/qt-components.json)
    message(FATAL_ERROR "${QT6_INSTALL_PREFIX} has no varnex-notices/: a Qt built by an older "
                        "scripts/windows-qt.sh; build it again with the current one")
endif()
set(notices_dir ${windows_dir}/notices)
set(notice_names NOTICE.txt LICENSE.txt THIRD-PARTY-NOTICES.txt LGPL-3.0.txt GPL-3.0.txt)
list(TRANSFORM notice_names PREPEND ${notices_dir}/ OUTPUT_VARIABLE notices)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" qt_release ${Qt6_VERSION})
set(runtimes "The MinGW-w64 runtime and winpthreads=mingw-w64-x86-64-dev"
    "The GCC runtime libraries (libgcc, libstdc++, libssp)=g++-mingw-w64-x86-64-posix")
add_custom_command(
    OUTPUT ${notices}
    COMMAND ${Python3_EXECUTABLE} ${setup_source}/notices.py ${notices_dir}
            ${VARNEX_DISPLAY_NAME} ${PROJECT_VERSION} ${VARNEX_PUBLISHER} support@varnex.example
            ${PROJECT_SOURCE_DIR}/LICENSE ${qt_notices}
            ${PROJECT_SOURCE_DIR}/scripts/qt-patches/${qt_release} ${runtimes}
    DEPENDS ${setup_source}/notices.py ${PROJECT_SOURCE_DIR}/LICENSE
            ${qt_notices}/qt-components.json ${qt_notices}/qt-source
            /usr/share/doc/mingw-w64-x86-64-dev/copyright
            /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright
    VERBATIM)

set(setup ${PROJECT_BINARY_DIR}/app/varnex-setup.exe)
add_custom_command(
    OUTPUT ${setup}
    COMMAND ${setup_source}/make-setup.sh ${VARNEX_MAKENSIS} ${windows_dir}/varnex-setup.nsh
            ${epoch} ${setup} $<TARGET_FILE:varnex> ${notices}
    DEPENDS varnex ${epoch} ${VARNEX_ICO} ${windows_dir}/varnex-setup.nsh ${notices}
            ${setup_source}/varnex-setup.nsi ${setup_source}/make-setup.sh
    VERBATIM)
# The portable form: varnex.exe with the notices beside it, in a folder of its own.
set(VARNEX_ZIP ${PROJECT_BINARY_DIR}/app/varnex-${PROJECT_VERSION}-windows.zip)
add_custom_command(
    OUTPUT ${VARNEX_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${setup_source}/make-zip.py ${epoch} ${VARNEX_ZIP}
            varnex-${PROJECT_VERSION} $<TARGET_FILE:varnex> ${notices}
    DEPENDS varnex ${epoch} ${notices} ${setup_source}/make-zip.py
    VERBATIM)
add_custom_target(varnex_portable ALL DEPENDS ${VARNEX_ZIP})
add_custom_target(varnex_setup ALL DEPENDS ${setup})

# Every Windows program here is one .exe with Qt and the C and C++ runtimes linked in, stripped
# at link time: debug information of a static Qt would make each ten times the size.
function(varnex_windows_static program)
    target_link_options(${program} PRIVATE -static -static-libgcc -static-libstdc++ -s)
endfunction()
varnex_windows_static(varnex)

# Windows looks for a program's imported DLLs in the program's own folder first, all but the
# KnownDLLs: a portable copy run from Downloads would load any DLL of such a name lying beside
# it. So the DLLs Qt and the program import that are not KnownDLLs are delay-loaded instead, each
# on its first call, from System32 alone (app/systemdlls_win.cpp): their import libraries are
# replaced by delay-load ones made from them, found first. tests/wine/test-planted.sh plants a
# DLL for every import beside the program and fails if one is loaded: a new import that is not
# a KnownDLL belongs here.
set(VARNEX_DELAY_LOADED authz d3d11 d3d9 dwmapi dwrite dxgi netapi32 userenv uxtheme version
    winmm wtsapi32)
string(REGEX REPLACE "g\\+\\+(-posix)?$" "" tools ${CMAKE_CXX_COMPILER})
find_program(VARNEX_NM ${tools}nm REQUIRED)
find_program(VARNEX_DLLTOOL ${tools}dlltool REQUIRED)
set(delay_dir ${PROJECT_BINARY_DIR}/delay-load)
set(delay_libraries "")
file(MAKE_DIRECTORY ${delay_dir})
foreach(dll IN LISTS VARNEX_DELAY_LOADED)
    find_library(import_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
    set(library ${delay_dir}/lib${dll}.a)
    add_custom_command(
        OUTPUT ${library}
        COMMAND ${CMAKE_COMMAND} -DNM=${VARNEX_NM} -DDLLTOOL=${VARNEX_DLLTOOL}
                -DLIBRARY=${import_${dll}} -DDLL=${dll}.dll -DOUTPUT=lib${dll}.a
                -P ${PROJECT_SOURCE_DIR}/cmake/delay-import-lib.cmake
        DEPENDS ${import_${dll}} ${PROJECT_SOURCE_DIR}/cmake/delay-import-lib.cmake
        WORKING_DIRECTORY ${delay_dir}
        VERBATIM)
    list(APPEND delay_libraries ${library})
endforeach()
# One left from a DLL since taken off the list would still be found, and its list of functions
# read by the test.
file(GLOB delay_left ${delay_dir}/lib*.a ${delay_dir}/lib*.a.def)
foreach(library IN LISTS delay_libraries)
    list(REMOVE_ITEM delay_left ${library} ${library}.def)
endforeach()
if(delay_left)
    file(REMOVE ${delay_left})
endif()
# The list itself, rewritten only when it changes: the program is linked again then.
file(CONFIGURE OUTPUT ${delay_dir}/delay-loaded.txt CONTENT "${VARNEX_DELAY_LOADED}\n")
add_custom_target(varnex_delay_load DEPENDS ${delay_libraries})
add_dependencies(varnex varnex_delay_load)
# -L before the toolchain's own folder: Qt's "-ldwmapi" finds the delay-load library. Named from
# where the link runs: ld orders the import tables' pieces by their libraries' paths, so the
# folder's own path, ordered before or after /usr/..., would make builds in two places differ.
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_folder ${PROJECT_BINARY_DIR})
else()
    get_target_property(link_folder varnex BINARY_DIR)
endif()
file(RELATIVE_PATH delay_path ${link_folder} ${delay_dir})
target_link_options(varnex PRIVATE -L${delay_path})
set_property(TARGET varnex APPEND PROPERTY LINK_DEPENDS ${delay_libraries}
                                                   ${delay_dir}/delay-loaded.txt)

# Beside it, the bare window its start-up is measured against (bench/windows.sh), linked the
# same way.
add_executable(bench_baseline ${PROJECT_SOURCE_DIR}/bench/baseline/baseline.cpp)
target_link_libraries(bench_baseline PRIVATE Qt6::Widgets)
set_target_properties(bench_baseline PROPERTIES
    WIN32_EXECUTABLE ON RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
varnex_windows_static(bench_baseline)

# The Windows program: no console window, an icon and version information, and one .exe that
# needs no DLLs beside it (Qt is static, and so are the C and C++ runtimes here).
set_target_properties(varnex PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(varnex PRIVATE -static -static-libgcc -static-libstdc++)
# Stripped at link time: debug information of a static Qt would make it ten times the size.
target_link_options(varnex PRIVATE -s)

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
configure_file(${PROJECT_SOURCE_DIR}/app/varnex.rc.in ${windows_dir}/varnex.rc @ONLY)
set_source_files_properties(${windows_dir}/varnex.rc PROPERTIES OBJECT_DEPENDS ${VARNEX_ICO})
target_sources(varnex PRIVATE ${windows_dir}/varnex.rc)

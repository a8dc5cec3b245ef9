# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Cross-compiling for another Debian architecture (VARNEX_DEB_ARCH: arm64, armhf) with Debian's
# cross compilers and its multiarch packages: there is no sysroot, the architecture's headers and
# libraries lie beside the build machine's, in folders named by its triplet.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNEX_DEB_ARCH)
if(NOT VARNEX_DEB_ARCH)
    message(FATAL_ERROR "VARNEX_DEB_ARCH names the Debian architecture to build for")
endif()
function(varnex_deb_arch variable out)
    # (It warns that the build machine's compiler is not the architecture's: it is not asked.)
    execute_process(COMMAND dpkg-architecture -a ${VARNEX_DEB_ARCH} -q ${variable}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${value} PARENT_SCOPE)
endfunction()
varnex_deb_arch(DEB_HOST_GNU_TYPE triplet)
varnex_deb_arch(DEB_HOST_GNU_CPU cpu)
varnex_deb_arch(DEB_HOST_MULTIARCH multiarch)
varnex_deb_arch(DEB_BUILD_MULTIARCH build_multiarch)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

# Libraries and CMake packages are looked for in the architecture's folders first (through its
# triplet); the build machine's lie in folders of their own triplet, never searched. Programs run
# at build time are the build machine's, Qt's moc, uic and rcc among them.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${build_multiarch}/cmake)

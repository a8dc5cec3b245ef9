# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Hardened as Debian hardens its own packages: the flags dpkg-buildflags gives with every
# hardening feature on, from this machine's own release (so a newer Debian's defaults come with
# it), plus those of the usual set that it leaves out here (Debian 12's lacks stack clash and
# control-flow protection). Every build gets them: the run command's, the tests', the package.
# Only the release's defaults: what dpkg-buildflags would add from the builder's environment
# (DEB_CXXFLAGS_APPEND and the like, DEB_BUILD_OPTIONS) or from buildflags.conf files in /etc or
# the home folder would make the same commit build other bytes on another machine. A cross build
# takes those of the architecture it builds for (cmake/linux-cross.cmake).
find_program(VARNEX_PERL perl REQUIRED)
set(host_arch)
if(VARNEX_DEB_ARCH)
    set(host_arch DEB_HOST_ARCH=${VARNEX_DEB_ARCH})
endif()
function(varnex_dpkg_flags name out)
    execute_process(
        COMMAND env -i PATH=/usr/bin:/bin ${host_arch} DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VARNEX_PERL}
                -MDpkg::BuildFlags -e "print Dpkg::BuildFlags->new->get(shift)" ${name}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's; the file names in the objects
    # are mapped for source and build folder alike (reproducible.cmake).
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()
varnex_dpkg_flags(CPPFLAGS cpp_flags)
varnex_dpkg_flags(CFLAGS c_flags)
varnex_dpkg_flags(CXXFLAGS cxx_flags)
varnex_dpkg_flags(LDFLAGS link_flags)

# What a compiler does not take is left out: control-flow protection is x86's. Branch protection
# is 64-bit ARM's (Debian 13 gives it there, Debian 12 not): clang elsewhere takes it as unused,
# with a warning, so it is asked for there alone.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)
set(usual -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND usual -mbranch-protection=standard)
endif()
foreach(flag ${usual})
    string(MAKE_C_IDENTIFIER "varnex_takes${flag}" takes)
    if(NOT flag IN_LIST cxx_flags)
        check_cxx_compiler_flag(${flag} ${takes}_cxx)
        if(${takes}_cxx)
            list(APPEND cxx_flags ${flag})
        endif()
    endif()
    if(NOT flag IN_LIST c_flags)
        check_c_compiler_flag(${flag} ${takes}_c)
        if(${takes}_c)
            list(APPEND c_flags ${flag})
        endif()
    endif()
endforeach()
# Fortified at level 3 at least: level 2, Debian's, checks only the calls whose buffer size is
# known at compile time, and this program has none; level 3 (GCC 12, glibc 2.34) checks those
# whose size is known at run time too.
list(FILTER cpp_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=[0-2]$")
if(NOT cpp_flags MATCHES "-D_FORTIFY_SOURCE=")
    list(APPEND cpp_flags -D_FORTIFY_SOURCE=3)
endif()
foreach(flag -Wl,-z,relro -Wl,-z,now)
    if(NOT flag IN_LIST link_flags)
        list(APPEND link_flags ${flag})
    endif()
endforeach()
# Fortified calls (__memcpy_chk and the like) go past the sanitizers' checks of the plain calls
# and past libFuzzer's hooks, and need the optimiser: the sanitizer, fuzzing and debug builds
# keep every other protection and go without them.
if(VARNEX_SANITIZE OR VARNEX_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER cpp_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
endif()

# A program is marked as built with control-flow protection only when every object in it is,
# and the C library's start files (Scrt1.o, crti.o, crtn.o) are not, on Debian 12 and 13 alike:
# all the rest has it, so the linker is told to mark the program.
if("-fcf-protection" IN_LIST cxx_flags)
    list(APPEND link_flags -Wl,-z,ibt -Wl,-z,shstk)
endif()
list(TRANSFORM c_flags REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:C>:\\1>")
list(TRANSFORM cxx_flags REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
add_compile_options(${cpp_flags} ${c_flags} ${cxx_flags})
add_link_options(${link_flags})
# Position-independent executables, asked for in so many words rather than left to the
# compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

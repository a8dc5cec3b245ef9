# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Makes a delay-load import library for a DLL from MinGW's usual import library of it: the same
# functions, each resolved on its first call by the delay-load helper (cmake/windows.cmake).
# Only functions: a variable cannot be delay-loaded, and one used from the DLL then fails the
# link rather than the program. Beside it, its list of functions (OUTPUT.def), which
# tests/wine/test-planted.sh reads too. Run in OUTPUT's folder: dlltool names its members after
# OUTPUT as given.
#   cmake -DNM=... -DDLLTOOL=... -DLIBRARY=/usr/.../libfoo.a -DDLL=foo.dll -DOUTPUT=libfoo.a \
#         -P delay-import-lib.cmake
execute_process(COMMAND ${NM} --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# Each function has its import slot (I __imp_NAME) and its thunk (T NAME).
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@]*" thunks "${symbols}")
set(exports "")
foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${thunk}")
    string(FIND "${symbols}" " I __imp_${name}\n" slot)
    if(NOT slot EQUAL -1)
        string(APPEND exports "    ${name}\n")
    endif()
endforeach()
if(exports STREQUAL "")
    message(FATAL_ERROR "no functions in ${LIBRARY}")
endif()
file(WRITE ${OUTPUT}.def "LIBRARY ${DLL}\nEXPORTS\n${exports}")
file(REMOVE ${OUTPUT})
execute_process(
    COMMAND ${DLLTOOL} --input-def ${OUTPUT}.def --dllname ${DLL} --output-delaylib ${OUTPUT}
    COMMAND_ERROR_IS_FATAL ANY)

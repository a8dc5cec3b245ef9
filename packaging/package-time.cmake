# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Read by cpack as it makes the package: the times of the package's files and of its archives
# are SOURCE_DATE_EPOCH, which cpack honours, and that is the commit's time unless given. So the
# same commit gives the same package, whenever and wherever it is built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY "${CPACK_VARNEX_SOURCE_DIR}"
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        message(WARNING "Not a git checkout: the package takes its files' own times.")
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
endif()

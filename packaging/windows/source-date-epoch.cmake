# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Writes the time of the commit built (or $SOURCE_DATE_EPOCH, if set) to OUTPUT, and only when it
# changes, so that what is dated by it is made again for a new commit and only then.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P source-date-epoch.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No commit time: build from a git clone, or set SOURCE_DATE_EPOCH")
endif()
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} before)
endif()
if(NOT "${before}" STREQUAL "${epoch}")
    file(WRITE ${OUTPUT} ${epoch})
endif()

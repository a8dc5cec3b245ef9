# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Run by cpack once it has made the package. The package is an ar archive of three members
# (debian-binary, control.tar.gz, data.tar.gz), whose modes cpack takes from its own files of
# them, made with the builder's umask. They are made rw-r--r--, as dpkg-deb writes them: the
# mode is the 8 characters at byte 40 of each member's 60-byte header.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${deb}" size)
    set(offset 8) # past "!<arch>\n"
    while(offset LESS size)
        file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        math(EXPR mode_at "${offset} + 40")
        execute_process(COMMAND printf "100644  "
                        COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
                        COMMAND_ERROR_IS_FATAL ANY)
        # Members start at even offsets.
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()

# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Run by cpack on its staging folder before it makes the package: the folders there are
# rwxr-xr-x, as Debian wants, whatever the umask of whoever builds. CMake makes the folders it
# installs into with the umask applied, in spite of CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
        file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The same commit builds the same bytes wherever it is checked out and built: the source and
# build folders are mapped out of the objects (debug information, __FILE__). GCC tries the last
# mapping first: the build folder's, which may lie inside the source folder. The generated files
# (moc, uic, rcc) lie in the build folder, and moc names its headers relative to it.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
# moc includes the header it read by its path below an include folder (app/boxkeys.h), not by
# one relative to the build folder, whose depth would then be in the debug information.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)

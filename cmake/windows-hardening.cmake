# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Windows program hardened as far as MinGW-w64 goes, as the static Qt it links is
# (scripts/windows-qt.sh): the stack protector, its runtime (libssp) linked in statically like
# the rest, and fortified C library calls; in the PE header, address space layout randomisation
# with high-entropy addresses, and data execution prevention. No time stamp in the header
# either, or no two builds would be the same bytes.
add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va
                 -Wl,--nxcompat -Wl,--no-insert-timestamp)

# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The commands of a manual page, for commands.sh: each .EX or .nf block, with the mark (a
# comment, .\" commands: ...) right before it, if any. Variables: file, sep.
function plain(s) {
    gsub(/\\f[BIRP]/, "", s)
    gsub(/\\&/, "", s)
    gsub(/\\-/, "-", s)
    gsub(/\\\(aq|\\\[aq\]/, "'", s)
    gsub(/\\e/, "\\", s)
    return s
}
{
    if (inblock) {
        if ($0 ~ /^\.(EE|fi)([ \t]|$)/) {
            inblock = 0
            printf "block\t%s\t%d\t%s\t%s\n", file, start, mark == "" ? "-" : mark, body
            next
        }
        body = body (body == "" ? "" : sep) plain($0)
        next
    }
    if ($0 ~ /^\.(EX|nf)([ \t]|$)/) {
        inblock = 1
        start = NR
        body = ""
        mark = ""
        if (last ~ /^\.\\" *commands: /) {
            mark = last
            sub(/^\.\\" *commands: */, "", mark)
        }
        next
    }
    last = $0
}

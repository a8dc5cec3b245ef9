# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The commands of a markdown file, for commands.sh: each fenced block of shell or command prompt
# (with the mark right before it, if any), each command written inline, and each indented code
# block. Variables: file, sep.
function flush(   text, rest, i, span) {
    text = para
    para = ""
    while ((i = index(text, "`")) > 0) {
        rest = substr(text, i + 1)
        if ((i = index(rest, "`")) == 0)
            break
        span = substr(rest, 1, i - 1)
        text = substr(rest, i + 1)
        gsub(/^ +| +$/, "", span)
        if (span ~ /^(sudo |\.\/)/ || span ~ /^[A-Z_][A-Z0-9_]*=[^ ]* +[a-z.\/]/ || span ~ /^(scripts|tests|bench)\/[^ ]+ [^ ]/ || span ~ /^(cmake|ctest|cd|man|apt-get|wine) /)
            printf "inline\t%s\t%d\t-\t%s\n", file, paraline, span
    }
}
BEGIN { fence = 0; comment = 0 }
{
    line = $0
    if (fence) {
        if (line ~ /^[ \t]*```[ \t]*$/) {
            fence = 0
            if (commands_block)
                printf "block\t%s\t%d\t%s\t%s\n", file, start, mark == "" ? "-" : mark, body
            next
        }
        if (commands_block) {
            sub("^" indent, "", line)
            body = body (body == "" ? "" : sep) line
        }
        next
    }
    if (comment) {
        if (line ~ /-->/)
            comment = 0
        next
    }
    if (line ~ /^[ \t]*```/) {
        flush()
        fence = 1
        start = NR
        lang = line
        sub(/^[ \t]*```[ \t]*/, "", lang)
        sub(/[ \t].*$/, "", lang)
        match(line, /^[ \t]*/)
        indent = substr(line, 1, RLENGTH)
        commands_block = lang ~ /^(|sh|bash|shell|console|bat|cmd|batch|powershell|ps1)$/
        mark = ""
        if (last ~ /<!-- *commands: .* -->/) {
            mark = last
            sub(/^.*<!-- *commands: */, "", mark)
            sub(/ *-->.*$/, "", mark)
        }
        body = ""
        last = line
        next
    }
    if (line ~ /<!--/ && line !~ /-->/) {
        flush()
        comment = 1
        next
    }
    if (line ~ /^[ \t]*$/) {
        flush()
        blank = 1
        next
    }
    if (blank && line ~ /^    [^ ]/ && lastnb !~ /^([ \t]|- |\* |[0-9]+\. |\|)/)
        printf "indented\t%s\t%d\t-\t%s\n", file, NR, line
    if (line !~ /<!--.*-->/) {
        if (para == "")
            paraline = NR
        para = para " " line
    }
    blank = 0
    last = line
    lastnb = line
}
END { flush() }

#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a command in a session of its own, for a script that starts this one in the background and
# waits for it later (./test.sh, the Windows build): if that script ends first, however it ends,
# the whole session ends at once, the command and everything it started. The session is ended
# from inside, while its number is still its own; the caller never signals it by number, which
# once the session has ended and been waited for may be another program's. The exit status is
# the command's. (A script's background job does not lead a process group, so setsid makes this
# very process the session's leader, whose parent is the caller.)
#   own-session.sh [--lowest] COMMAND...
# --lowest runs the command at the lowest priority, for work in the background of other work.
# Where the kernel groups each session's processes for its scheduler (autogroup, on by default
# on Debian), a niceness counts only against the group's own processes, and a session of nice
# builds takes as much CPU as the caller's; so the group itself is given the lowest priority too.
set -euo pipefail
if [ -z "${VARNEX_OWN_SESSION:-}" ]; then
    # The kernel signals this process when its parent, the caller, ends.
    VARNEX_OWN_SESSION=1 exec setsid -w setpriv --pdeathsig TERM "$0" "$@"
fi
unset VARNEX_OWN_SESSION
if [ "${1:-}" = --lowest ]; then
    shift
    # The kernel takes one such change in a tenth of a second from the whole machine and refuses
    # the others for now (EAGAIN: seen when background stages started together): try again.
    if [ -w /proc/self/autogroup ]; then
        tries=0
        until { echo 19 >/proc/self/autogroup; } 2>/dev/null; do
            tries=$((tries + 1))
            [ $tries -lt 100 ] || { echo 19 >/proc/self/autogroup; break; }
            sleep 0.05
        done
    fi
    set -- nice -n 19 "$@"
fi
trap 'trap - TERM; kill -TERM -- -$$' TERM
"$@" &
wait $!

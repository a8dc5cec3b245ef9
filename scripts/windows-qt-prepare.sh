#!/usr/bin/env bash
# Makes the cache of scripts/windows-qt.sh usable by this user, through sudo if need be, and
# builds nothing: for a caller that goes on to build the Windows Qt in the background, without a
# terminal, where sudo cannot ask for a password (./test.sh). The cache folder is made this
# user's, and whatever an earlier builder left in it handed over, as windows-qt.sh itself does
# before it builds. (That script's code is part of its cache key, which is why this lives apart.)
set -euo pipefail
cache=${VARNEX_CACHE:-/var/cache/varnex}
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    "${as_root[@]}" install -d -o "$(id -u)" -g "$(id -g)" "$cache"
fi
# Not while another build runs: it would lose what it is writing.
[ -e "$cache/.lock" ] || : >"$cache/.lock"
exec 9<"$cache/.lock"
if ! flock -n 9; then
    echo "Waiting for another build of the Windows Qt in $cache to end" >&2
    flock 9
fi
if [ -n "$(find "$cache" -mindepth 1 \( ! -user "$(id -u)" -o ! -perm -u+w \) -print -quit)" ]; then
    "${as_root[@]}" chown -R "$(id -u):$(id -g)" "$cache"
    chmod -R u+w "$cache"
fi

#!/usr/bin/env bash
# Root running the commands in somebody else's checkout (through sudo, say) leaves the build
# folders to the checkout's owner, who could otherwise no longer build in them.
# Usage: give-back-builds.sh FOLDER...   (relative to the checkout; missing ones are skipped)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || exit 0
owner=$(stat -c %u:%g .)
[ "$owner" != 0:0 ] || exit 0
for folder in "$@"; do
    [ -e "$folder" ] && chown -R --from=0 "$owner" "$folder"
done
exit 0

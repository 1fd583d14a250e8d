#!/usr/bin/env bash
# Lists the functions longer than a limit (default 80 lines, from the line of
# the name to the closing brace), longest first: "lines file:line name".
# Usage: scripts/long-functions.sh [limit] [folder...]; without folders it looks
# at the program's folders. Needs Universal Ctags (apt-get install universal-ctags).
# A lambda counts toward the function that holds it.
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-80}"
shift || true
if [ "$#" -eq 0 ]; then
  set -- app comm config discovery firmware meter models pages platform sim templates view widgets window
fi
command -v ctags >/dev/null || { echo "Universal Ctags is missing: apt-get install universal-ctags" >&2; exit 1; }
ctags -R -f - --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%F:%n|%{end}|%{scope}|%N' "$@" |
  awk -F'|' -v limit="$limit" '
    $4 ~ /^__anon/ || $2 == "" { next }
    {
      split($1, at, ":"); lines = $2 - at[2] + 1
      scope = ($3 == "" || $3 ~ /__anon/) ? "" : $3 "::"
      if (lines > limit) print lines, $1, scope $4
    }' | sort -k1,1nr -k2,2

#!/usr/bin/env bash
# The README's virtual-screen recipe on a shared machine: another user's file of the
# same name in the temporary folder must neither stop the recipe's own server nor hand
# it that user's display number. Runs the recipe as an unprivileged user in a mount
# namespace of its own, with a private /tmp, so nothing of the machine's is touched.
# Usage: tst_display_recipe.sh <README.md> <docs/user-guide.md>
set -uo pipefail
readme="$1"
guide="$2"
skip=77

# The indented command block that holds -displayfd, with its indent removed.
recipe_of() {
  awk '/^    / { sub(/^ +/, ""); block = block $0 "\n"; next }
       { if (block ~ /Xvfb -displayfd/ && block ~ /start\.sh/) { printf "%s", block; exit } block = "" }' "$1"
}
recipe="$(recipe_of "$readme")"
[ -n "$recipe" ] || { echo "FAIL: no -displayfd recipe in $readme"; exit 1; }
if [ "$recipe" != "$(recipe_of "$guide")" ]; then
  echo "FAIL: the user guide's recipe differs from the README's"
  exit 1
fi
case "$recipe" in
  *./scripts/start.sh*) ;;
  *) echo "FAIL: the recipe does not end in ./scripts/start.sh"; exit 1 ;;
esac
# The program is replaced by a probe that names the display it was given.
probe_command='sh -c '\''echo "SHOWN $DISPLAY"'\'
probe="${recipe//.\/scripts\/start.sh/$probe_command}"

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "SKIP: needs root and a mount namespace to play two users"
  exit $skip
fi
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is not installed"; exit 1; }

out="$(unshare -m bash -s "$probe" <<'INNER' 2>&1
set -u
mount -t tmpfs -o mode=1777 qv-tmp /tmp || exit 3
mkdir -m 1777 /tmp/.X11-unix
# The other user's file from an earlier run of the recipe.
echo 99 >/tmp/qv-display
chown 65534:65534 /tmp/qv-display
chmod 644 /tmp/qv-display
export HOME=/tmp TMPDIR=/tmp
timeout 60 setpriv --reuid=65533 --regid=65533 --clear-groups bash -c "$1"
echo "SOCKETS $(ls /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')"
pkill -u 65533 Xvfb
INNER
)"
echo "$out"
shown="$(sed -n 's/^SHOWN :\([0-9]*\)$/\1/p' <<<"$out")"
sockets="$(sed -n 's/^SOCKETS //p' <<<"$out")"
if [ -z "$shown" ]; then
  echo "FAIL: the recipe gave the program no display"
  exit 1
fi
case " $sockets " in
  *" X$shown "*) echo "PASS: the program got display :$shown, the recipe's own server" ;;
  *) echo "FAIL: the program got display :$shown, which no server of the recipe holds (servers: $sockets)"; exit 1 ;;
esac

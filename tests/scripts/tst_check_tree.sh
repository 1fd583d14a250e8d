#!/usr/bin/env bash
# The tree check against small git trees made here: a clean tree passes, and each
# fault it exists for is found, named, and fails the check; paths the program names
# legitimately (devices, the zone file) pass.
# Usage: tst_check_tree.sh <path of scripts/check-tree.sh>
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree with a README, a document in docs/ and a few source files, all tracked.
make_tree() {
  local tree="$scratch/$1"
  mkdir -p "$tree/docs" "$tree/pages" "$tree/scripts"
  printf '# Tree\nSee `pages/PageKind.h`, `pages/PagePatch`, `scripts/` and [docs](docs/guide.md).\n' >"$tree/README.md"
  printf 'Back to the [README](../README.md#tree); `User/setting.ini` lies in the working folder.\n' >"$tree/docs/guide.md"
  printf 'Open /dev/ttyUSB0, read /etc/localtime, write $HOME/work/x, network/work/y, /home/<user>/.\n' \
    >"$tree/pages/PageKind.h"
  : >"$tree/pages/PagePatch.cpp"
  ln -s ../pages/PageKind.h "$tree/scripts/kind.h"
  git -C "$tree" init -q
  echo "$tree"
}

# expect <case> <0 or 1> <text the output must hold, or empty> <command that spoils the tree>
expect() {
  local name="$1" want="$2" text="$3" spoil="$4" tree out rc
  tree="$(make_tree "$name")"
  (cd "$tree" && eval "$spoil" && git add -A) || {
    echo "FAIL $name: the tree could not be made"
    failures=$((failures + 1))
    return
  }
  out="$(bash "$check" "$tree" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL $name: exit $rc (expected $want), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

expect clean 0 "the tree is clean" ":"
expect absolute-link 1 "pages/platform: symbolic link to the absolute path /srv/src/pages" "ln -s /srv/src/pages pages/platform"
expect link-out-of-tree 1 "docs/up: symbolic link to ../../elsewhere, outside the tree" "ln -s ../../elsewhere docs/up"
# The machine paths are put together when the case runs, so that this file names none.
s=/ u=Users
expect checkout-path 1 "pages/Paths.h:1:" "echo 'const char *p = \"${s}work/main/data\";' >pages/Paths.h"
expect home-path 1 "scripts/run.sh:2:" "printf '#!/bin/sh\ncd ${s}home/alice/quorvane\n' >scripts/run.sh"
expect root-path 1 "docs/guide.md:2:" "echo 'Built in (${s}root/src/build).' >>docs/guide.md"
expect windows-path 1 "pages/Win.h:1:" "echo 'C:\\${u}\\bob\\quorvane' >pages/Win.h"
expect missing-backticked-path 1 "README.md names \`pages/PageKinds.h\`" "echo 'Kinds: \`pages/PageKinds.h\`.' >>README.md"
expect missing-link 1 "docs/guide.md links to benchmarks.md" "echo 'See [figures](benchmarks.md).' >>docs/guide.md"
expect missing-link-anchor-kept 1 "README.md links to docs/none.md#top" "echo '[x](docs/none.md#top)' >>README.md"
expect web-links-pass 0 "the tree is clean" "echo '[Qt](https://doc.qt.io/qt-5/) and [up](#tree)' >>README.md"
# A link into a document names one of its headings, as the heading's anchor is made
# (lower case, punctuation dropped, blanks as hyphens, a repeated heading numbered).
expect anchors-pass 0 "the tree is clean" \
  "printf '## The first: five minutes\n## Logs\n## Logs\n' >>docs/guide.md
   echo '[a](docs/guide.md#the-first-five-minutes) [b](docs/guide.md#logs-1) [c](#tree)' >>README.md"
expect missing-anchor 1 "README.md links to docs/guide.md#the-time-out, which names no heading there" \
  "echo 'See [the time-out](docs/guide.md#the-time-out).' >>README.md"
expect missing-own-anchor 1 "docs/guide.md links to #closing, which names no heading there" \
  "echo 'See [closing](#closing).' >>docs/guide.md"
expect repeated-anchor-counted 1 "links to #tree-1, which names no heading there" "echo '[x](#tree-1)' >>README.md"

# A folder that is no git checkout has no tracked files: the check refuses instead of passing.
mkdir -p "$scratch/no-checkout"
out="$(bash "$check" "$scratch/no-checkout" 2>&1)"
rc=$?
if [ "$rc" -ne 2 ] || [[ "$out" != *"is not a git checkout"* ]]; then
  echo "FAIL no-checkout: exit $rc (expected 2), output: $out"
  failures=$((failures + 1))
else
  echo "PASS no-checkout"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi

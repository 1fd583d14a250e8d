#!/usr/bin/env bash
# Checks that the tracked tree holds nothing of one machine and that the paths the
# documentation names exist, so that every clone builds, tests and reads the same:
#  1. no tracked symbolic link points outside the tree (an absolute target, or one
#     that climbs out with ".."): in another clone it points elsewhere or nowhere;
#  2. no tracked file names a path into a machine's checkout or home folder
#     (a path below /work, /root, /home/<user>, /Users/<user> or C:\Users);
#     paths the program itself names (/dev/..., /etc/localtime, /sys/...) are no
#     such path and pass;
#  3. every tree path that README.md and docs/*.md name in backticks, and every
#     relative link target there, exists. A path in backticks counts when its first
#     part is a tracked top-level entry (`pages/PageKind.h`, `scripts/`); a module
#     may be named without its extension (`tests/support/PageFit`). A link's "#anchor"
#     into a Markdown file (or into the document itself) must name one of its headings.
# Usage: scripts/check-tree.sh [tree]   (default: the tree this script is in)
# Prints one line per finding and exits 1 when there is any, 2 outside a git checkout.
set -euo pipefail
folder="${1:-$(dirname "$0")/..}"
# Outside a git checkout there are no tracked files to check: say so rather than pass.
if ! root="$(git -C "$folder" rev-parse --show-toplevel 2>/dev/null)"; then
  echo "check-tree: $folder is not a git checkout" >&2
  exit 2
fi
cd "$root"
status=0
fail() {
  echo "check-tree: $*" >&2
  status=1
}

# The path made of a link's folder and its target, with "." and ".." resolved by
# text alone (the target need not exist); empty when it climbs above the tree.
inside_path() {
  local path="$1" part out=()
  local IFS=/
  for part in $path; do
    case "$part" in
      '' | .) ;;
      ..)
        [ ${#out[@]} -eq 0 ] && return 0
        unset 'out[${#out[@]}-1]'
        ;;
      *) out+=("$part") ;;
    esac
  done
  echo "${out[*]:-.}"
}

# 1. Symbolic links (mode 120000 in the index).
while IFS= read -r -d '' entry; do
  link="${entry#*$'\t'}"
  target="$(git cat-file blob ":$link")"
  case "$target" in
    /*) fail "$link: symbolic link to the absolute path $target" ;;
    *)
      folder="$(dirname "$link")"
      [ -n "$(inside_path "$folder/$target")" ] || fail "$link: symbolic link to $target, outside the tree"
      ;;
  esac
done < <(git ls-files -s -z | grep -z '^120000 ' || true)

# 2. Machine paths in tracked text files (binary files and links are not searched).
# A path counts only where it begins: after a quote, blank, "=", "(", ":" and the
# like, not inside a longer name such as "network/work/" or "$HOME/work/".
machine_path='(^|[^A-Za-z0-9_.~$}/-]|//)(/(work|root)/|/home/[A-Za-z0-9._-]+/|/Users/[A-Za-z0-9._-]+/|[A-Za-z]:\\+Users\\+)'
while IFS= read -r hit; do
  fail "names a machine's path: $hit"
done < <(git grep -nIE -e "$machine_path" -- . || true)

# 3. Paths named by the documentation.
declare -A top_entry=()
while IFS= read -r entry; do top_entry["$entry"]=1; done < <(git ls-files | sed 's|/.*||' | sort -u)
exists_in_tree() {
  local path="${1%/}"
  [ -e "$path" ] || [ -L "$path" ] || [ -e "$path.h" ] || [ -e "$path.cpp" ]
}
# The anchors of a Markdown file's headings, one a line, as they are made for a
# link: the heading's text in lower case, without punctuation, blanks as hyphens; a
# repeated heading gets "-1", "-2" and so on. Kept per file: a file is read once.
declare -A anchors_of=()
heading_anchors() {
  grep -E '^#{1,6} ' "$1" |
    sed -E 's/^#+ +//; s/[[:space:]]+#+[[:space:]]*$//; s/[^[:alnum:] _-]//g; s/ /-/g' |
    awk '{ a = tolower($0); if (a in n) { print a "-" n[a]; n[a]++ } else { print a; n[a] = 1 } }' || true
}
names_heading() {
  local file="$1" anchor="$2"
  [ -n "${anchors_of[$file]+set}" ] || anchors_of["$file"]="$(heading_anchors "$file")"
  grep -qxF -- "$anchor" <<<"${anchors_of[$file]}"
}

for doc in README.md docs/*.md; do
  [ -f "$doc" ] || continue
  docdir="$(dirname "$doc")"
  # Backticked text, one span a line; fenced code blocks are not used in these files.
  while IFS= read -r span; do
    path="${span#./}"
    # Only plain paths: placeholders (<family>), wildcards, options, values are skipped.
    [[ "$path" =~ ^[A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*/?$ ]] || continue
    [ -n "${top_entry[${path%%/*}]:-}" ] || continue
    exists_in_tree "$path" || fail "$doc names \`$span\`, which is not in the tree"
  done < <(grep -o '`[^`]*`' "$doc" | sed 's/^`//; s/`$//')
  # Link targets: relative ones are paths from the document's folder.
  while IFS= read -r target; do
    case "$target" in
      '' | *://* | mailto:*) continue ;;
    esac
    path="${target%%#*}"
    if [ -z "$path" ]; then
      resolved="$doc"
    else
      resolved="$(inside_path "$docdir/$path")"
      if [ -z "$resolved" ] || ! exists_in_tree "$resolved"; then
        fail "$doc links to $target, which is not in the tree"
        continue
      fi
    fi
    if [[ "$target" == *'#'* && "$resolved" == *.md && -f "$resolved" ]]; then
      names_heading "$resolved" "${target#*#}" || fail "$doc links to $target, which names no heading there"
    fi
  done < <(grep -oE '\]\([^) ]+\)' "$doc" | sed 's/^](//; s/)$//')
done

[ "$status" -eq 0 ] && echo "check-tree: the tree is clean"
exit "$status"

#!/usr/bin/env bash
# The format check names exactly the files that differ, also among many, and passes a formatted tree.
set -euo pipefail
root="$1"
check="$root/tests/format/check_format.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp "$root/.clang-format" "$tree/"
git -C "$tree" init -q
for i in $(seq 1 300); do printf 'int f%d();\n' "$i" >"$tree/good$i.h"; done
git -C "$tree" add -A
"$check" "$tree" >"$tree/out" || { echo "a formatted tree failed:"; cat "$tree/out"; exit 1; }
printf 'int  bad( ) ;\n' >"$tree/bad1.cpp"
printf 'int g()\n{ return 1; }\n' >"$tree/sub bad2.h"
git -C "$tree" add -A
if "$check" "$tree" >"$tree/out"; then
  echo "unformatted files passed:"; cat "$tree/out"; exit 1
fi
grep -q '^2 files differ' "$tree/out" || { echo "wrong count:"; cat "$tree/out"; exit 1; }
grep -qx '  bad1.cpp' "$tree/out" && grep -qx '  sub bad2.h' "$tree/out" || { echo "wrong names:"; cat "$tree/out"; exit 1; }
echo "the check names both files that differ"

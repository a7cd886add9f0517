#!/usr/bin/env bash
# Every C++ file of the tree is as the root .clang-format lays it out; lists the files that are not.
# One clang-format process reads every file: starting one per file cost minutes of a core on every run.
set -euo pipefail
root="$1"
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if ((${#files[@]} == 0)); then
  echo "no C++ files under $root"
  exit 1
fi
# --dry-run reports each place as "<file>:<line>:<col>: error: code should be clang-formatted"; a file
# clang-format cannot read at all is reported as "error: ..." and ends the run with a non-zero status.
set +e
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1 >/dev/null)
status=$?
set -e
mapfile -t unformatted < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning): code should be clang-formatted' <<<"$report" |
  cut -d: -f1 | sort -u)
if ((${#unformatted[@]})); then
  echo "${#unformatted[@]} files differ from .clang-format (clang-format -i fixes them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
if ((status != 0)); then
  echo "clang-format failed:"
  echo "$report"
  exit 1
fi
echo "all ${#files[@]} files are formatted"

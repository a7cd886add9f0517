#!/usr/bin/env bash
# kelview carries only what it uses: no member of a class of the camera dialogs or the engine may
# be in its binary. A link line that drags them in shows here, though every include stays in place.
set -euo pipefail
root="$1"
binary="$2"
classes=$(grep -rhoE '^(class|struct) [A-Za-z_0-9]+( final)? *[:{]' "$root/camerasettings" "$root/engine" \
            --include='*.h' | awk '{ print $2 }' | sort -u)
if [[ -z "$classes" ]]; then
  echo "no classes found under $root/camerasettings and $root/engine"
  exit 1
fi
# Global names only: kelview's own classes of the same name live in its namespace.
pattern="(^|[^:[:alnum:]_])($(echo $classes | tr ' ' '|'))::"
hits=$(nm -C --defined-only "$binary" | grep -E "$pattern" || true)
if [[ -n "$hits" ]]; then
  echo "kelview holds code of the camera dialogs or the engine ($(wc -l <<<"$hits") symbols):"
  head -n 40 <<<"$hits"
  exit 1
fi
echo "kelview holds no code of the camera dialogs or the engine"

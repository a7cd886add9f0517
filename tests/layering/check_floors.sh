#!/usr/bin/env bash
# The folders stand as floors: each includes only from its own floor and those below it, never
# sideways. The viewer stands beside the dialogs and uses neither them, the engine nor the hub; the
# pieces it shares with the dialogs sit in dialogkit, below both.
set -euo pipefail
root="$1"
declare -A allowed=(
  [platform]="platform"
  [core]="platform core"
  [netserver]="platform core netserver"
  [engine]="platform core netserver engine"
  [resources]="platform resources"
  [ui]="platform core netserver engine ui resources"
  [dialogkit]="platform core ui resources dialogkit"
  [camerasettings]="platform core netserver engine ui resources dialogkit camerasettings"
  [appsettings]="platform core netserver engine ui resources dialogkit appsettings"
  [viewer]="platform core ui resources dialogkit viewer"
  [hub]="platform core netserver engine ui resources dialogkit camerasettings appsettings hub"
  [tools]="platform core netserver engine resources tools"
)
# kelvane's entry point stands on the hub, kelview's on the viewer.
declare -A allowed_apps=(
  [kelvane]="platform core netserver engine ui resources dialogkit camerasettings appsettings hub"
  [kelview]="platform core ui resources dialogkit viewer"
)
status=0

# Names what a folder includes from floors it may not use.
check() {
  local folder="$1" ok="$2"
  local bad
  [[ -d "$root/$folder" ]] || return 0
  bad=$(grep -rnoE '#include *"[a-z_]+/' "$root/$folder" --include='*.h' --include='*.cpp' |
    awk -v ok=" $ok " '{ t = $0; sub(/.*#include *"/, "", t); sub(/\/$/, "", t);
                         if (index(ok, " " t " ") == 0) print }' || true)
  if [[ -n "$bad" ]]; then
    echo "$folder reaches a floor it may not use:"
    echo "$bad"
    status=1
  fi
}

for folder in "${!allowed[@]}"; do
  check "$folder" "${allowed[$folder]}"
done
for app in "${!allowed_apps[@]}"; do
  check "apps/$app" "${allowed_apps[$app]}"
done

# A folder of sources that has no floor here would go unchecked.
for dir in "$root"/*/; do
  folder=$(basename "$dir")
  case "$folder" in apps | tests | bench | scripts | build*) continue ;; esac
  [[ -n "${allowed[$folder]+set}" ]] && continue
  if [[ -n "$(find "$dir" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]]; then
    echo "$folder has no floor in this check"
    status=1
  fi
done

((status == 0)) && echo "every folder includes only from its floor and below"
exit $status

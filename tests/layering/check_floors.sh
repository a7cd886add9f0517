#!/usr/bin/env bash
# The folders stand as floors: each includes only from its own floor and those below it.
set -euo pipefail
root="$1"
declare -A allowed=(
  [platform]="platform"
  [core]="platform core"
  [netserver]="platform core netserver"
  [engine]="platform core netserver engine"
  [ui]="platform core netserver engine ui resources"
  [camerasettings]="platform core netserver engine ui resources camerasettings appsettings"
  [appsettings]="platform core netserver engine ui resources camerasettings appsettings"
  [viewer]="platform core ui resources camerasettings appsettings viewer"
  [hub]="platform core netserver engine ui resources camerasettings appsettings hub"
  [resources]="platform resources"
  [tools]="platform core netserver engine resources tools"
)
status=0
for folder in "${!allowed[@]}"; do
  [[ -d "$root/$folder" ]] || continue
  bad=$(grep -rnoE '#include *"[a-z_]+/' "$root/$folder" --include='*.h' --include='*.cpp' |
    awk -v ok=" ${allowed[$folder]} " '{ t = $0; sub(/.*#include *"/, "", t); sub(/\/$/, "", t);
                                          if (index(ok, " " t " ") == 0) print }' || true)
  if [[ -n "$bad" ]]; then
    echo "$folder reaches up to a floor above it:"
    echo "$bad"
    status=1
  fi
done
((status == 0)) && echo "every folder includes only from its floor and below"
exit $status

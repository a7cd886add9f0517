#!/usr/bin/env bash
# Loads a URL in headless Chromium with a fresh profile and prints the page's DOM once it (and any
# page it navigates to) has settled. Usage: chromium-dump-dom.sh URL
set -euo pipefail
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 60 /usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --virtual-time-budget=10000 --dump-dom "$1" 2>/dev/null

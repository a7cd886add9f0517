#!/usr/bin/env bash
# An honest client's wait under the largest floods: 19 000 connections from a 20 000-address pool,
# each reopened from the next address as soon as the server closes it, silent or each sending a
# whole, valid-looking request. 300 honest clients (10 at a time) connect, wait 200 ms and ask for
# the 30 KB picture; the time counts the connect (a full listen queue drops it for a second) and
# the answer. Prints served/rounds, median, 99th percentile and slowest in ms, ours beside nginx
# with one worker (goal: a 99th percentile and a slowest like nginx's, far under the second a
# dropped connection costs).
set -euo pipefail
source bench/tools/nginx_beside.sh
build=${KV_BUILD:-build}
tmp=$(mktemp -d)
pid=
stop() { if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=; fi; }
trap 'stop; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"  # nginx workers read as another user
mkdir "$tmp/home"
head -c 30720 /dev/urandom >"$tmp/home/camera1.jpg"
echo "   listen queue the system allows (net.core.somaxconn): $(cat /proc/sys/net/core/somaxconn)"

# Starts a server ("ours" or "nginx") on a free port; sets port.
serve() {
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  if [[ $1 == ours ]]; then
    "$build/bench/http_serve_bench" "$tmp/home" "$port" 2>/dev/null &
  else
    write_nginx_conf "$tmp" "$port" 1
    /usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" 2>/dev/null &
  fi
  pid=$!
  wait_for_picture "$port"
}

# One flood against one server: prints "served/rounds  median p99 max ms".
run() {
  local kind=$1
  shift
  serve "$kind"
  read -r served rounds median p99 slowest _ < <(python3 bench/http_flood.py "$port" 200 300 --pool 20000 \
    --connections 19000 --reopen next --with-connect "$@")
  stop
  printf '%3d/%d  median %8s  p99 %8s  max %8s ms' "$served" "$rounds" "$median" "$p99" "$slowest"
}

for flood in silent requests; do
  args=()
  [[ $flood == requests ]] && args=(--requests)
  ours=$(run ours "${args[@]}")
  theirs=absent
  [[ -x /usr/sbin/nginx ]] && theirs=$(run nginx "${args[@]}")
  printf '   %-8s flood  ours  %s\n   %-8s        nginx %s\n' "$flood" "$ours" "" "$theirs"
done

#!/usr/bin/env bash
# Honest clients under floods from more addresses than the server has room for: each address holds
# one silent connection and reopens it as soon as the server closes it, from the same address or
# from the next of its pool. Of 100 clients whose request comes 200 ms after connecting, how many
# are served, ours beside nginx (goal: at least 95 of 100 under each flood). The first flood meets
# a server started with a soft descriptor limit of 1 024, as a desktop session gives.
# Last, an honest client's wait under the largest floods: 19 000 connections from a 20 000-address
# pool, each reopened from the next address as soon as the server closes it, silent or each
# sending a whole, valid-looking request. 300 honest clients (10 at a time) connect, wait 200 ms
# and ask for the picture; the time counts the connect (a full listen queue drops it for a
# second) and the answer: served/rounds, median, 99th percentile and slowest in ms, ours beside
# nginx with one worker (goal: a 99th percentile and a slowest like nginx's).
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
hard=$(ulimit -Hn)

# Starts a server ("ours" or "nginx" with $3 workers, one per core unless given) on a free port
# with the soft descriptor limit $1; sets port.
serve() {
  local limit=$1 kind=$2 workers=${3:-auto}
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  if [[ $kind == ours ]]; then
    prlimit --nofile="$limit:$hard" "$build/bench/http_serve_bench" "$tmp/home" "$port" 2>/dev/null &
  else
    write_nginx_conf "$tmp" "$port" "$workers"
    prlimit --nofile="$limit:$hard" /usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" 2>/dev/null &
  fi
  pid=$!
  wait_for_picture "$port"
}

# One flood against one server: prints "served/rounds (flood reopened N)".
run() {
  local limit=$1 kind=$2 pool=$3 reopen=$4
  serve "$limit" "$kind"
  read -r served rounds _ _ _ reopened < <(python3 bench/http_flood.py "$port" 200 100 --pool "$pool" --reopen "$reopen")
  stop
  echo "$served/$rounds (reopened $reopened)"
}

for flood in "1024 1200 same" "1024 1200 next" "$hard 3000 same" "$hard 5000 same" "$hard 20000 same" "$hard 20000 next"; do
  read -r limit pool reopen <<<"$flood"
  ours=$(run "$limit" ours "$pool" "$reopen")
  theirs=
  [[ -x /usr/sbin/nginx ]] && theirs=$(run "$limit" nginx "$pool" "$reopen")
  printf '   %5d addresses, reopen from the %s, soft limit %5d: ours %s; nginx %s\n' \
    "$pool" "$reopen" "$limit" "$ours" "${theirs:-absent}"
done

echo "   listen queue the system allows (net.core.somaxconn): $(cat /proc/sys/net/core/somaxconn)"
# One large flood against one server: prints "served/rounds  median p99 max ms".
latency() {
  local kind=$1
  shift
  serve "$hard" "$kind" 1
  read -r served rounds median p99 slowest _ < <(python3 bench/http_flood.py "$port" 200 300 --pool 20000 \
    --connections 19000 --reopen next --with-connect "$@")
  stop
  printf '%3d/%d  median %8s  p99 %8s  max %8s ms' "$served" "$rounds" "$median" "$p99" "$slowest"
}

for flood in silent requests; do
  args=()
  [[ $flood == requests ]] && args=(--requests)
  ours=$(latency ours "${args[@]}")
  theirs=absent
  [[ -x /usr/sbin/nginx ]] && theirs=$(latency nginx "${args[@]}")
  printf '   19000 connections, %-8s flood: ours  %s\n   %35s nginx %s\n' "$flood" "$ours" "" "$theirs"
done

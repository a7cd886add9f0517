#!/usr/bin/env bash
# An honest client under a flood from ten addresses that reopen every connection they lose
# (1 000 idle and 200 trickling): of 100 clients whose request comes 200 ms and 1 s after they
# connect, how many are served, and how long the answer takes (median, 99th percentile, slowest),
# our web server beside nginx serving the same folder (goal: 100 of 100 served at both waits).
set -euo pipefail
build=${KV_BUILD:-build}
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"  # nginx workers read as another user
mkdir "$tmp/home"
head -c 30720 /dev/urandom >"$tmp/home/camera1.jpg"
read -r ours theirs < <(python3 -c 'import socket
s=[socket.socket() for _ in range(2)]
[x.bind(("127.0.0.1",0)) for x in s]
print(*[x.getsockname()[1] for x in s])')

"$build/bench/http_serve_bench" "$tmp/home" "$ours" 2>/dev/null &
pids+=($!)
cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $tmp/nginx.pid;
error_log $tmp/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/body; proxy_temp_path $tmp/proxy; fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi; scgi_temp_path $tmp/scgi;
  server { listen 127.0.0.1:$theirs; root $tmp/home; }
}
CONF
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" &
pids+=($!)

ready() {
  for _ in $(seq 50); do
    [[ $(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$1/camera1.jpg?1" || true) == 30720 ]] && return 0
    sleep 0.1
  done
  echo "   server on port $1 did not come up" >&2
  return 1
}
ready "$ours"
ready "$theirs"
for wait in 200 1000; do
  read -r oServed oRounds oMedian oP99 oMax oReopened < <(python3 bench/http_flood.py "$ours" "$wait" 100)
  read -r tServed tRounds tMedian tP99 tMax tReopened < <(python3 bench/http_flood.py "$theirs" "$wait" 100)
  printf '   request %4d ms after connecting: ours %s of %s served, %s/%s/%s ms (flood reopened %s); nginx %s of %s, %s/%s/%s ms (reopened %s)\n' \
    "$wait" "$oServed" "$oRounds" "$oMedian" "$oP99" "$oMax" "$oReopened" \
    "$tServed" "$tRounds" "$tMedian" "$tP99" "$tMax" "$tReopened"
done

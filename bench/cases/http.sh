#!/usr/bin/env bash
# Pictures served per second: wrk on a 30 KB picture, our web server against nginx serving the
# same folder. Prints both rates and the ratio ours/nginx (goal: at least 0.8). Then an honest
# client's latency (median and slowest of 40 fetches) with 0, 200 and 1 000 idle connections open,
# ours beside nginx (goal under 1 000: at most 2 x nginx's). Last, under a flood from ten addresses
# that reopen every connection they lose (1 000 idle, 200 trickling), how many of 100 clients whose
# request comes 200 ms and 1 s after connecting are served, and in how long (median, 99th
# percentile, slowest), ours beside nginx (goal: 100 of 100 at both).
set -euo pipefail
source bench/tools/nginx_beside.sh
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
write_nginx_conf "$tmp" "$theirs"
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" &
pids+=($!)

rate() { wrk -t2 -c16 -d5s -H 'Connection: close' "http://127.0.0.1:$1/camera1.jpg?1" | awk '/Requests\/sec/ {print $2}'; }
wait_for_picture "$ours"
wait_for_picture "$theirs"
a=$(rate "$ours")
b=$(rate "$theirs")
echo "   ours:  $a pictures/s"
echo "   nginx: $b pictures/s"
awk -v a="$a" -v b="$b" 'BEGIN { printf "   ratio ours/nginx: %.2f (goal >= 0.8)\n", a / b }'
for idle in 0 200 1000; do
  read -r ourMedian ourMax < <(python3 bench/http_latency.py "$ours" "$idle" 40)
  read -r theirMedian theirMax < <(python3 bench/http_latency.py "$theirs" "$idle" 40)
  printf '   latency with %4d idle: ours %s ms (slowest %s), nginx %s ms (slowest %s), ratio %s\n' \
    "$idle" "$ourMedian" "$ourMax" "$theirMedian" "$theirMax" \
    "$(awk -v a="$ourMedian" -v b="$theirMedian" 'BEGIN { printf "%.2f", a / b }')"
done
for wait in 200 1000; do
  read -r oServed oRounds oMedian oP99 oMax oReopened < <(python3 bench/http_flood.py "$ours" "$wait" 100)
  read -r tServed tRounds tMedian tP99 tMax tReopened < <(python3 bench/http_flood.py "$theirs" "$wait" 100)
  printf '   request %4d ms after connecting, under a reopening flood: ours %s of %s served, %s/%s/%s ms (flood reopened %s); nginx %s of %s, %s/%s/%s ms (reopened %s)\n' \
    "$wait" "$oServed" "$oRounds" "$oMedian" "$oP99" "$oMax" "$oReopened" \
    "$tServed" "$tRounds" "$tMedian" "$tP99" "$tMax" "$tReopened"
done

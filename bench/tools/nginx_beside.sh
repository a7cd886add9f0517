# Sourced by the HTTP benches: nginx serving the same folder beside our web server.

# Writes $1/nginx.conf for nginx serving $1/home on 127.0.0.1:$2 in the foreground, with $3
# worker processes (one per core unless given).
write_nginx_conf() {
  local tmp=$1 port=$2 workers=${3:-auto}
  cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes $workers;
pid $tmp/nginx.pid;
error_log $tmp/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/body; proxy_temp_path $tmp/proxy; fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi; scgi_temp_path $tmp/scgi;
  server { listen 127.0.0.1:$port; root $tmp/home; }
}
CONF
}

# Waits until port $1 answers with the 30 KB picture.
wait_for_picture() {
  for _ in $(seq 50); do
    [[ $(curl -s -o /dev/null -w '%{size_download}' "http://127.0.0.1:$1/camera1.jpg?1" || true) == 30720 ]] && return 0
    sleep 0.1
  done
  echo "   server on port $1 did not come up" >&2
  return 1
}

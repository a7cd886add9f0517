#!/usr/bin/env python3
"""A loopback MJPEG server: /cam1 ... /camN each stream the same moving test picture (ffmpeg's
testsrc2, the picture of kelvane's test cameras) as multipart/x-mixed-replace JPEGs at 10 frames a
second, the way network cameras send MJPEG. Prints its port, then serves until killed.

  mjpeg_feed.py [WIDTHxHEIGHT] [CAMERAS]
"""
import glob
import http.server
import os
import socketserver
import subprocess
import sys
import tempfile
import time

FPS = 10
SECONDS = 10  # the picture loops after this long
BOUNDARY = b"kvframe"


def render(size):
    with tempfile.TemporaryDirectory(prefix="kv-mjpeg-feed-") as folder:
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=%s:rate=%d" % (size, FPS), "-t", str(SECONDS), "-q:v", "5",
                        os.path.join(folder, "%04d.jpg")], check=True)
        frames = []
        for name in sorted(glob.glob(os.path.join(folder, "*.jpg"))):
            with open(name, "rb") as f:
                frames.append(f.read())
        return frames


def serve(frames, cameras):
    start = time.monotonic()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def do_GET(self):
            name = self.path.lstrip("/")
            if not name.startswith("cam") or not name[3:].isdigit() or not 1 <= int(name[3:]) <= cameras:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "multipart/x-mixed-replace; boundary=" + BOUNDARY.decode())
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            try:
                while True:
                    # Every stream shows the same picture at the same moment, on a 10 Hz clock.
                    tick = int((time.monotonic() - start) * FPS)
                    jpeg = frames[tick % len(frames)]
                    self.wfile.write(b"--" + BOUNDARY + b"\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                     str(len(jpeg)).encode() + b"\r\n\r\n" + jpeg + b"\r\n")
                    self.wfile.flush()
                    time.sleep(max(0.0, start + (tick + 1) / FPS - time.monotonic()))
            except (BrokenPipeError, ConnectionResetError):
                pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def main():
    size = sys.argv[1] if len(sys.argv) > 1 else "320x240"
    cameras = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    serve(render(size), cameras)


if __name__ == "__main__":
    main()

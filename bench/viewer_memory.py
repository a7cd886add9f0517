#!/usr/bin/env python3
"""kelview's memory with 16 cameras whose station answers oversized pictures: a loopback server lists
16 cameras and answers every picture with one JPEG (a grey 8192x8192, then a detailed 640x480 one, the largest
a station publishes); kelview, set through its settings dialog as a user does, connects and fetches
for SECONDS. Prints kelview's peak and last resident memory for each picture (goal: under 300 MB).

  viewer_memory.py BUILD_DIR [SECONDS]      (default 30)
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))
import controls  # noqa: E402
from harness import Journey, wait_for  # noqa: E402
from program_bench import resident_mb  # noqa: E402
from kelview_peer import start_pointed_at  # noqa: E402

CAMERAS = 16


def jpeg(source, folder):
    """One JPEG of the first picture of an ffmpeg test source."""
    path = os.path.join(folder, "%d.jpg" % len(os.listdir(folder)))
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", source,
                    "-frames:v", "1", "-q:v", "2", "-y", path], check=True)
    with open(path, "rb") as f:
        return f.read()


class Station(http.server.ThreadingHTTPServer):
    daemon_threads = True
    picture = b""
    served = 0


class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/clientlist"):
            body = ("no=%d" % CAMERAS + "".join("?%d=camera%d.jpg" % (n, n) for n in range(1, CAMERAS + 1))).encode()
            kind = "text/plain"
        else:
            body = self.server.picture
            kind = "image/jpeg"
            self.server.served += 1
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    build, seconds = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 30
    folder = tempfile.mkdtemp(prefix="kv-viewer-memory-")
    pictures = [("8192x8192", jpeg("color=gray:s=8192x8192", folder)),
                ("640x480", jpeg("testsrc2=s=640x480", folder))]
    station = Station(("127.0.0.1", 0), Answer)
    threading.Thread(target=station.serve_forever, daemon=True).start()
    sys.argv = [sys.argv[0], "--bin", os.path.join(build, "bin"), "--out", os.path.join(folder, "journey")]
    with Journey("viewer_memory") as j:
        for size, picture in pictures:
            station.picture, station.served = picture, 0
            viewer, main = start_pointed_at(j, station.server_address[1])
            viewer.menu(main, controls.st("system menu 1073"), " Connect")
            wait_for("pictures asked for", lambda: station.served >= CAMERAS, 60)
            start = station.served
            peak = 0.0
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline and viewer.alive():
                peak = max(peak, resident_mb(viewer.proc.pid, "VmHWM"))
                time.sleep(0.5)
            if not viewer.alive():
                print("   %d cameras answering %s JPEGs (%d KB): kelview ended" % (CAMERAS, size, len(picture) // 1024))
                continue
            print("   %d cameras answering %s JPEGs (%d KB): kelview peak %.0f MB, last %.0f MB, %d pictures asked"
                  " for in %.0f s (goal: under 300 MB)" % (CAMERAS, size, len(picture) // 1024, peak,
                                                          resident_mb(viewer.proc.pid), station.served - start,
                                                          seconds))
            viewer.kill()
            shutil.rmtree(viewer.prog)  # the next run starts as a new install
    station.shutdown()


if __name__ == "__main__":
    main()

"""What a person checks after using the program: its files, its log and its web server's answers,
each read by an outside reader (the independent SysData.dat decoder, ffprobe, ffmpeg, a socket)."""
import glob
import json
import os
import random
import re
import socket
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core"))
import sysdata_decode  # noqa: E402

LOG_LINE = re.compile(r"^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}:\d{2})[ |](.*)$")


def settings(prog):
    """The decoded SysData.dat of a program folder: a dict of every archived value."""
    with open(os.path.join(prog, "SysData.dat"), "rb") as f:
        _, values, _ = sysdata_decode.read_tree(f.read())
    return values


def cameras(values):
    """(name, device path, status) of each camera in decoded settings."""
    return [(values["m_cameras[%d].m_strName" % i], values["m_cameras[%d].m_strDevicePath" % i],
             values["m_cameras[%d].m_strStatus" % i]) for i in range(values["camera count"])]


def log_lines(prog):
    """Every line of the daily log files as (date, time, text). A line is "YYYY-MM-DD HH:MM:SS|text"
    with each "|" written as a blank; lines of another form come back with date and time None."""
    lines = []
    for path in sorted(glob.glob(os.path.join(prog, "log", "*log.txt"))):
        with open(path, errors="replace") as f:
            for line in f.read().splitlines():
                m = LOG_LINE.match(line)
                if m:
                    lines.append(m.groups())
                elif line:
                    lines.append((None, None, line))
    return lines


def log_texts(prog):
    return [text for _, _, text in log_lines(prog)]


def files(folder, pattern="*"):
    return sorted(glob.glob(os.path.join(folder, pattern)))


def probe_video(path):
    """The first video stream and the container of `path` as ffprobe reads them, frames counted
    by decoding; {"error": ...} when ffprobe refuses the file."""
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_type,codec_name,width,height,nb_read_frames:format=format_name,duration",
                        "-of", "json", path], capture_output=True, text=True)
    if r.returncode != 0:
        return {"error": r.stderr.strip() or "ffprobe status %d" % r.returncode}
    data = json.loads(r.stdout)
    streams = data.get("streams") or [{}]
    result = dict(streams[0])
    result.update(data.get("format", {}))
    if r.stderr.strip():
        result["error"] = r.stderr.strip()
    return result


def decode_picture(path):
    """(width, height) of the picture that ffmpeg decodes from `path`, strictly; None when it fails."""
    r = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height,codec_name", "-of", "json",
                        path], capture_output=True, text=True)
    if r.returncode != 0 or r.stderr.strip():
        return None
    decode = subprocess.run(["ffmpeg", "-v", "error", "-xerror", "-i", path, "-f", "null", "-"],
                            capture_output=True, text=True)
    if decode.returncode != 0 or decode.stderr.strip():
        return None
    stream = (json.loads(r.stdout).get("streams") or [{}])[0]
    if stream.get("codec_name") != "mjpeg":
        return None
    return stream.get("width"), stream.get("height")


def http_get(port, path, limit=10.0):
    """The raw answer of the server on 127.0.0.1:`port` to "GET `path`" (the camera list comes
    without a header, so no HTTP library reads it)."""
    with socket.create_connection(("127.0.0.1", port), timeout=limit) as s:
        s.sendall(("GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" % path).encode())
        chunks = []
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            chunks.append(chunk)
    return b"".join(chunks)


def http_body(answer):
    """The body of an answer with a header, the whole answer without one."""
    if answer.startswith(b"HTTP/"):
        head, _, body = answer.partition(b"\r\n\r\n")
        return body
    return answer


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2):
            return True
    except OSError:
        return False


_held_ports = []


def free_port():
    """A port of this journey's own, from the servers' span just below the kernel's range of ports for
    outgoing connections (as tests/peers/FreePort.h picks them). It stays bound (with SO_REUSEADDR,
    never listening) while the journey runs: the program, binding with SO_REUSEADDR, can listen on it,
    and no other test can take it in between."""
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        ephemeral = max(int(f.read().split()[0]), 1024 + 2 * 6000)
    for _ in range(100):
        port = random.randrange(ephemeral - 6000, ephemeral)
        s = socket.socket()
        try:
            s.bind(("0.0.0.0", port))  # without SO_REUSEADDR: a port held so elsewhere is passed over
        except OSError:
            s.close()
            continue
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        _held_ports.append(s)
        return port
    raise OSError("no free port below %d" % ephemeral)


def rgb_stats(pixels):
    """(fraction of pixels that are not near black, number of distinct colours) of RGB bytes."""
    n = len(pixels) // 3
    lit = sum(1 for i in range(0, len(pixels), 3) if pixels[i] + pixels[i + 1] + pixels[i + 2] > 60)
    colours = len({pixels[i:i + 3] for i in range(0, len(pixels), 3)})
    return lit / max(n, 1), colours

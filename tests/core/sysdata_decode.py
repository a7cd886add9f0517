#!/usr/bin/env python3
"""Reads kelvane's SysData.dat with nothing but struct, record by record in archive order.

  sysdata_decode.py check FILE --program-dir DIR [--time T | --time-range A B] [--cameras N]
      decodes FILE and compares every field with the defaults of a fresh tree holding N new cameras
  sysdata_decode.py dump FILE
      prints one line per archived value ("name=i:5", "name=s:<hex>", ...)
  sysdata_decode.py run-kelvane EXE
      runs kelvane in an empty program folder, closes it with SIGTERM and checks the file it wrote

Exit status 0 when everything matches, 1 otherwise (the differences are printed).
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SIGNATURE = b"SysData Manager - StoreObject"


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.dump = []

    def take(self, n):
        if n > len(self.data) - self.pos:
            raise Damaged("file ends at %d, %d more bytes wanted" % (len(self.data), n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def i32(self, name):
        v = self.unpack("<i")
        self.dump.append("%s=i:%d" % (name, v))
        return v

    def string(self, name, record=True):
        n = self.unpack("<B")
        if n == 0xFF:
            n = self.unpack("<H")
            if n == 0xFFFF:
                n = self.unpack("<I")
        b = self.take(n)
        if record:
            self.dump.append("%s=s:%s" % (name, b.hex()))
        return b.decode("latin-1")

    def count(self, name):
        n = self.unpack("<I")
        if n >= 0x80000000:  # zero or below: an empty list
            n = 0
        self.dump.append("%s=n:%d" % (name, n))
        return n

    def strlist(self, name):
        return [self.string("%s[%d]" % (name, i)) for i in range(self.count(name))]

    def time(self, name):
        v = self.unpack("<q")
        self.dump.append("%s=t:%d" % (name, v))
        return v

    def guid(self, name):
        d1, d2, d3, d4 = struct.unpack("<IHH8s", self.take(16))
        self.dump.append("%s=g:%08x-%04x-%04x-%s" % (name, d1, d2, d3, d4.hex()))
        return (d1, d2, d3, d4)

    def block(self, name, n):
        b = self.take(n)
        self.dump.append("%s=b:%s" % (name, b.hex()))
        return b


def fourcc(text):
    return struct.unpack("<i", text.encode("ascii"))[0]


# Archive order tables: (form, member, default). Forms: i int32, s string, l string list.
ALERT_TYPE = [
    ("i", "m_nSoundType", 0), ("s", "m_strWavFile", ""), ("s", "m_strAlarmName", "alarm"),
    ("s", "m_strSmtpServer", ""), ("i", "m_nSmtpPort", 25), ("s", "m_strSenderEmail", ""),
    ("s", "m_strSmtpPassword", ""), ("i", "m_nMailSpare", 0), ("i", "m_nAuthType", 0),
    ("s", "m_strRecipient", ""), ("i", "m_nAttachType", 0), ("s", "m_strMailMessage", ""),
    ("s", "m_strAlertUrl", ""), ("s", "m_strRunProgram", ""), ("s", "m_strRunParams", ""),
    ("s", "m_strFtpServer", ""), ("s", "m_strFtpUser", ""), ("s", "m_strFtpPassword", ""),
    ("i", "m_nFtpFileType", 0), ("s", "m_strFtpDir", ""), ("i", "m_nFtpPort", 21),
    ("s", "m_strFtpPrefix", "Webcam"), ("i", "m_bUseFtpPrefix", 0), ("i", "m_nClipSeconds", 10),
    ("i", "m_nFtpVideoSeconds", 10), ("i", "m_nMailVideoSeconds", 10),
]

CAMERA_HEAD = [
    ("i", "m_nSensitivity", 15), ("i", "m_nDetectInterval", 100), ("s", "m_strName", "webcam"),
    ("s", "m_strType", ""), ("s", "m_strDeviceDesc", ""), ("s", "m_strDeviceName", ""),
    ("s", "m_strDevicePath", ""), ("s", "m_strSpare1", ""), ("s", "m_strUrl", ""), ("i", "m_bEnabled", 1),
]
CAMERA_MIDDLE = [
    ("l", "m_schedulerEvents", []), ("s", "m_strStatus", "Available"), ("s", "m_strAddedTime", ""),
    ("i", "m_nIpPort", 80), ("s", "m_strIpUser", ""), ("s", "m_strIpPassword", ""), ("i", "m_bSchedulerOn", 0),
    ("i", "m_bCheckedHoursOnly", 0), ("s", "m_strSpare2", ""), ("i", "m_nSpare1", 0),
    ("i", "m_bSchedulerAlerts", 1), ("i", "m_bMotionAlerts", 1), ("i", "m_bPeriodAlerts", 0),
]
CAMERA_TAIL = [
    ("i", "m_bMotionSound", 1), ("i", "m_bMotionVideo", 0), ("i", "m_bMotionSnap", 1), ("i", "m_bMotionEmail", 0),
    ("i", "m_bMotionRun", 0), ("i", "m_bMotionUrl", 0), ("i", "m_bMotionClient", 0), ("i", "m_bMotionFtp", 0),
    ("i", "m_bPeriodSound", 0), ("i", "m_bPeriodVideo", 0), ("i", "m_bPeriodSnap", 0), ("i", "m_bPeriodEmail", 0),
    ("i", "m_bPeriodRun", 0), ("i", "m_bPeriodUrl", 0), ("i", "m_bPeriodClient", 0), ("i", "m_bPeriodFtp", 0),
    ("i", "m_nPeriodKind", 0), ("i", "m_nPeriodDay", 0), ("i", "m_nPeriodEvery", 0), ("i", "m_nPeriodHour", 0),
    ("i", "m_nPeriodMinute", 0), ("i", "m_crTextColor", 0x80FFFF), ("i", "m_crTextBkColor", 0x101060),
    ("i", "m_bShowMessage", 0), ("s", "m_strCaptionMessage", ""), ("i", "m_nMessagePos", 0),
    ("i", "m_bShowDate", 1), ("i", "m_bShowTime", 1), ("i", "m_nDateTimePos", 0), ("i", "m_nVideoSize", 1),
    ("i", "m_nSnapSize", 1), ("s", "m_strFontName", "Arial"), ("i", "m_nFontSize", 14), ("i", "m_nFontSpare", 0),
    ("i", "m_bFontUnderline", 0), ("i", "m_bFontBold", 0), ("i", "m_bFontItalic", 0),
    ("i", "m_bFontStrikeOut", 0), ("i", "m_bFontShadow", 0), ("s", "m_strCodecName", "Microsoft Video 1"),
    ("i", "m_bShowName", 1), ("i", "m_nPreEventSeconds", 10), ("i", "m_bCacheForMotion", 0),
    ("i", "m_bCacheForPeriod", 0), ("i", "m_bCacheForScheduler", 0), ("i", "m_bCacheForButtons", 0),
    ("i", "m_fccHandler", fourcc("MSVC")), ("i", "m_fccType", fourcc("vids")), ("i", "m_nVideoDelay", 20),
    ("i", "m_nSnapDelay", 3), ("i", "m_nSoundDelay", 2), ("i", "m_nRunDelay", 10), ("i", "m_nEmailDelay", 10),
    ("i", "m_nFtpDelay", 10), ("i", "m_nUrlDelay", 4), ("g", "m_clsidEncoder", (0, 0, 0, bytes(8))),
    ("i", "m_bDmoCodec", 0), ("i", "m_nDeviceIndex", -1), ("i", "m_nViewType", 0),
]

REMOTE_HEAD = [
    ("s", "m_strHomeDir", "{prog}webserver"), ("i", "m_nPort", 8099), ("i", "m_nFps", 1), ("s", "m_strUser", ""),
    ("s", "m_strPassword", ""), ("s", "m_strRmSpare1", "any"), ("l", "m_rmSpareList", []),
    ("i", "m_bAutoSchedule", 0), ("i", "m_bAuthorization", 0), ("s", "m_strRmSpare2", "all"),
    ("l", "m_remoteCameras", []), ("i", "m_bHasKey", 0),
]
REMOTE_MIDDLE = [
    ("i", "m_bEnabled", 1), ("s", "m_strRmSpare3", ""), ("i", "m_bAllowClient", 1), ("i", "m_bAllowBrowser", 1),
    ("i", "m_nRefreshWay", 1),
]
REMOTE_TAIL = [
    ("i", "m_bCheckedCamerasOnly", 0), ("i", "m_bIpFilterOn", 0), ("i", "m_nIpFilterMode", 1),
    ("l", "m_ipFilter", []),
]

GENERAL_HEAD = [
    ("i", "m_bStartWithWindows", 0), ("i", "m_bMinimizeOnStart", 0), ("i", "m_bShowNotification", 0),
    ("i", "m_nGenSpare1", 1), ("i", "m_bAlertsOnAtStart", 0), ("i", "m_nGenSpare2", 0), ("s", "m_strGenSpare1", ""),
    ("i", "m_bAddNewCamerasAtStart", 0), ("s", "m_strVideoFolder", "{prog}video_output"),
    ("s", "m_strSnapshotFolder", "{prog}snapshot_output"), ("s", "m_strVideoNameFormat", ""),
    ("s", "m_strSnapNameFormat", ""), ("s", "m_strGenSpare2", ""), ("i", "m_bMinimizeToTray", 1),
    ("i", "m_bNoLogSaveOnExit", 0), ("i", "m_bNoEventLogging", 0), ("i", "m_bVideoMinFree", 1),
    ("i", "m_nVideoMinFreeMB", 50), ("i", "m_bDeleteOldVideos", 1), ("i", "m_nVideoMaxAgeDays", 5),
    ("i", "m_bDeleteOldestVideos", 1), ("i", "m_nVideoDeleteBelowMB", 50), ("i", "m_bSnapMinFree", 1),
    ("i", "m_nSnapMinFreeMB", 50), ("i", "m_bDeleteOldSnaps", 1), ("i", "m_nSnapMaxAgeDays", 5),
    ("i", "m_bDeleteOldestSnaps", 1), ("i", "m_nSnapDeleteBelowMB", 0), ("i", "m_bDeleteOldLogs", 1),
    ("i", "m_nLogMaxAgeDays", 5),
] + [("i", "m_bTourOn[%d]" % i, 1) for i in range(8)] + [("i", "m_nCycle1Std", 10)] + [
    ("i", "m_nCycleSpare[%d]" % i, 10) for i in range(3)] + [
    ("i", "m_nCycle3H", 10), ("i", "m_nCycle3V", 10), ("i", "m_nCycle4H", 10), ("i", "m_nCycle4V", 10),
    ("i", "m_nCycle1At800", 10), ("i", "m_nCycle1At1024", 10), ("i", "m_nCycle4At800", 10),
    ("i", "m_nCycle4At1024", 10), ("i", "m_nCycle9At800", 10), ("i", "m_nCycle9At1024", 10),
    ("s", "m_strLogFolder", "{prog}log"), ("i", "m_bWelcomeAtStart", 1),
]

REMOTE_CTRL = [
    ("i", "m_bReportLog", 1), ("i", "m_bReportStatistics", 0), ("i", "m_bReportFiles", 0),
    ("s", "m_strCtrlUser", ""), ("s", "m_strCtrlPassword", ""), ("s", "m_strReportUser", ""),
    ("s", "m_strReportPassword", ""), ("i", "m_bCtrlAuth", 0), ("i", "m_bReportAuth", 0), ("i", "m_bReportOn", 1),
    ("i", "m_bCtrlOn", 0), ("i", "m_bCtrlMonitor", 0), ("i", "m_bCtrlReport", 0), ("i", "m_bCtrlCameras", 0),
    ("i", "m_bReportInPeriods", 0), ("i", "m_bCtrlInPeriods", 0), ("l", "m_reportPeriods", []),
    ("l", "m_ctrlPeriods", []),
]

BACKUP = [
    ("s", "m_strDestFolder", ""), ("i", "m_nKind", 1), ("i", "m_bAtExit", 0), ("i", "m_nHourlyMinute", 0),
    ("i", "m_nDailyHour", 0), ("i", "m_nDailyMinute", 0), ("i", "m_nWeekDay", 0), ("i", "m_nWeeklyHour", 0),
    ("i", "m_nWeeklyMinute", 0), ("i", "m_bSnapshots", 1), ("i", "m_bVideos", 1), ("i", "m_bDataFile", 0),
    ("i", "m_bLogs", 1), ("i", "m_bMoveSnapshots", 0), ("i", "m_bMoveVideos", 0), ("i", "m_bEnabled", 0),
]

SYSDATA_HEAD = [
    ("s", "m_strReserved", ""), ("i", "m_nReserved1", 0), ("i", "m_nReserved2", 0), ("l", "m_spareList1", []),
    ("l", "m_spareList2", []), ("l", "m_spareList3", []), ("l", "m_spareList4", []), ("i", "m_nViewMode", 1),
    ("i", "m_nSpare", 1), ("l", "m_spareList5", []),
]

ZERO_GRID = [[0] * 24 for _ in range(7)]


def read_table(r, table, prefix, out, expect):
    for form, name, default in table:
        full = prefix + name
        if form == "i":
            out[full] = r.i32(full)
        elif form == "s":
            out[full] = r.string(full)
        elif form == "l":
            out[full] = r.strlist(full)
        elif form == "g":
            out[full] = r.guid(full)
        expect[full] = default


def read_grid(r, name, day_major, out, expect):
    grid = [[None] * 24 for _ in range(7)]
    if day_major:  # Sunday's 24 hours first
        cells = [(d, h) for d in range(7) for h in range(24)]
    else:  # hour by hour: the seven days of hour 0, then hour 1, ...
        cells = [(d, h) for h in range(24) for d in range(7)]
    for d, h in cells:
        grid[d][h] = r.i32("%s[%d][%d]" % (name, d, h))
    out[name] = grid
    expect[name] = ZERO_GRID


def read_camera(r, prefix, out, expect):
    read_table(r, CAMERA_HEAD, prefix, out, expect)
    read_table(r, ALERT_TYPE, prefix + "m_alertType.", out, expect)
    read_table(r, CAMERA_MIDDLE, prefix, out, expect)
    read_grid(r, prefix + "m_hourGrid", True, out, expect)
    read_table(r, CAMERA_TAIL, prefix, out, expect)


def read_tree(data):
    """Returns (reader, values, defaults); raises Damaged when the bytes do not hold a whole tree."""
    r = Reader(data)
    sig = r.string("signature", record=False).encode("latin-1")
    if sig != SIGNATURE:
        raise Damaged("signature %r" % sig)
    out, expect = {}, {}
    read_table(r, SYSDATA_HEAD, "", out, expect)
    cameras = r.count("m_cameras")
    out["camera count"] = cameras
    for i in range(cameras):
        read_camera(r, "m_cameras[%d]." % i, out, expect)
    p = "m_remoteMonitor."
    read_table(r, REMOTE_HEAD, p, out, expect)
    if out[p + "m_bHasKey"] == 1:  # the key follows only a flag of exactly 1
        out[p + "m_key"] = r.block(p + "m_key", 128)
    read_table(r, REMOTE_MIDDLE, p, out, expect)
    for i in range(16):
        name = "%sm_strScheduleCameras[%d]" % (p, i)
        out[name] = r.string(name)
        expect[name] = ""
    read_grid(r, p + "m_hourGrid", False, out, expect)
    read_table(r, REMOTE_TAIL, p, out, expect)
    read_table(r, GENERAL_HEAD, "m_general.", out, expect)
    read_table(r, REMOTE_CTRL, "m_remoteCtrl.", out, expect)
    out["m_timePeriodStart"] = r.time("m_timePeriodStart")
    read_table(r, BACKUP, "m_backup.", out, expect)
    if r.pos != len(data):
        raise Damaged("%d bytes follow the tree" % (len(data) - r.pos))
    return r, out, expect


def check(path, program_dir, time_range, cameras):
    with open(path, "rb") as f:
        data = f.read()
    try:
        _, out, expect = read_tree(data)
    except Damaged as e:
        print("%s: %s" % (path, e))
        return False
    prog = program_dir if program_dir.endswith("/") else program_dir + "/"
    problems = []
    if out["camera count"] != cameras:
        problems.append("camera count %d, expected %d" % (out["camera count"], cameras))
    for name, default in expect.items():
        if isinstance(default, str):
            default = default.replace("{prog}", prog)
        if out.get(name) != default:
            problems.append("%s = %r, expected %r" % (name, out.get(name), default))
    if "m_remoteMonitor.m_key" in out:
        problems.append("a key is stored in a fresh tree")
    t = out["m_timePeriodStart"]
    if not time_range[0] <= t <= time_range[1]:
        problems.append("m_timePeriodStart = %d, expected within %s" % (t, time_range))
    for p in problems:
        print(p)
    return not problems


def dump(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        r, _, _ = read_tree(data)
    except Damaged as e:
        print("%s: %s" % (path, e), file=sys.stderr)
        return False
    sys.stdout.write("".join(line + "\n" for line in r.dump))
    return True


def sigterm_caught(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    except OSError:
        pass
    return False


def run_kelvane(exe):
    with tempfile.TemporaryDirectory(prefix="kv-decode-") as root:
        prog = os.path.join(root, "prog")
        run = os.path.join(root, "run")
        os.mkdir(prog)
        os.mkdir(run)
        # The data installed with the program (the layouts' shape files); no settings.
        exe_dir = os.path.dirname(os.path.abspath(exe))
        for name in os.listdir(exe_dir):
            if name.endswith(".dat") and name != "SysData.dat":
                shutil.copy(os.path.join(exe_dir, name), prog)
        env = dict(os.environ, KELVANE_PROGRAM_DIR=prog, XDG_RUNTIME_DIR=run, QT_QPA_PLATFORM="offscreen",
                   KELVANE_AUTO_ANSWER="ok")
        before = int(time.time())
        proc = subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL)
        try:
            # SIGTERM ends kelvane through its exit sequence once its handler is in place.
            deadline = time.monotonic() + 60
            while not sigterm_caught(proc.pid):
                if proc.poll() is not None or time.monotonic() > deadline:
                    print("kelvane did not come up (exit status %s)" % proc.poll())
                    return False
                time.sleep(0.02)
            proc.send_signal(signal.SIGTERM)
            code = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        after = int(time.time())
        if code != 0:
            print("kelvane exited with %d" % code)
            return False
        ok = check(os.path.join(prog, "SysData.dat"), prog, (before, after), 0)
        for folder in ("video_output", "snapshot_output", "log"):
            if not os.path.isdir(os.path.join(prog, folder)):
                print("folder %s was not created" % folder)
                ok = False
        return ok


def main(argv):
    if len(argv) >= 2 and argv[0] == "dump":
        return dump(argv[1])
    if len(argv) >= 2 and argv[0] == "run-kelvane":
        return run_kelvane(argv[1])
    if len(argv) >= 2 and argv[0] == "check":
        path, rest = argv[1], argv[2:]
        program_dir, time_range, cameras = None, (-(2 ** 63), 2 ** 63), 0
        i = 0
        while i < len(rest):
            if rest[i] == "--program-dir":
                program_dir = rest[i + 1]
                i += 2
            elif rest[i] == "--time":
                time_range = (int(rest[i + 1]), int(rest[i + 1]))
                i += 2
            elif rest[i] == "--time-range":
                time_range = (int(rest[i + 1]), int(rest[i + 2]))
                i += 3
            elif rest[i] == "--cameras":
                cameras = int(rest[i + 1])
                i += 2
            else:
                break
        if program_dir is not None and i == len(rest):
            return check(path, program_dir, time_range, cameras)
    print(__doc__, file=sys.stderr)
    return False


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1:]) else 1)

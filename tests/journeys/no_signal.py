#!/usr/bin/env python3
"""A camera that stops sending while it is shown, published and recorded: within a few seconds the
view, the web picture and the recording show its last picture dimmed under "No signal since", the
recording going on at its pace, and a snapshot is refused; when the camera sends again all three are live again at once, and
the log says when it was lost and when it came back."""
import os
import subprocess
import time

import controls
import evidence
from harness import Journey, expect, wait_for

SETTINGS = "Remote Video Monitoring Setting"


def brightness(rgb):
    """Mean of every byte of RGB pixels."""
    return sum(rgb) / max(len(rgb), 1)


def decoded_means(path, size="80x60"):
    """The mean grey of each frame of a video or picture, as ffmpeg decodes it."""
    w, h = map(int, size.split("x"))
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-s", size, "-f", "rawvideo", "-pix_fmt", "gray",
                          "pipe:1"], capture_output=True, check=True).stdout
    n = w * h
    return [sum(raw[i:i + n]) / n for i in range(0, len(raw) - n + 1, n)]


def log_time(clock):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(clock))


with Journey("no_signal") as j:
    pause_folder = os.path.join(j.out, "pause")
    os.makedirs(pause_folder)
    pause = os.path.join(pause_folder, "pause-1")
    port = evidence.free_port()
    run = j.kelvane(cameras=1, env={"KELVANE_TEST_CAMERAS_PAUSE": pause_folder})
    main, pane = run.add_all_cameras()

    j.step("web server on port %d, camera published and recording" % port)
    dialog = run.remote_settings(main, port)
    dialog.click(*controls.REMOTE_OK_1)
    j.display.gone(SETTINGS)
    main.click(*controls.st("start monitor 1013"))
    wait_for("the web server on port %d" % port, lambda: evidence.port_open(port), 20)
    served = os.path.join(j.out, "served.jpg")

    def web_brightness():
        with open(served, "wb") as f:
            f.write(evidence.http_body(evidence.http_get(port, "/client?img=camera1.jpg")))
        return evidence.decode_picture(served) and decoded_means(served)[0]

    live_web = wait_for("a picture served", web_brightness, 20)
    videos = os.path.join(j.prog, "video_output")
    main.click(*controls.st("start record 1010"))
    recording = time.monotonic()
    avi = wait_for("an AVI in the video folder", lambda: evidence.files(videos, "*.avi"), 20)
    main.park_pointer()
    live_view = brightness(main.pixels(*pane))

    j.step("the camera stops sending")
    with open(pause, "w"):
        pass
    lost = time.time()
    wait_for("the view to show the last picture dimmed", lambda: brightness(main.pixels(*pane)) < 0.6 * live_view, 20)
    dim_web = wait_for("the web picture dimmed", lambda: (lambda b: b if b and b < 0.6 * live_web else None)(
        web_brightness()), 20)
    j.display.screenshot(os.path.join(j.out, "no-signal.png"))
    # A snapshot is a picture of now: the marked picture is not saved as one.
    main.click(*controls.st("snapshot 1076"))
    # Handled while the camera is still away: a busy machine may take its time over the click.
    refused = "Take the snapshot for the camera - Test Pattern 1 failed."
    wait_for("the snapshot refused", lambda: refused in evidence.log_texts(j.prog), 30)
    # The camera stays away past the capture's give-up time (5 s), until the loss is logged too.
    wait_for("the loss logged", lambda: "Capture video from the camera - Test Pattern 1 failed."
             in evidence.log_texts(j.prog), 30)

    j.step("the camera sends again")
    os.remove(pause)
    back = time.time()
    wait_for("the view live again", lambda: brightness(main.pixels(*pane)) > 0.8 * live_view, 20)
    wait_for("the web picture live again", lambda: (lambda b: b and b > 0.8 * live_web)(web_brightness()), 20)
    # Some live seconds at the end of the recording.
    wait_for("two more seconds of recording", lambda: time.time() > back + 2, 5)
    main.click(*controls.st("stop record 1016"))
    held = time.monotonic() - recording
    main.click(*controls.st("exit 1074"))
    code = run.wait_exit(60)
    expect(code == 0, "kelvane ended with status %d" % code)

    probe = evidence.probe_video(avi[0])
    expect("error" not in probe, "ffprobe complains of %s: %s" % (avi[0], probe.get("error")))
    expect(abs(float(probe["duration"]) - held) <= 1.0,
           "%s lasts %s s; the recording ran %.1f s: the frames kept no pace" % (avi[0], probe["duration"], held))
    means = decoded_means(avi[0])
    live = max(means)
    dim = [i for i, m in enumerate(means) if m < 0.6 * live]
    j.step("recorded %d frames, %d of them dimmed; web %.0f -> %.0f" % (len(means), len(dim), live_web, dim_web))
    expect(len(dim) >= 20, "only %d of %d recorded frames are marked" % (len(dim), len(means)))
    # The pause is one marked stretch. A machine so busy that the camera's thread sent nothing for
    # the mark's two seconds marks that moment honestly too, but only briefly.
    stretches = [[dim[0]]]
    for i in dim[1:]:
        if i == stretches[-1][-1] + 1:
            stretches[-1].append(i)
        else:
            stretches.append([i])
    pause = max(stretches, key=len)
    expect(len(pause) >= 20 and len(dim) - len(pause) <= 0.05 * len(means),
           "the marked frames are not one stretch: %r" % dim)
    expect(means[-1] > 0.8 * live and means[0] > 0.8 * live, "the recording does not start and end live")

    snapshots = evidence.files(os.path.join(j.prog, "snapshot_output"), "*.jpg")
    expect(not snapshots, "the lost camera's last picture was saved as a snapshot: %r" % snapshots)
    lines = evidence.log_lines(j.prog)
    gone = [d + " " + t for d, t, text in lines if text == "Capture video from the camera - Test Pattern 1 failed."]
    came = [d + " " + t for d, t, text in lines
            if text == "Capture video from the camera - Test Pattern 1 successfully."]
    expect(len(gone) == 1 and len(came) == 1, "loss and return logged %d and %d times" % (len(gone), len(came)))
    expect(log_time(lost) <= gone[0] <= log_time(back), "the loss is logged at %s" % gone[0])
    expect(log_time(back) <= came[0] <= log_time(time.time()), "the return is logged at %s, not when it came back"
           % came[0])

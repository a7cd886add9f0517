#pragma once
#include <string>
#include <vector>

#include "platform/media/Frame.h"

// The published cameras' pictures in the web server's home folder: "camera1.jpg" to
// "camera16.jpg", numbered in slot order over the published cameras, rewritten at the export
// rate. Called on the user-interface thread while serving threads read the files.

constexpr int kMaxWebPictures = 16;

// "camera" + k + ".jpg".
std::string WebPictureName(int k);

// Milliseconds between two exports at `fps` pictures per second; fps is bounded to 1..5.
int WebPicturePeriodMs(int fps);

// One export: `pictures[i]` becomes "camera" + (i + 1) + ".jpg" in `homeDir` (quality 100), each
// written to a temporary file and renamed over the old one, so a client gets a whole picture or
// the previous one. An empty frame, or a picture that cannot be written, removes its file: a
// camera without a fresh picture is answered as missing, never with an old picture as if live.
// Every picture file above the exported count is removed too, so a number that no longer belongs
// to a published camera is never served. Pictures beyond 16 are ignored. Returns how many were
// written.
int ExportWebPictures(const std::string& homeDir, const std::vector<Frame>& pictures);

// Removes the picture files numbered above `count` (0: all of them).
void RemoveWebPictures(const std::string& homeDir, int count = 0);

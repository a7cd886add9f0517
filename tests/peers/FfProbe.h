#pragma once
// Reads video files with the real ffprobe, as a player would.
#include <cstdio>
#include <map>
#include <string>

namespace peers {

// Runs a shell command; what it printed, standard error folded in, and its exit status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

// What ffprobe prints of the first video stream of `file` with `options` (what to count and show),
// as key=value pairs; what it complained of in "error".
inline std::map<std::string, std::string> ProbeEntries(const std::string& file, const std::string& options) {
    const std::string out = RunCommand("ffprobe -v error -select_streams v:0 " + options +
                                       " -of default=noprint_wrappers=1 '" + file + "'");
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        else if (!line.empty())
            values["error"] += line;
        at = end + 1;
    }
    return values;
}

// The first video stream of `file` as ffprobe reads it, frames counted by decoding: codec_name,
// codec_tag_string, width, height, r_frame_rate, nb_read_frames; what it complained of in "error".
inline std::map<std::string, std::string> ProbeVideo(const std::string& file) {
    return ProbeEntries(file,
                        "-count_frames -show_entries "
                        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames");
}

}  // namespace peers

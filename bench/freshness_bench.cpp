// Age of the picture a browser gets from the web server: from the moment the camera delivered the
// frame to the program to the last byte of the answer at the client, at the default export rate.
// The hub's path without its windows: test-pattern cameras on the real capture path, the display
// timer keeping each device's frame current, the export timer on the Qt main thread making each
// snapshot picture with its caption and writing the pictures with ExportWebPictures, the web
// server on a loopback port, and one browser per camera fetching its picture at the rhythm of the
// default page it was served. Nothing in the program is marked: the answer's bytes tell which
// export a client got, the frame's bytes which capture an export took.
// Usage: freshness_bench SYSDATA_FOLDER [CAMERAS SECONDS]...  (default: 1 20 4 20 16 20)
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/SysData.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/motion/MotionDevice.h"
#include "engine/snapshot/Caption.h"
#include "engine/snapshot/FramePicture.h"
#include "engine/snapshot/Snapshot.h"
#include "netserver/http/WebServer.h"
#include "netserver/web/WebPages.h"
#include "netserver/web/WebPictures.h"
#include "netserver/web/WebServerSnapshot.h"
#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"
#include "platform/app/PeriodicThread.h"
#include "platform/app/ProductFonts.h"
#include "platform/media/PlaneView.h"
#include "platform/net/Socket.h"

namespace fs = std::filesystem;

namespace {

using Clock = BootClock;
using Ms = std::chrono::duration<double, std::milli>;
constexpr int kMaxCameras = 16;
// The page is reopened after this many pictures, at a random moment: a browser's fetches keep one
// phase against the export timer, so one long session would sample a single point of the period.
constexpr int kFetchesPerVisit = 8;
constexpr int kTimeoutMs = 3000;
constexpr int kMinBrowsers = 4;

uint64_t HashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}
uint64_t HashOf(const Frame& f) {
    return HashOf({reinterpret_cast<const char*>(f.data.data()), f.data.size()});
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Sleeps until `deadline`; false when stopped first.
bool SleepUntil(std::stop_token stop, Clock::time_point deadline) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_until(lock, stop, deadline, [] { return false; }) && !stop.stop_requested();
}

// The test cameras and the display timer, as the hub runs them.
struct Cameras {
    std::vector<std::unique_ptr<CCaptureGraph>> graphs;
    std::array<DeviceFrames, kMaxCameras> frames;
    PeriodicThread viewTimer;

    bool Start(int count) {
        CaptureDeviceTable table;
        if (EnumerateCaptureDevices(table, true) < kMaxCameras) return false;
        for (int i = 0; i < count; ++i) {
            graphs.push_back(std::make_unique<CCaptureGraph>());
            // The test cameras come last.
            if (graphs.back()->Start(table[kMaxCaptureDevices - kMaxCameras + i].path) != 1) return false;
            frames[i].Allocate(graphs.back()->Width(), graphs.back()->Height());
        }
        viewTimer.Start("view timer", std::chrono::milliseconds(100), [this] {
            for (size_t i = 0; i < graphs.size(); ++i) frames[i].Grab(*graphs[i], 0);
        });
        return true;
    }
    ~Cameras() {
        viewTimer.Stop();
        for (auto& g : graphs) g->Stop();
    }
};

// When each frame reached the program: every device is asked for its newest frame every
// millisecond around the time its next one is due, and a frame's bytes are stamped when first seen.
class CaptureWatch {
public:
    // Frames come 100 ms apart; looking again only this long after the last one keeps the watch cheap.
    static constexpr auto kQuietAfterFrame = std::chrono::milliseconds(92);
    static constexpr auto kExact = std::chrono::milliseconds(3);

    explicit CaptureWatch(Cameras& cams) : m_cams(cams), m_firstSeen(cams.graphs.size()) {
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    // Stops the watch; the stamps may be read afterwards.
    void Stop() {
        m_thread.request_stop();
        m_thread.join();
    }
    // When the frame with these bytes was first seen on `camera`; none when never.
    std::optional<Clock::time_point> FirstSeen(int camera, uint64_t frameHash) const {
        auto& seen = m_firstSeen[static_cast<size_t>(camera)];
        auto it = seen.find(frameHash);
        if (it == seen.end()) return std::nullopt;
        return it->second;
    }
    double CpuSeconds() const { return m_cpuSeconds; }
    // Frames stamped, and those of them stamped more than kExact after the look before.
    int Frames() const { return m_frames; }
    int VagueStamps() const { return m_vague; }

private:
    void Run(std::stop_token stop) {
        NameThisThread("capture watch");
        const size_t n = m_cams.graphs.size();
        std::vector<Frame> last(n), probe(n);
        std::vector<Clock::time_point> nextLook(n, Clock::now()), lastLook(n, Clock::now());
        const double cpu0 = ThreadCpuSeconds();
        while (!stop.stop_requested()) {
            for (size_t i = 0; i < n; ++i) {
                const Clock::time_point now = Clock::now();
                if (now < nextLook[i]) continue;
                CCaptureGraph& g = *m_cams.graphs[i];
                if (probe[i].width != g.Width() || probe[i].height != g.Height())
                    probe[i].Reset(g.Width(), g.Height());
                const Clock::time_point before = std::exchange(lastLook[i], now);
                if (g.GrabFrame(probe[i], 0) != 1 || probe[i].data == last[i].data) continue;
                // Published after the previous look and before this one.
                m_firstSeen[i].try_emplace(HashOf(probe[i]), now);
                ++m_frames;
                if (now - before > kExact) ++m_vague;
                std::swap(last[i], probe[i]);
                nextLook[i] = now + kQuietAfterFrame;
            }
            const Clock::time_point next = *std::min_element(nextLook.begin(), nextLook.end());
            SleepUntil(stop, std::max(next, Clock::now() + std::chrono::milliseconds(1)));
        }
        m_cpuSeconds = ThreadCpuSeconds() - cpu0;
    }

    Cameras& m_cams;
    std::vector<std::unordered_map<uint64_t, Clock::time_point>> m_firstSeen;
    double m_cpuSeconds = 0;
    int m_frames = 0, m_vague = 0;
    std::jthread m_thread;
};

// One picture file as an export wrote it.
struct Export {
    uint64_t frameHash = 0;  // the frame the picture was made of
    Clock::time_point started, written;
};

// The hub's export tick: the published cameras' snapshot pictures, written at once.
class Exporter {
public:
    Exporter(Cameras& cams, std::vector<CCameraData> cameras, std::string home)
        : m_cams(cams), m_cameras(std::move(cameras)), m_home(std::move(home)), m_written(m_cameras.size()) {}

    void Tick() {
        const Clock::time_point started = Clock::now();
        m_ticks.push_back(started);
        std::vector<Frame> pictures;
        std::vector<uint64_t> frameHashes;
        for (size_t i = 0; i < m_cameras.size(); ++i) {
            frameHashes.push_back(0);
            pictures.push_back(PictureOf(i, frameHashes.back()));
        }
        const Clock::time_point made = Clock::now();
        ExportWebPictures(m_home, pictures);
        const Clock::time_point written = Clock::now();
        m_steps.push_back(Ms(written - started).count());
        m_fileSteps.push_back(Ms(written - made).count());
        for (size_t i = 0; i < m_cameras.size(); ++i) {
            std::ifstream in(m_home + "/" + WebPictureName(static_cast<int>(i) + 1), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            // The same bytes written again are the same frame: its first export counts.
            if (!bytes.empty())
                m_written[i].try_emplace(HashOf(bytes), Export{frameHashes[i], started, written});
        }
    }
    const Export* Find(int camera, uint64_t fileHash) const {
        auto& written = m_written[static_cast<size_t>(camera)];
        auto it = written.find(fileHash);
        return it == written.end() ? nullptr : &it->second;
    }
    const std::vector<Clock::time_point>& Ticks() const { return m_ticks; }
    const std::vector<double>& Steps() const { return m_steps; }          // ms each export took
    const std::vector<double>& FileSteps() const { return m_fileSteps; }  // of it, ExportWebPictures

private:
    // What the hub's picture of a published slot does, for a camera shown upright.
    Frame PictureOf(size_t i, uint64_t& frameHash) {
        QImage picture;
        m_cams.frames[i].WithFrames([&](const Frame& latest, const Frame&) {
            if (latest.Empty()) return;
            frameHash = HashOf(latest);
            picture = QImage(latest.width, latest.height, QImage::Format_BGR888);
            BgrView target{picture.bits(), picture.width(), picture.height(),
                           static_cast<int>(picture.bytesPerLine())};
            if (m_motion[i].CopyFrameForView(m_cameras[i].m_nViewType, ViewOf(latest), target) < 0)
                picture = QImage();
        });
        if (picture.isNull()) return {};
        return FrameOfPicture(MakeSnapshot(picture, m_cameras[i], NowSeconds(), m_caption));
    }

    Cameras& m_cams;
    std::vector<CCameraData> m_cameras;
    std::string m_home;
    std::array<CMotionDevice, kMaxCameras> m_motion;
    CaptionPainter m_caption;  // the hub's one for snapshots and web pictures
    std::vector<std::unordered_map<uint64_t, Export>> m_written;
    std::vector<Clock::time_point> m_ticks;
    std::vector<double> m_steps, m_fileSteps;
};

struct Answer {
    bool ok = false;
    int status = 0;
    std::string body;
    Clock::time_point lastByte;
};

// One HTTP GET as a browser sends it, read to the last byte of the answer.
Answer Fetch(int port, const std::string& target) {
    Answer a;
    SocketFd s = ConnectTcp("127.0.0.1", port, kTimeoutMs);
    if (!s.IsOpen()) return a;
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\n"
                                "Accept: image/avif,image/webp,image/apng,image/*,*/*;q=0.8\r\n"
                                "Accept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n\r\n";
    if (!SendAll(s.Get(), request, kTimeoutMs)) return a;
    std::string answer;
    size_t bodyAt = std::string::npos;
    long long length = -1;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ReceiveSome(s.Get(), buffer, sizeof buffer, kTimeoutMs);
        if (got < 0) return a;
        if (got == 0) break;
        answer.append(buffer, static_cast<size_t>(got));
        if (bodyAt == std::string::npos && (bodyAt = answer.find("\r\n\r\n")) != std::string::npos) {
            bodyAt += 4;
            std::smatch m;
            const std::string head = answer.substr(0, bodyAt);
            if (std::regex_search(head, m, std::regex("\r\nContent-Length: *([0-9]+)", std::regex::icase)))
                length = std::stoll(m[1]);
        }
        if (bodyAt != std::string::npos && length >= 0 &&
            answer.size() >= bodyAt + static_cast<size_t>(length))
            break;
    }
    a.lastByte = Clock::now();
    if (bodyAt == std::string::npos || answer.compare(0, 5, "HTTP/") != 0) return a;
    a.status = std::atoi(answer.c_str() + answer.find(' ') + 1);
    a.body = answer.substr(bodyAt);
    a.ok = true;
    return a;
}

struct Sample {
    int camera = 0;
    Clock::time_point asked;
    Answer answer;
    uint64_t bodyHash = 0;
};

// One browser on the default page, fetching camera `camera`'s picture: each request waits for the
// answer to the last one and starts `periodMs` after it.
void Browse(std::stop_token stop, int port, int camera, int periodMs, unsigned seed,
            std::vector<Sample>& out) {
    NameThisThread("browser");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> phase(0, periodMs - 1);
    uint64_t counter = seed;
    while (SleepUntil(stop, Clock::now() + std::chrono::milliseconds(phase(random)))) {
        for (int i = 0; i < kFetchesPerVisit; ++i) {
            const Clock::time_point started = Clock::now();
            Sample s;
            s.camera = camera;
            s.asked = started;
            s.answer = Fetch(port, "/" + WebPictureName(camera + 1) + "?" + std::to_string(++counter));
            s.bodyHash = HashOf(s.answer.body);
            s.answer.body.clear();
            out.push_back(std::move(s));
            if (!SleepUntil(stop, started + std::chrono::milliseconds(periodMs))) return;
        }
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// One run: `count` cameras published for `seconds`, its figures printed. False when it could not
// be set up, a fetch failed or too many pictures could not be told apart.
bool Run(const std::string& sysdata, int count, int seconds) {
    const fs::path home = fs::temp_directory_path() / ("kv-freshness-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);

    CSysData data;
    CRemoteMonitorData& rm = data.m_remoteMonitor;
    rm.m_strHomeDir = home.string();
    for (int i = 0; i < count; ++i) {
        CCameraData cam;
        cam.m_strName = "Camera " + std::to_string(i + 1);
        cam.m_strType = "webcam";
        cam.m_nDeviceIndex = i;
        data.m_cameras.push_back(cam);
    }
    const int exportPeriodMs = WebPicturePeriodMs(rm.m_nFps);
    std::string error;
    if (!CopyWebPages(sysdata, rm.m_strHomeDir, count, rm.m_nRefreshWay, false, &error)) {
        std::fprintf(stderr, "pages: %s\n", error.c_str());
        return false;
    }

    Cameras cams;
    if (!cams.Start(count)) {
        std::fprintf(stderr, "test cameras not available\n");
        return false;
    }
    CWebServer server([](const std::string&) {});
    if (!server.Start(0, std::make_shared<const WebServerSettings>(MakeWebServerSettings(data, count)),
                      "127.0.0.1", &error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return false;
    }
    const int port = server.Port();

    // The page says how often a browser asks for a picture.
    const Answer page = Fetch(port, "/default.htm");
    std::smatch m;
    const std::string& html = page.body;
    if (!page.ok || page.status != 200 || !std::regex_search(html, m, std::regex("var period = ([0-9]+);"))) {
        std::fprintf(stderr, "the default page has no picture period\n");
        return false;
    }
    const int refreshMs = std::stoi(m[1]);

    CaptureWatch watch(cams);
    Exporter exporter(cams, data.m_cameras, rm.m_strHomeDir);
    // The watch stamps a frame already there when it starts late, so those frames go by before the
    // first export; and every camera is live before the server publishes, as in the hub.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < count; ++i)
        while (!cams.frames[i].WithFrames([](const Frame& f, const Frame&) {
            return std::any_of(f.data.begin(), f.data.end(), [](uint8_t b) { return b != 0; });
        }))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // The hub writes the first pictures at once, then at every tick of its window timer.
    QEventLoop loop;
    QTimer exportTimer;
    QObject::connect(&exportTimer, &QTimer::timeout, [&] { exporter.Tick(); });
    exporter.Tick();
    exportTimer.start(exportPeriodMs);

    // A few browsers at least, so that a short run of one camera still gives enough samples.
    const int browsersPerCamera = std::max(1, kMinBrowsers / count);
    std::vector<std::vector<Sample>> samples(static_cast<size_t>(count * browsersPerCamera));
    std::vector<std::jthread> browsers;
    std::random_device seeds;  // each run meets the export timer at other moments
    for (size_t b = 0; b < samples.size(); ++b)
        browsers.emplace_back(Browse, port, static_cast<int>(b) % count, refreshMs, seeds(),
                              std::ref(samples[b]));
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
    const double cpu0 = ProcessCpuSeconds();
    loop.exec();
    const double processCpu = ProcessCpuSeconds() - cpu0;
    for (auto& b : browsers) b.request_stop();
    browsers.clear();
    exportTimer.stop();
    watch.Stop();
    server.Stop();

    std::vector<double> ages, atExport, onServer, fetch;
    int failed = 0, unknown = 0;
    for (auto& perBrowser : samples) {
        for (const Sample& s : perBrowser) {
            if (!s.answer.ok || s.answer.status != 200) {
                ++failed;
                continue;
            }
            const Export* e = exporter.Find(s.camera, s.bodyHash);
            const auto captured = e ? watch.FirstSeen(s.camera, e->frameHash) : std::nullopt;
            if (!captured) {
                ++unknown;
                continue;
            }
            ages.push_back(Ms(s.answer.lastByte - *captured).count());
            atExport.push_back(Ms(e->started - *captured).count());
            onServer.push_back(Ms(s.answer.lastByte - e->written).count());
            fetch.push_back(Ms(s.answer.lastByte - s.asked).count());
        }
    }
    const double P = exportPeriodMs;
    std::vector<double> tickGaps;
    for (size_t i = 1; i < exporter.Ticks().size(); ++i)
        tickGaps.push_back(Ms(exporter.Ticks()[i] - exporter.Ticks()[i - 1]).count());
    const auto late =
        std::count_if(tickGaps.begin(), tickGaps.end(), [&](double gap) { return gap > 1.5 * P; });
    fs::remove_all(home);

    const double median = Percentile(ages, 0.5), p95 = Percentile(ages, 0.95);
    std::printf(
        "%d camera%s, %d s: picture age median %.0f ms (%.2f periods), p95 %.0f ms (%.2f periods), "
        "%zu samples (goal: p95 under 1.5 export periods: %s)\n",
        count, count == 1 ? "" : "s", seconds, median, median / P, p95, p95 / P, ages.size(),
        p95 < 1.5 * P ? "met" : "NOT met");
    std::printf(
        "    its parts, median (p95): frame age at export %.0f (%.0f) ms, export step %.1f (%.1f, longest "
        "%.1f) "
        "ms, of it writing the files %.1f (%.1f, longest %.1f) ms, written to last byte %.0f (%.0f) ms, "
        "fetch %.1f "
        "(%.1f) ms\n",
        Percentile(atExport, 0.5), Percentile(atExport, 0.95), Percentile(exporter.Steps(), 0.5),
        Percentile(exporter.Steps(), 0.95), Percentile(exporter.Steps(), 1),
        Percentile(exporter.FileSteps(), 0.5), Percentile(exporter.FileSteps(), 0.95),
        Percentile(exporter.FileSteps(), 1), Percentile(onServer, 0.5), Percentile(onServer, 0.95),
        Percentile(fetch, 0.5), Percentile(fetch, 0.95));
    std::printf(
        "    export ticks %.0f..%.0f ms apart (%td over 1.5 periods); %zu browsers every %d ms, %d failed, "
        "%d not "
        "matched; %.0f %% of a core, %.1f %% the capture watch (%d of %d frames stamped over 3 ms late)\n",
        Percentile(tickGaps, 0), Percentile(tickGaps, 1), late, samples.size(), refreshMs, failed, unknown,
        100 * processCpu / seconds, 100 * watch.CpuSeconds() / seconds, watch.VagueStamps(), watch.Frames());
    std::fflush(stdout);
    return failed == 0 && unknown <= static_cast<int>(ages.size()) / 20;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s SYSDATA_FOLDER [CAMERAS SECONDS]...\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("KELVANE_TEST_CAMERAS", std::to_string(kMaxCameras).c_str(), 1);
    QGuiApplication app(argc, argv);  // the caption's fonts need it
    InstallProductFonts();
    std::vector<std::pair<int, int>> runs;
    for (int i = 2; i + 1 < argc; i += 2) runs.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
    if (runs.empty()) runs = {{1, 20}, {4, 20}, {16, 20}};
    bool ok = true;
    for (auto [cameras, seconds] : runs) {
        if (cameras < 1 || cameras > kMaxCameras || seconds < 1) return 2;
        ok = Run(argv[1], cameras, seconds) && ok;
    }
    return ok ? 0 : 1;
}

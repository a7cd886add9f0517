/*
 * Starts the desktop's opener and polls it with a timer, so the UI thread never waits for it. A
 * failure to start is reported at once, a failing end by WatchOpener. The replaceable opener and
 * the log are function-local statics, empty until set.
 */
#include "dialogkit/ShellOpen.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <memory>

#include "dialogkit/AppSettingsText.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/app/Shell.h"

namespace {
ShellOpener& Opener() {
    static ShellOpener opener;
    return opener;
}
std::function<void(const std::string&)>& Log() {
    static std::function<void(const std::string&)> log;
    return log;
}

// An opener still running after this long has found a program: it is watched no longer.
constexpr auto kWatchFor = std::chrono::seconds(20);
// Within the 20 seconds of kWatchFor this allows about 200 looks.
constexpr auto kLookEvery = std::chrono::milliseconds(100);

// Looks at the opener's end on the UI thread until it ends or the watch is over.
void WatchOpener(int pid, std::function<void()> failed) {
    // The application owns the timer, so the watch outlives the dialog that asked for it.
    auto* timer = new QTimer(QCoreApplication::instance());
    const auto until = BootClock::now() + kWatchFor;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, until, failed = std::move(failed)] {
        const std::optional<bool> ended = ChildSucceeded(pid);
        // No value means that the opener is still running.
        if (!ended && BootClock::now() < until) return;
        timer->deleteLater();
        // A watch that runs out stays silent; only an end reported as failed calls back.
        if (ended && !*ended && failed) failed();
    });
    timer->start(kLookEvery);
}
}  // namespace

void ShellOpen(const std::string& path, bool maximised, std::function<void()> failed) {
    if (Opener()) {
        // The replacement answers directly, so `failed` runs before ShellOpen returns.
        if (!Opener()(path, maximised) && failed) failed();
        return;
    }
    const int pid = StartShellOpen(path);
    if (pid < 0) {
        if (failed) failed();
        return;
    }
    WatchOpener(pid, std::move(failed));
}

void ShellOpenOrTell(const std::string& path, bool maximised) {
    // The path is copied because the callback may run after the caller's string is gone.
    ShellOpen(path, maximised, [path] {
        const std::string text = "Failed to open the file " + path + ".";
        if (Log()) Log()(text);
        MessageBox(kSettingsBoxTitle, text + " No program on this computer opens it.", MsgIcon::Warning);
    });
}

void SetShellOpenLog(std::function<void(const std::string& line)> log) {
    Log() = std::move(log);
}

void SetShellOpenerForTest(ShellOpener opener) {
    Opener() = std::move(opener);
}

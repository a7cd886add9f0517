#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>

#include "platform/app/NamedThread.h"

namespace {
// The name the started thread finds on itself.
std::string NameSeenInside(const std::string& name) {
    std::string seen;
    StartNamedThread(name, [&] {
        char buffer[64] = {};
        if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) == 0) seen = buffer;
    }).join();
    return seen;
}

TEST(NamedThread, TheThreadCarriesItsNameShortenedToWhatTheKernelKeeps) {
    struct Case {
        std::string name;
        std::string kept;
    } cases[] = {
        {"log: writer", "log: writer"},
        {"record: enc 123", "record: enc 123"},   // 15 bytes: the most the kernel takes
        {"alerts: delivery", "alerts: deliver"},  // 16 bytes: refused whole if passed as it is
        {"capture: Hof S\xC3\xBC"
         "d",
         "capture: Hof S"},  // the cut would split the two bytes of a u-umlaut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadName(c.name), c.kept) << c.name;
        EXPECT_EQ(NameSeenInside(c.name), c.kept) << c.name;
    }
}

TEST(NamedThread, AFunctionTakingTheStopTokenRunsUntilAskedToStop) {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::jthread thread = StartNamedThread("test: stop", [&](std::stop_token stop) {
        started = true;
        while (!stop.stop_requested()) std::this_thread::yield();
        ended = true;
    });
    while (!started) std::this_thread::yield();
    EXPECT_FALSE(ended);
    thread.request_stop();
    thread.join();
    EXPECT_TRUE(ended);
}
}  // namespace

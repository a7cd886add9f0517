// Serves a folder with the web server until SIGINT or SIGTERM, for bench/cases/http.sh.
// Usage: http_serve_bench HOME_FOLDER PORT
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "netserver/http/WebServer.h"
#include "platform/net/DescriptorLimit.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s HOME_FOLDER PORT\n", argv[0]);
        return 2;
    }
    RaiseDescriptorLimit();  // as the program does at start
    // Blocked before any thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto settings = std::make_shared<WebServerSettings>();
    settings->homeDir = argv[1];
    settings->availableCameras = settings->monitoredCameras = 16;
    CWebServer server([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::string error;
    if (!server.Start(std::atoi(argv[2]), settings, "127.0.0.1", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}

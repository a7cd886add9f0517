#pragma once
// The mail tests' SMTP servers on loopback, spooling what they receive into a folder as <n>.eml and
// <n>.json: aiosmtpd with one account, and exim as sites run it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "peers/FreePort.h"
#include "peers/PythonPeer.h"

namespace peers {

// Starts the server with the one account it accepts; `extra` adds smtp_peer.py options. The peer's
// Port() is 0 when it did not start.
inline std::unique_ptr<PythonPeer> StartSmtpPeer(const std::filesystem::path& spool, const std::string& user,
                                                 const std::string& password,
                                                 const std::vector<std::string>& extra = {}) {
    std::filesystem::create_directories(spool);
    std::vector<std::string> args = {"--spool", spool.string(), "--user", user, "--password", password};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<PythonPeer>("smtp_peer.py", args);
}

// Starts exim (exim_peer.py) with its config, queue and log (log/mainlog) in `work`; it takes mail
// without a login. The peer's Port() is 0 when it did not start.
inline std::unique_ptr<PythonPeer> StartEximPeer(const std::filesystem::path& spool,
                                                 const std::filesystem::path& work) {
    std::filesystem::create_directories(spool);
    return std::make_unique<PythonPeer>(
        "exim_peer.py", std::vector<std::string>{"--spool", spool.string(), "--work", work.string(), "--port",
                                                 std::to_string(FreePort())});
}

}  // namespace peers

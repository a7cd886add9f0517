#pragma once
// The mail tests' SMTP server: aiosmtpd on loopback, spooling what it receives into a folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace peers

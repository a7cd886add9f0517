#pragma once
#include <chrono>
#include <string>
#include <unordered_map>

// Slows down password guessing: after a few failed logins from one address, each further refusal
// waits a growing delay before it is sent, and the failures are reported at most once a minute per
// address. Used by the server's event loop only (not thread-safe).
class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;  // honest typing errors are answered at once
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kMaxDelay{5000};
    static constexpr std::chrono::seconds kForgetAfter{600};  // quiet time that clears an address

    // A failed login from `address` at `now`: the delay before its refusal is sent. `report` gets a
    // log text when one is due for this address, else stays as it is.
    std::chrono::milliseconds Failed(const std::string& address, Clock::time_point now, std::string& report);
    // A successful login clears the address.
    void Succeeded(const std::string& address) { m_addresses.erase(address); }
    // Drops addresses quiet for kForgetAfter.
    void Forget(Clock::time_point now);

private:
    struct Failures {
        int count = 0;            // in a row, for the delay
        int unreported = 0;       // since the last report
        Clock::time_point last{};
        Clock::time_point reported{};
        bool everReported = false;
    };
    std::unordered_map<std::string, Failures> m_addresses;
};

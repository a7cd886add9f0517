#pragma once
#include <chrono>
#include <string>
#include <unordered_map>

// Slows down password guessing. After a few failed logins from one address, each further refusal
// waits a growing delay before it is sent, and no guess from that address is judged before the
// delay has run: a guesser that does not wait for its refusals gets the refusal unjudged. Guesses
// from addresses with failures on record are judged one at a time per address (the others are
// refused unjudged) and, all such addresses together, at most one per kJudgeEvery; every judged
// failure uses up that room too.
// Addresses without failures are judged at once, so an honest client's requests (a viewer sends
// its credentials with every picture) never wait for a guesser's. Failures are reported at most
// once a minute per address. Used by the server's event loop only (not thread-safe).
class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;  // honest typing errors are answered at once
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kMaxDelay{5000};
    static constexpr std::chrono::seconds kForgetAfter{600};  // quiet time that clears an address
    static constexpr std::chrono::milliseconds kJudgeEvery{50};  // failures judged: 20 a second in all

    enum class Judge {
        Now,       // no failures on record: judge it, nothing to report back but a failure
        Reserved,  // judge it at `judgeAt`, then report Failed, Succeeded or Released for the address
        Refuse,    // answer with the refusal without judging it
    };
    // Whether a guess (credentials offered) from `address` at `now` may be judged. A reserved
    // guess waits for `judgeAt` (its turn among all failures), so a client that waits for its
    // answers is judged every time, only later.
    Judge MayJudge(const std::string& address, Clock::time_point now, Clock::time_point& judgeAt);

    // A failed login from `address` at `now`: the delay before its refusal is sent. `report` gets a
    // log text when one is due for this address, else stays as it is.
    std::chrono::milliseconds Failed(const std::string& address, Clock::time_point now, std::string& report);
    // A successful login clears the address.
    void Succeeded(const std::string& address) { m_addresses.erase(address); }
    // A reserved guess that ended unjudged (the settings changed meanwhile, say).
    void Released(const std::string& address);
    // Drops addresses quiet for kForgetAfter.
    void Forget(Clock::time_point now);

private:
    struct Failures {
        int count = 0;            // in a row, for the delay
        int unreported = 0;       // since the last report
        Clock::time_point last{};
        Clock::time_point reported{};
        Clock::time_point judgeFrom{};  // the delay of the last failure runs until then
        bool everReported = false;
        bool judging = false;  // a reserved guess is being judged
    };
    std::unordered_map<std::string, Failures> m_addresses;
    Clock::time_point m_nextJudge{};  // room for the next judged failure, all addresses together
};

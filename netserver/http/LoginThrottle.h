#pragma once
#include <chrono>
#include <list>
#include <string>
#include <unordered_map>

// Slows down password guessing, from one address or from many. Every guess takes a turn on one
// shared schedule, a turn each kJudgeEvery (20 a second in all), and is judged when its turn
// comes; a guess whose turn would come too late is refused unjudged. How far ahead an address may
// book depends on its failures on record: one failure (an honest typing error) books furthest,
// none less far, more failures least, so a user who mistyped once is never crowded out by guessers
// on fresh addresses, nor anyone by guessers that have failed before. After a few failures in a
// row an address also waits a growing delay before its refusal is sent, and no guess from it is
// judged before that delay has run; from an address with failures on record one guess at a time is
// judged. An address whose last guess was right is judged at once, taking no turn, so a viewer
// that sends its credentials with every picture never waits for a guesser. Failures are reported
// at most once a minute per address. The addresses are remembered in a bounded table that forgets
// the least recently seen. Used by the server's event loop only (not thread-safe).
class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;  // honest typing errors are answered at once
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kMaxDelay{5000};
    static constexpr std::chrono::seconds kForgetAfter{600};     // quiet time that clears an address
    static constexpr std::chrono::milliseconds kJudgeEvery{50};  // guesses judged: 20 a second in all
    // How long a guess may wait for its turn, by the failures on record of its address.
    static constexpr std::chrono::milliseconds kWaitWithOneFailure{4000};
    static constexpr std::chrono::milliseconds kWaitWithoutFailures{2000};
    static constexpr std::chrono::milliseconds kWaitWithFailures{1000};
    static constexpr int kAtOnceWithoutFailures = 4;  // guesses waiting side by side (a viewer starting)
    static constexpr size_t kMaxAddresses = 16384;

    enum class Judge {
        Now,       // the address's last guess was right: judge it, then report Failed or Succeeded
        Reserved,  // judge it at `judgeAt`, then report Failed, Succeeded or Released for the address
        Refuse,    // answer with the refusal without judging it
    };
    // Whether a guess (credentials offered) from `address` at `now` may be judged. A reserved
    // guess waits for `judgeAt` (its turn among all guesses), so a client that waits for its
    // answers is judged every time, only later.
    Judge MayJudge(const std::string& address, Clock::time_point now, Clock::time_point& judgeAt);

    // A failed login from `address` at `now`, judged as `judge` said: the delay before its refusal
    // is sent. `report` gets a log text when one is due for this address, else stays as it is.
    std::chrono::milliseconds Failed(const std::string& address, Clock::time_point now, Judge judge,
                                     std::string& report);
    // A successful login clears the address's failures; its next guesses are judged at once.
    void Succeeded(const std::string& address, Clock::time_point now, Judge judge);
    // A reserved guess that ended unjudged (the settings changed meanwhile, say).
    void Released(const std::string& address);
    // Drops addresses quiet for kForgetAfter.
    void Forget(Clock::time_point now);
    size_t Remembered() const { return m_addresses.size(); }

private:
    struct Record {
        int count = 0;         // failures in a row, for the delay
        int unreported = 0;    // since the last report
        int waiting = 0;       // reserved guesses not yet judged
        bool trusted = false;  // the last guess judged was right
        bool everReported = false;
        Clock::time_point seen{};
        Clock::time_point reported{};
        Clock::time_point judgeFrom{};  // the delay of the last failure runs until then
    };
    using Order = std::list<std::string>;  // least recently seen first
    struct Entry {
        Record record;
        Order::iterator place;
    };
    // The address's record, or nullptr when it has none or has been quiet for kForgetAfter.
    Record* Find(const std::string& address, Clock::time_point now);
    // The address's record, made when it has none, seen at `now`; forgets the least recently seen
    // address when the table is full.
    Record& Touch(const std::string& address, Clock::time_point now);

    std::unordered_map<std::string, Entry> m_addresses;
    Order m_order;
    Clock::time_point m_nextJudge{};  // the next free turn, all addresses together
};

#pragma once
#include <array>
#include <chrono>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/app/Clock.h"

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
// at most once a minute per address. The addresses are remembered in a bounded table; when it is
// full it forgets the least recently seen address among those refused unjudged since their last
// judged guess (guessers that do not wait their turn), only then among the others, and an
// address whose last guess was right last of all, so a flood from more addresses than the table
// holds costs neither the user who mistyped once nor a logged-in viewer their standing. Used by
// the server's event loop only (not thread-safe).
class CLoginThrottle {
public:
    using Clock = BootClock;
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
        bool refused = false;  // a guess was refused unjudged since the last one judged
        bool everReported = false;
        Clock::time_point seen{};
        Clock::time_point reported{};
        Clock::time_point judgeFrom{};  // the delay of the last failure runs until then
    };
    // Which addresses a full table forgets first: refused, then plain, then trusted.
    enum Rank { kRefused, kPlain, kTrusted, kRanks };
    using Order = std::list<std::string>;  // least recently seen first
    struct Entry {
        Record record;
        Rank rank = kPlain;
        Order::iterator place;  // in m_orders[rank]
    };
    static Rank RankOf(const Record& r) { return r.trusted ? kTrusted : r.refused ? kRefused : kPlain; }
    // The address's entry, or nullptr when it has none or has been quiet for kForgetAfter.
    Entry* Find(const std::string& address, Clock::time_point now);
    // The address's entry, made when it has none, seen at `now`; forgets one address when the
    // table is full.
    Entry& Touch(const std::string& address, Clock::time_point now);
    // Moves a just touched entry to the order of its record's rank.
    void Settle(Entry& e);

    std::unordered_map<std::string, Entry> m_addresses;
    std::array<Order, kRanks> m_orders;
    Clock::time_point m_nextJudge{};  // the next free turn, all addresses together
};

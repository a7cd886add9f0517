#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "netserver/http/RecentAddresses.h"
#include "platform/app/Clock.h"

// The web server's open connections, each filed under its client's address, and who makes room
// when they are too many. Rules, far above honest use:
// 1. Below the capacity and below its address's limit, a newcomer gets in and nothing closes.
// 2. When full, a newcomer makes room by closing a connection still sending its request or waiting
//    for a refusal's time: never one being written, nor another address's request waiting for its
//    turn to be judged. When none may close, the newcomer is refused.
// 3. An address holding more than kFairShare pays first: the connection closed is one of the
//    address holding the most, and a newcomer whose own address holds as many closes one of its
//    own (any but those being written). So a flood from a few addresses pays for itself.
// 4. Connections of addresses that lost one to make room in the last kReopenMemory go first (a
//    flood that reopens what it loses turns over its own), those of addresses that sent a whole
//    request in the last kServedMemory last (a viewer or browser that came back), the rest between.
//    A connection closed because its address crowds is not remembered as lost.
// 5. Within each of those, a silent or waiting connection goes before a request that has begun to
//    arrive, and the one silent for longest goes first (then the first accepted). So an honest
//    client, silent only between connecting and sending, keeps its connection.
// 6. One address holds a quarter of the connections at most: at its limit its newcomer closes one
//    of its own (any but those being written), never another's.
// No address is ever refused for having lost a connection. Used by the server's event loop only
// (not thread-safe); the caller closes the connections it is told to and passes the time in.
class CConnectionTable {
public:
    using Clock = BootClock;
    static constexpr int kMaxConnections = 1024;
    static constexpr int kMaxPerAddress = kMaxConnections / 4;
    static constexpr int kFairShare = 32;  // a viewer fetches up to 16 cameras side by side
    static constexpr std::chrono::seconds kReopenMemory{10};
    static constexpr std::chrono::seconds kServedMemory{60};
    static constexpr int kNone = -1;

    enum class State {
        Reading,
        Parked,   // a complete request offering credentials, waiting for its turn to be judged
        Delayed,  // a refusal waiting for its time
        Writing,
    };

    // What a newcomer gets: whether it may come in, and the connection to close first (kNone: none).
    struct Room {
        bool admitted = true;
        int close = kNone;
    };

    // Empty, room for `capacity` connections (at most kMaxConnections).
    explicit CConnectionTable(int capacity = kMaxConnections) { Reset(capacity); }

    // Empty again with room for `capacity`; both memories forgotten.
    void Reset(int capacity);

    // Room for a newcomer from `address`. When a connection must close for it, that one is named
    // and its address remembered as having lost one where rule 4 says so; the caller closes and
    // removes it, then adds the newcomer.
    Room Admit(const std::string& address, Clock::time_point now);
    // The connection to close when a newcomer finds no descriptor free (kNone: none may close), by
    // rules 2, 3 and 5; its address is remembered as having lost one.
    int FreeDescriptor(Clock::time_point now);

    // Files a connection just accepted, still reading its request; its standing is read now.
    void Add(int id, const std::string& address, Clock::time_point now);
    // Files a connection whose answer came back to the loop, in `state`, as one of an address in
    // neither memory.
    void AddAnswer(int id, const std::string& address, State state, Clock::time_point now);
    // Takes a connection off (nothing when it is not filed).
    void Remove(int id);

    // A byte of the request of `id` arrived.
    void Heard(int id, Clock::time_point now);
    // `address` sent a whole request: it is no flood's.
    void Served(const std::string& address, Clock::time_point now);
    void SetState(int id, State state) { m_entries.at(id).state = state; }
    State StateOf(int id) const { return m_entries.at(id).state; }

    int Size() const { return static_cast<int>(m_entries.size()); }
    int Capacity() const { return m_capacity; }

private:
    struct Entry {
        int id = kNone;
        uint64_t serial = 0;  // accept order
        std::string address;
        State state = State::Reading;
        bool begun = false;  // a byte of the request has arrived
        // Whom it goes before when one must make room: 0 its address lost a connection for room
        // lately, 2 its address sent a whole request lately, 1 neither.
        int standing = 1;
        Clock::time_point lastByte;  // when the last byte arrived (added, before any)
    };

    void File(int id, const std::string& address, int standing, State state, Clock::time_point now);
    // Whether `a` goes before `b` when one must make room.
    static bool GoesFirst(const Entry& a, const Entry& b);
    // The connection that makes room for a newcomer when full, nullptr when none may; `crowded`
    // tells whether it comes from an address holding more than kFairShare.
    const Entry* Victim(bool& crowded) const;

    int m_capacity = kMaxConnections;
    uint64_t m_nextSerial = 0;
    std::unordered_map<int, Entry> m_entries;
    // Each address's connections, serial -> id (accept order).
    std::unordered_map<std::string, std::map<uint64_t, int>> m_byAddress;
    int m_crowded = 0;  // addresses holding more than kFairShare
    // Addresses that lost a connection for another's room (forgotten once they send a whole
    // request), and that sent a whole request; a flood's pool cannot stretch them past the bound.
    CRecentAddresses m_lostRoom{kReopenMemory, size_t{kMaxConnections} * 64};
    CRecentAddresses m_servedLately{kServedMemory, size_t{kMaxConnections} * 64};
};

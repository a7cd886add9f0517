// Which connection makes room for a newcomer when the web server is full, step by step on a time
// line of its own. Connections are named by the order they were opened (0, 1, ...), addresses by
// a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netserver/http/ConnectionTable.h"

namespace {
using namespace std::chrono_literals;
using Clock = BootClock;
using State = CConnectionTable::State;
constexpr int kFair = CConnectionTable::kFairShare;
constexpr int kPerAddress = CConnectionTable::kMaxPerAddress;
constexpr int kMax = CConnectionTable::kMaxConnections;

std::string Address(int n) {
    return "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250);
}

struct Step {
    enum Kind {
        Open,      // a newcomer from address `n`
        Reopen,    // `count` times a newcomer from the address of the connection closed last
        Back,      // an answer from address `n` comes back to the loop in `state`
        Hear,      // a byte of connection `n`'s request
        Set,       // connection `n` (and the `count` - 1 after it) goes to `state`
        Serve,     // address `n` sent a whole request
        Wait,      // `wait` passes
        Shortage,  // a newcomer found no descriptor free
    } kind;
    int n = 0;
    State state = State::Reading;
    int count = 1;
    Clock::duration wait{};
};
using Steps = std::vector<Step>;

Steps Open(int address, int count = 1) {
    return Steps(static_cast<size_t>(count), Step{Step::Open, address});
}
// `count` newcomers, each from its own address, from `first` on.
Steps Reopen(int count) {
    return {{Step::Reopen, 0, State::Reading, count}};
}
Steps OpenEach(int first, int count) {
    Steps steps;
    for (int i = 0; i < count; ++i) steps.push_back({Step::Open, first + i});
    return steps;
}
Steps Back(int address, State state) {
    return {{Step::Back, address, state}};
}
Steps Hear(std::vector<int> connections) {
    Steps steps;
    for (int c : connections) steps.push_back({Step::Hear, c});
    return steps;
}
Steps Set(int connection, State state, int count = 1) {
    return {{Step::Set, connection, state, count}};
}
Steps Serve(int address) {
    return {{Step::Serve, address}};
}
Steps Wait(Clock::duration wait) {
    return {{Step::Wait, 0, State::Reading, 1, wait}};
}
Steps Shortage() {
    return {{Step::Shortage}};
}
Steps Join(std::vector<Steps> parts) {
    Steps steps;
    for (Steps& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}
// `first` .. `last`, then `more`.
std::vector<int> Ids(std::vector<int> more, int first, int last) {
    std::vector<int> ids = std::move(more);
    for (int i = first; i <= last; ++i) ids.push_back(i);
    return ids;
}

struct Outcome {
    std::vector<int> closed;   // in the order they were closed
    std::vector<int> refused;  // newcomers that were not let in
};

// Every step but a wait comes a millisecond after the one before. The caller's part is played as
// the server plays it: what the table names is closed and taken off before the newcomer is added.
Outcome Run(int capacity, const Steps& steps) {
    CConnectionTable table(capacity);
    Clock::time_point now{1h};
    int opened = 0;
    std::vector<std::string> addresses;  // of each connection opened
    Outcome out;
    auto close = [&](int id) {
        if (id == CConnectionTable::kNone) return;
        out.closed.push_back(id);
        table.Remove(id);
    };
    auto open = [&](std::string address) {  // a copy: `addresses` grows
        const int id = opened++;
        addresses.push_back(address);
        const CConnectionTable::Room room = table.Admit(address, now);
        if (!room.admitted) {
            EXPECT_EQ(room.close, CConnectionTable::kNone);
            out.refused.push_back(id);
            return;
        }
        close(room.close);
        table.Add(id, address, now);
        EXPECT_LE(table.Size(), capacity);
    };
    for (const Step& s : steps) {
        if (s.kind == Step::Wait) {
            now += s.wait;
            continue;
        }
        now += 1ms;
        switch (s.kind) {
            case Step::Open:
                open(Address(s.n));
                break;
            case Step::Reopen:
                for (int i = 0; i < s.count; ++i, now += 1ms) open(addresses.at(size_t(out.closed.back())));
                break;
            case Step::Back:
                addresses.push_back(Address(s.n));
                table.AddAnswer(opened++, Address(s.n), s.state, now);
                break;
            case Step::Hear:
                table.Heard(s.n, now);
                break;
            case Step::Set:
                for (int i = 0; i < s.count; ++i) table.SetState(s.n + i, s.state);
                break;
            case Step::Serve:
                table.Served(Address(s.n), now);
                break;
            case Step::Shortage:
                close(table.FreeDescriptor(now));
                break;
            case Step::Wait:
                break;
        }
    }
    return out;
}

struct Case {
    const char* name;
    int capacity;
    Steps steps;
    std::vector<int> closed;
    std::vector<int> refused = {};
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Run(c.capacity, c.steps);
        EXPECT_EQ(out.closed, c.closed);
        EXPECT_EQ(out.refused, c.refused);
    }
}

TEST(ConnectionTable, AFullTableClosesAConnectionStillSendingItsRequestOrWaitingForItsTime) {
    Check({
        {"room left: each newcomer comes in and none closes", 4, OpenEach(1, 4), {}},
        {"full: the connection silent for longest", 4, Join({OpenEach(1, 4), Open(100)}), {0}},
        {"never one being written", 4, Join({OpenEach(1, 4), Set(0, State::Writing), Open(100)}), {1}},
        {"never another address's request waiting for its turn to be judged",
         4,
         Join({OpenEach(1, 4), Set(0, State::Parked), Open(100)}),
         {1}},
        {"a refusal waiting for its time, before requests under way",
         3,
         Join({OpenEach(1, 2), Hear({0, 1}), Back(3, State::Delayed), Open(100)}),
         {2}},
        {"none may close: the newcomer is refused",
         2,
         Join({OpenEach(1, 2), Set(0, State::Writing), Set(1, State::Parked), Open(100)}),
         {},
         {2}},
        {"out of descriptors, though there is room: the one that would make room",
         4,
         Join({OpenEach(1, 2), Hear({0}), Shortage()}),
         {1}},
        {"out of descriptors: its address is remembered as having lost one",
         4,
         Join({OpenEach(1, 2), Hear({0}), Shortage(), Open(2), OpenEach(3, 2), Open(5)}),
         {1, 2}},
        {"out of descriptors with none that may close: none",
         4,
         Join({OpenEach(1, 2), Set(0, State::Writing, 2), Shortage()}),
         {}},
    });
}

TEST(ConnectionTable, AnAddressHoldingMoreThanItsFairSharePaysFirst) {
    Check({
        {"more than its share: its oldest, not the oldest of all",
         kFair + 3,
         Join({Open(1), Open(2, kFair + 1), Open(3), Open(4)}),
         {1}},
        {"its share exactly: the oldest of all",
         kFair + 2,
         Join({Open(1), Open(2, kFair), Open(3), Open(4)}),
         {0}},
        {"its own newcomer may close its request waiting to be judged",
         kFair + 3,
         Join({Open(1), Open(2, kFair + 1), Open(3), Set(1, State::Parked), Open(2)}),
         {1}},
        {"another's newcomer passes over that request",
         kFair + 3,
         Join({Open(1), Open(2, kFair + 1), Open(3), Set(1, State::Parked), Open(4)}),
         {2}},
        {"of two crowding, the one holding more",
         2 * kFair + 5,
         Join({Open(1, kFair + 2), Open(2, kFair + 1), OpenEach(3, 2), Open(2)}),
         {0}},
        {"as many as the most crowding: the newcomer's own address",
         2 * kFair + 5,
         Join({Open(1, kFair + 2), Open(2, kFair + 2), Open(3), Open(2)}),
         {kFair + 2}},
        // Were the crowding address remembered, its next connection would go before the oldest.
        {"closed for crowding: not remembered as a loss",
         kFair + 3,
         Join({Open(1), Open(2, kFair + 1), Open(3), Open(4), Open(2), Open(5)}),
         {1, 0, 2}},
        {"paying for itself: not remembered as a loss",
         kFair + 3,
         Join({Open(1), Open(2, kFair + 1), Open(3), Open(2), Open(4)}),
         {1, 2}},
    });
}

TEST(ConnectionTable, AddressesThatLostOneGoFirstAndAddressesServedLatelyGoLast) {
    const auto kReopen = CConnectionTable::kReopenMemory;
    Check({
        {"an address that lost its connection gets room at once",
         4,
         Join({OpenEach(1, 4), Open(100), Open(1)}),
         {0, 1}},
        {"its new connection goes before older ones",
         4,
         Join({OpenEach(1, 4), Open(100), Open(1), Open(101)}),
         {0, 1, 5}},
        {"a loss just short of ten seconds ago still counts",
         4,
         Join({OpenEach(1, 4), Open(100), Wait(kReopen - 2ms), Open(1), Open(101)}),
         {0, 1, 5}},
        {"a loss ten seconds ago is forgotten",
         4,
         Join({OpenEach(1, 4), Open(100), Wait(kReopen - 1ms), Open(1), Open(101)}),
         {0, 1, 2}},
        {"a whole request forgets the loss",
         4,
         Join({OpenEach(1, 4), Open(100), Serve(1), Open(1), Open(101)}),
         {0, 1, 2}},
        {"an address served lately keeps its silent connection longer",
         4,
         Join({Serve(1), OpenEach(1, 4), Open(100)}),
         {1}},
        {"for a minute",
         4,
         Join({Serve(1), Wait(CConnectionTable::kServedMemory), OpenEach(1, 4), Open(100)}),
         {0}},
        {"served lately: even its silent one after another's request under way",
         3,
         Join({Serve(1), OpenEach(1, 3), Hear({1, 2}), Open(100)}),
         {1}},
        {"lost one lately: even its request under way before another's silent one",
         3,
         Join({OpenEach(1, 3), Open(100), Open(1), Hear({4}), Open(101)}),
         {0, 1, 4}},
    });
}

// A flood of silent connections, each reopened as soon as it is closed: an honest client that
// connected among them (address 200) keeps its connection while it has not sent its request yet.
TEST(ConnectionTable, AFloodThatReopensWhatItLosesTurnsOverItsOwnConnections) {
    Check({
        {"from as many addresses as there is room", 4, Join({OpenEach(1, 4), Open(200), Reopen(40)}),
         Ids({0, 1}, 5, 43)},
        {"from one address holding more than its share", kFair + 3,
         Join({Open(1, kFair + 2), Open(200), Open(1, 40)}),
         Ids(Ids({}, 0, kFair + 1), kFair + 3, kFair + 8)},
        // A pool of fresh addresses seems to lose nothing: the oldest goes, the honest client in
        // its turn, unless its address was served lately.
        {"from a pool of fresh addresses",
         4,
         Join({OpenEach(1, 4), Open(200), OpenEach(5, 4)}),
         {0, 1, 2, 3, 4}},
        {"from a pool of fresh addresses, a client served lately",
         4,
         Join({Serve(200), OpenEach(1, 4), Open(200), OpenEach(5, 4)}),
         {0, 1, 2, 3, 5}},
    });
}

TEST(ConnectionTable, ARequestUnderWayGoesAfterTheSilentOnesAndTheLongestSilentGoesFirst) {
    Check({
        {"a begun request goes after every silent one",
         4,
         Join({Open(1), Hear({0}), OpenEach(2, 3), Open(100)}),
         {1}},
        {"of begun requests, the one that moved least recently",
         3,
         Join({OpenEach(1, 3), Hear({0, 1, 2, 0}), Open(100)}),
         {1}},
        {"of silent ones, the first accepted", 3, Join({Open(7), Open(3), Open(5), Open(100)}), {0}},
    });
}

TEST(ConnectionTable, OneAddressHoldsAQuarterAtMost) {
    Check({
        {"at its limit its newcomer closes its own oldest",
         kMax,
         Join({Open(1, kPerAddress + 2), Open(2)}),
         {0, 1}},
        {"with room for fewer, one address may take all of it", 16, Open(1, 17), {0}},
        {"its newcomer may close its own request waiting to be judged",
         kMax,
         Join({Open(1, kPerAddress), Set(0, State::Writing), Set(1, State::Parked), Open(1)}),
         {1}},
        {"all its connections being written: refused, though there is room",
         kMax,
         Join({Open(1, kPerAddress), Set(0, State::Writing, kPerAddress), Open(1), Open(2)}),
         {},
         {kPerAddress}},
    });
}
}  // namespace

/*
 * Keeps two views of the same connections in step: m_entries by id, and m_byAddress by address in
 * accept order. Admit and FreeDescriptor only choose a connection and may note its address as
 * having lost room; the caller must Remove it before it calls Add. Add turns the two address
 * memories into a standing that stays with the entry, and GoesFirst compares that standing before
 * anything else.
 */
#include "netserver/http/ConnectionTable.h"

#include <algorithm>
#include <tuple>

void CConnectionTable::Reset(int capacity) {
    m_capacity = std::min(capacity, kMaxConnections);
    m_entries.clear();
    m_byAddress.clear();
    m_crowded = 0;
    m_lostRoom.Clear();
    m_servedLately.Clear();
}

CConnectionTable::Room CConnectionTable::Admit(const std::string& address, Clock::time_point now) {
    auto own = m_byAddress.find(address);
    const size_t mine = own == m_byAddress.end() ? 0 : own->second.size();
    // A table smaller than kMaxPerAddress lowers the limit: with capacity 100, one address may
    // hold all 100.
    const bool addressFull = static_cast<int>(mine) >= std::min(kMaxPerAddress, m_capacity);
    if (!addressFull && Size() < m_capacity) return {};
    bool crowded = false;
    const Entry* victim = addressFull ? nullptr : Victim(crowded);
    // An address at its own limit, or crowding as much as the one that would pay, pays itself.
    const bool paysItself =
        static_cast<int>(mine) > kFairShare && (!victim || m_byAddress.at(victim->address).size() <= mine);
    if (addressFull || paysItself) {
        victim = nullptr;
        for (const auto& [serial, id] : own->second) {
            const Entry& e = m_entries.at(id);
            // Unlike Victim, this also accepts Parked connections, because the newcomer displaces
            // only its own address's requests.
            if (e.state != State::Writing && (!victim || GoesFirst(e, *victim))) victim = &e;
        }
    }
    if (!victim) return {false, kNone};
    // Only a loss to another address that was not crowding is noted; otherwise a crowd's later
    // connections would start at standing 0.
    if (!addressFull && !paysItself && !crowded) m_lostRoom.Note(victim->address, now);
    return {true, victim->id};
}

int CConnectionTable::FreeDescriptor(Clock::time_point now) {
    bool crowded = false;
    const Entry* victim = Victim(crowded);
    if (!victim) return kNone;
    m_lostRoom.Note(victim->address, now);
    return victim->id;
}

void CConnectionTable::Add(int id, const std::string& address, Clock::time_point now) {
    // A noted loss outweighs a served request, so an address found in both memories gets 0.
    const int standing = m_lostRoom.Noted(address, now) ? 0 : m_servedLately.Noted(address, now) ? 2 : 1;
    File(id, address, standing, State::Reading, now);
}

void CConnectionTable::AddAnswer(int id, const std::string& address, State state, Clock::time_point now) {
    File(id, address, 1, state, now);
}

void CConnectionTable::File(int id, const std::string& address, int standing, State state,
                            Clock::time_point now) {
    const uint64_t serial = m_nextSerial++;
    m_entries[id] = Entry{id, serial, address, state, false, standing, now};
    auto& own = m_byAddress[address];
    own[serial] = id;
    // Counts the address just as it passes the share, at its 33rd connection; Remove undoes this
    // when it drops from 33 to 32.
    if (static_cast<int>(own.size()) == kFairShare + 1) ++m_crowded;
}

void CConnectionTable::Remove(int id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    auto own = m_byAddress.find(it->second.address);
    if (own != m_byAddress.end()) {
        // Tested before the erase, while the size still includes this connection.
        if (static_cast<int>(own->second.size()) == kFairShare + 1) --m_crowded;
        own->second.erase(it->second.serial);
        if (own->second.empty()) m_byAddress.erase(own);
    }
    m_entries.erase(it);
}

void CConnectionTable::Heard(int id, Clock::time_point now) {
    Entry& e = m_entries.at(id);
    e.begun = true;
    e.lastByte = now;
}

void CConnectionTable::Served(const std::string& address, Clock::time_point now) {
    // Without this, the address's next connection would still get standing 0 instead of 2.
    m_lostRoom.Forget(address);
    m_servedLately.Note(address, now);
}

bool CConnectionTable::GoesFirst(const Entry& a, const Entry& b) {
    // By standing; in each, the silent and the waiting, then the requests under way; the one that
    // has sent nothing for longest first.
    auto rank = [](const Entry& e) {
        // Smaller goes first and false sorts before true: at equal standing, a silent connection
        // goes before one that has begun, even if its last byte is newer. The serial settles equal
        // times, so the map's order never matters.
        return std::tuple(e.standing, e.state == State::Reading && e.begun, e.lastByte, e.serial);
    };
    return rank(a) < rank(b);
}

const CConnectionTable::Entry* CConnectionTable::Victim(bool& crowded) const {
    const std::map<uint64_t, int>* most = nullptr;
    // The scan over addresses is skipped while none exceeds its share.
    if (m_crowded > 0)
        for (const auto& [address, ids] : m_byAddress)
            if (!most || ids.size() > most->size()) most = &ids;
    crowded = most && static_cast<int>(most->size()) > kFairShare;
    const Entry* first = nullptr;
    // Closing it may make room: it is still sending its request or waiting for its time.
    auto consider = [&](const Entry& e) {
        if ((e.state == State::Reading || e.state == State::Delayed) && (!first || GoesFirst(e, *first)))
            first = &e;
    };
    if (crowded) {
        for (const auto& [serial, id] : *most) consider(m_entries.at(id));
        if (first) return first;
    }
    // The crowding address had only Parked or Writing connections, so the choice widens to the
    // whole table and the loser no longer counts as crowding.
    crowded = false;
    for (const auto& [id, e] : m_entries) consider(e);
    return first;
}

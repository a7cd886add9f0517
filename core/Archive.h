#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A damaged archive: a read past the end, or a length or count that cannot fit the bytes left.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const ArchiveGuid&) const = default;
};

// The settings archive form: little-endian integers, length-prefixed single-byte strings with
// the 0xFF / 0xFFFF escapes, counted string lists, 64-bit times, records inline.
//
// One object serves both directions, so every record lists its fields once in a
// `template <class V> void Fields(V& v)` and the same list reads, writes and (with
// ArchiveDefaults) sets defaults. Loading never trusts a length: a string's is checked against the
// bytes left before anything is allocated, and a list reserves no more entries than the bytes left
// can hold. A failure throws CArchiveException; the entries of a list read before it stay.
class CArchive {
public:
    // Store mode: writes into an internal buffer.
    CArchive();
    // Load mode: reads from `bytes`.
    explicit CArchive(std::vector<uint8_t> bytes);

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    const std::vector<uint8_t>& Bytes() const { return m_buf; }
    size_t BytesLeft() const { return m_storing ? 0 : m_buf.size() - m_pos; }
    size_t Position() const { return m_storing ? m_buf.size() : m_pos; }

    // The default argument is for ArchiveDefaults; an archive ignores it.
    void Int(int32_t& v, int32_t = 0);
    void Word(uint16_t& v, uint16_t = 0);
    void Byte(uint8_t& v, uint8_t = 0);
    void Str(std::string& v, const std::string& = {});
    void StrList(std::vector<std::string>& v);
    void Time(int64_t& v, int64_t = 0);
    void Guid(ArchiveGuid& v, const ArchiveGuid& = {});
    void Block(uint8_t* data, size_t size);

    // A counted list of records, each read over a default-constructed one. `minItemBytes` is the
    // smallest archived size of one item, which bounds the reservation for a damaged count.
    template <class T>
    void List(std::vector<T>& items, size_t minItemBytes) {
        uint32_t count = static_cast<uint32_t>(items.size());
        Dword(count);
        if (m_storing) {
            for (auto& item : items) item.Fields(*this);
            return;
        }
        ReadEntries(items, count, minItemBytes, true, [this](T& item) { item.Fields(*this); });
    }

    // Record inside a record: inline, no header.
    template <class T>
    void Record(T& record) {
        record.Fields(*this);
    }

    void Dword(uint32_t& v);

private:
    // Reads `count` entries one by one, appending each once it is read, so a cut list keeps what
    // came before the cut. With `keepCut`, an entry cut mid-way is kept too when at least one of its
    // fields was read whole: a record keeps the fields read, the rest their defaults (a camera cut
    // near its end is still that camera). A count of zero or below is an empty list. The
    // reservation is capped by what the bytes left can hold; a count beyond them ends when the data
    // runs out.
    template <class T, class ReadOne>
    void ReadEntries(std::vector<T>& items, uint32_t count, size_t minItemBytes, bool keepCut,
                     ReadOne readOne) {
        items.clear();
        if (static_cast<int32_t>(count) <= 0) return;
        items.reserve(std::min<size_t>(count, BytesLeft() / std::max<size_t>(minItemBytes, 1)));
        for (uint32_t i = 0; i < count; ++i) {
            T item;
            const size_t start = m_pos;
            try {
                readOne(item);
            } catch (const CArchiveException&) {
                // A scalar that does not fit consumes nothing, so for a record that starts with
                // one (as a camera record does) any progress is at least a field read whole.
                if (keepCut && m_pos > start) items.push_back(std::move(item));
                throw;
            }
            items.push_back(std::move(item));
        }
    }
    void Put(const void* p, size_t n);
    void Get(void* p, size_t n);
    void CheckFits(uint64_t count, uint64_t itemBytes) const;

    bool m_storing;
    std::vector<uint8_t> m_buf;
    size_t m_pos = 0;
};

// Visitor that gives every field its default: the constructor of each record runs Fields with it.
class ArchiveDefaults {
public:
    void Int(int32_t& v, int32_t d = 0) { v = d; }
    void Word(uint16_t& v, uint16_t d = 0) { v = d; }
    void Byte(uint8_t& v, uint8_t d = 0) { v = d; }
    void Str(std::string& v, const std::string& d = {}) { v = d; }
    void StrList(std::vector<std::string>& v) { v.clear(); }
    void Time(int64_t& v, int64_t d = 0) { v = d; }
    void Guid(ArchiveGuid& v, const ArchiveGuid& d = {}) { v = d; }
    void Block(uint8_t* data, size_t size) { std::fill(data, data + size, uint8_t{0}); }
    void Dword(uint32_t& v) { v = 0; }
    template <class T>
    void List(std::vector<T>& items, size_t) {
        items.clear();
    }
    template <class T>
    void Record(T&) {}  // inner records default themselves in their own constructors
    bool IsStoring() const { return false; }
    bool IsLoading() const { return false; }
};

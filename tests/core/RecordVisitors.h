#pragma once
// Test visitors over the records' field lists: one sets every archived field to a value unlike
// its default and unlike every other field, one lists the values in archive order as text; and
// what a test compares records with.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Archive.h"

// Every field gets its own value: integers from a counter (some negative), strings of varied
// length (some past 254, so the long length form is used) with "|" and a non-ASCII byte, lists
// of three entries, two items in each record list.
class Scrambler {
public:
    void Int(int32_t& v, int32_t d = 0) {
        ++m_k;
        v = (m_k % 5 == 0 ? -1 : 1) * (m_k * 1000 + 7);
        if (v == d) ++v;
    }
    void Word(uint16_t& v, uint16_t = 0) { v = static_cast<uint16_t>(0xF000 + ++m_k); }
    void Byte(uint8_t& v, uint8_t = 0) { v = static_cast<uint8_t>(0x80 + ++m_k); }
    void Dword(uint32_t& v) { v = 0x80000000u + static_cast<uint32_t>(++m_k); }
    void Str(std::string& v, const std::string& = {}) {
        ++m_k;
        v = "s" + std::to_string(m_k) + "|\xE9" + std::string(m_k % 9 == 0 ? 300 : m_k % 4, 'x');
    }
    void StrList(std::vector<std::string>& v) {
        ++m_k;
        v = {"a|" + std::to_string(m_k), "", std::string(m_k % 7 + 1, 'y')};
    }
    void Time(int64_t& v, int64_t = 0) { v = -(static_cast<int64_t>(++m_k) << 33) - 5; }
    void Guid(ArchiveGuid& g, const ArchiveGuid& = {}) {
        ++m_k;
        g.data1 = 0x80000000u + static_cast<uint32_t>(m_k);
        g.data2 = 0xFFFE;
        g.data3 = static_cast<uint16_t>(m_k);
        for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(m_k + i * 17);
    }
    void Block(uint8_t* p, size_t n) {
        ++m_k;
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(m_k * 31 + i * 7);
    }
    template <class T>
    void List(std::vector<T>& items, size_t) {
        items.resize(2);
        for (auto& item : items) item.Fields(*this);
    }
    template <class T>
    void Record(T& r) {
        r.Fields(*this);
    }
    bool IsStoring() const { return false; }
    bool IsLoading() const { return false; }

private:
    int m_k = 0;
};

// One line per archived value, in archive order: "i:<int>", "s:<hex>", "n:<count>", "t:<time>",
// "g:<hex>", "b:<hex>", the same text the Python reader prints for a file.
class ValueDump {
public:
    std::vector<std::string> lines;

    void Int(int32_t& v, int32_t = 0) { lines.push_back("i:" + std::to_string(v)); }
    void Word(uint16_t& v, uint16_t = 0) { lines.push_back("w:" + std::to_string(v)); }
    void Byte(uint8_t& v, uint8_t = 0) { lines.push_back("y:" + std::to_string(v)); }
    void Dword(uint32_t& v) { lines.push_back("d:" + std::to_string(v)); }
    void Str(std::string& v, const std::string& = {}) { lines.push_back("s:" + Hex(v.data(), v.size())); }
    void StrList(std::vector<std::string>& v) {
        lines.push_back("n:" + std::to_string(v.size()));
        for (auto& s : v) Str(s);
    }
    void Time(int64_t& v, int64_t = 0) { lines.push_back("t:" + std::to_string(v)); }
    void Guid(ArchiveGuid& g, const ArchiveGuid& = {}) {
        char head[32];
        std::snprintf(head, sizeof head, "%08x-%04x-%04x-", g.data1, g.data2, g.data3);
        lines.push_back("g:" + std::string(head) + Hex(g.data4, 8));
    }
    void Block(uint8_t* p, size_t n) { lines.push_back("b:" + Hex(p, n)); }
    template <class T>
    void List(std::vector<T>& items, size_t) {
        lines.push_back("n:" + std::to_string(items.size()));
        for (auto& item : items) item.Fields(*this);
    }
    template <class T>
    void Record(T& r) {
        r.Fields(*this);
    }
    bool IsStoring() const { return false; }
    bool IsLoading() const { return false; }

private:
    static std::string Hex(const void* data, size_t n) {
        static const char* digits = "0123456789abcdef";
        const auto* b = static_cast<const uint8_t*>(data);
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            out += digits[b[i] >> 4];
            out += digits[b[i] & 15];
        }
        return out;
    }
};

// A record's archived bytes, as a save writes them.
template <class Record>
std::vector<uint8_t> ArchivedBytes(Record& record) {
    CArchive ar;
    record.Fields(ar);
    return ar.Bytes();
}

// The archived values of `after` that differ from `before`, as "value #n: before -> after", the
// first `most` of them.
template <class Record>
std::vector<std::string> ValueDifferences(Record& before, Record& after, size_t most = 12) {
    ValueDump a, b;
    before.Fields(a);
    after.Fields(b);
    std::vector<std::string> out;
    if (a.lines.size() != b.lines.size())
        out.push_back(std::to_string(a.lines.size()) + " values -> " + std::to_string(b.lines.size()));
    for (size_t i = 0; i < a.lines.size() && i < b.lines.size() && out.size() < most; ++i)
        if (a.lines[i] != b.lines[i])
            out.push_back("value #" + std::to_string(i) + ": " + a.lines[i] + " -> " + b.lines[i]);
    return out;
}

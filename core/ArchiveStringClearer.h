#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Archive.h"

// Visitor that empties every string and string list of a record, inner records and list items
// included; numbers, times and blocks are left alone. Runs over the same field lists as the archive.
class ArchiveStringClearer {
public:
    void Int(int32_t&, int32_t = 0) {}
    void Word(uint16_t&, uint16_t = 0) {}
    void Byte(uint8_t&, uint8_t = 0) {}
    void Str(std::string& v, const std::string& = {}) { v.clear(); }
    void StrList(std::vector<std::string>& v) { v.clear(); }
    void Time(int64_t&, int64_t = 0) {}
    void Guid(ArchiveGuid&, const ArchiveGuid& = {}) {}
    void Block(uint8_t*, size_t) {}
    void Dword(uint32_t&) {}
    template <class T>
    void List(std::vector<T>& items, size_t) {
        for (auto& item : items) item.Fields(*this);
    }
    template <class T>
    void Record(T& record) {
        record.Fields(*this);
    }
    bool IsStoring() const { return false; }
    bool IsLoading() const { return false; }
};

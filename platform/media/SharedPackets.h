#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/CompressorTable.h"

// One picture's compressed bytes, shared by the files that record it with the same compressor and
// size (a clip and the pre-alarm cache of one camera), so the picture is compressed once however
// many files take it. Only for compressors whose frames stand alone (no state from frame to frame).
// Any thread.
class SharedPackets {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
    struct Key {
        const CompressorInfo* compressor;
        int width;
        int height;
        bool operator==(const Key&) const = default;
    };

    SharedPackets() = default;
    SharedPackets(const SharedPackets&) = delete;
    SharedPackets& operator=(const SharedPackets&) = delete;

    // The bytes made for `key`, or those `make` makes now when there are none yet (null: it
    // failed, and the next caller tries again). `make` runs under the lock, so a second file
    // asking meanwhile waits for these bytes rather than compressing the picture again.
    Bytes GetOrMake(const Key& key, const std::function<Bytes()>& make) {
        std::lock_guard lock(m_mutex);
        for (const auto& [k, bytes] : m_entries)
            if (k == key) return bytes;
        Bytes made = make();
        if (made) m_entries.emplace_back(key, made);
        return made;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<Key, Bytes>> m_entries;
};

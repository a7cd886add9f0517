/*
 * Turns records into bytes and back through one set of methods, with the direction fixed by the
 * constructor used. Storing appends to m_buf, while loading moves m_pos forward through it. Larger
 * forms are built from smaller ones, ending in Put and Get, so the order of calls is itself the
 * format and must be the same both ways.
 */
#include "core/Archive.h"

#include <cstring>

CArchive::CArchive() : m_storing(true) {}

CArchive::CArchive(std::vector<uint8_t> bytes) : m_storing(false), m_buf(std::move(bytes)) {}

void CArchive::Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    m_buf.insert(m_buf.end(), b, b + n);
}

void CArchive::Get(void* p, size_t n) {
    // Comparing with the bytes left avoids the overflow that m_pos + n could have. The throw comes
    // before any copy or move, so a failed read consumes nothing; ReadEntries relies on this to
    // tell whether an entry got started.
    if (n > m_buf.size() - m_pos) throw CArchiveException("archive ends early");
    std::memcpy(p, m_buf.data() + m_pos, n);
    m_pos += n;
}

void CArchive::CheckFits(uint64_t count, uint64_t itemBytes) const {
    // Divides instead of multiplying, so a huge count cannot overflow. With 5 bytes left and
    // 2-byte items, at most 2 fit. itemBytes must not be zero.
    if (count > (m_buf.size() - m_pos) / itemBytes) throw CArchiveException("length runs past the end");
}

// Little-endian helpers: the archive's byte order regardless of the host's.
template <class U>
static void ToLE(U v, uint8_t* out) {
    // Lowest byte first: 0x12345678 is written as 78 56 34 12.
    for (size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
template <class U>
static U FromLE(const uint8_t* in) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<U>(v);
}

// Signed values pass through the unsigned type of the same width, so -1 is stored as four FF bytes
// by Int and comes back as -1.
#define KV_ARCHIVE_SCALAR(name, type, bytes_type)         \
    void CArchive::name(type& v, type) {                  \
        uint8_t b[sizeof(bytes_type)];                    \
        if (m_storing) {                                  \
            ToLE(static_cast<bytes_type>(v), b);          \
            Put(b, sizeof b);                             \
        } else {                                          \
            Get(b, sizeof b);                             \
            v = static_cast<type>(FromLE<bytes_type>(b)); \
        }                                                 \
    }
KV_ARCHIVE_SCALAR(Int, int32_t, uint32_t)
KV_ARCHIVE_SCALAR(Word, uint16_t, uint16_t)
KV_ARCHIVE_SCALAR(Byte, uint8_t, uint8_t)
KV_ARCHIVE_SCALAR(Time, int64_t, uint64_t)
#undef KV_ARCHIVE_SCALAR

void CArchive::Dword(uint32_t& v) {
    uint8_t b[4];
    if (m_storing) {
        ToLE(v, b);
        Put(b, 4);
    } else {
        Get(b, 4);
        v = FromLE<uint32_t>(b);
    }
}

void CArchive::Str(std::string& v, const std::string&) {
    if (m_storing) {
        size_t n = v.size();
        // The limits keep the escape values free: 254 fits in one byte, 300 becomes FF 2C 01, and
        // 65534 already needs the 32-bit form because 0xFFFE marks a wide string.
        if (n < 0xFF) {
            uint8_t b = static_cast<uint8_t>(n);
            Byte(b);
        } else if (n < 0xFFFE) {
            uint8_t b = 0xFF;
            uint16_t w = static_cast<uint16_t>(n);
            Byte(b);
            Word(w);
        } else {
            uint8_t b = 0xFF;
            uint16_t w = 0xFFFF;
            uint32_t d = static_cast<uint32_t>(n);
            Byte(b);
            Word(w);
            Dword(d);
        }
        Put(v.data(), n);
        return;
    }
    // A length: one byte below 0xFF, else 0xFF and 16 bits, else 0xFF 0xFFFF and 32 bits. The
    // 16-bit value 0xFFFE instead marks a wide string, whose own length follows.
    bool wide = false;
    auto readLength = [this, &wide](bool allowWide) {
        uint8_t b = 0;
        Byte(b);
        if (b != 0xFF) return uint64_t{b};
        uint16_t w = 0;
        Word(w);
        if (w == 0xFFFE && allowWide) {
            wide = true;
            return uint64_t{0};
        }
        if (w != 0xFFFF) return uint64_t{w};
        uint32_t d = 0;
        Dword(d);
        return uint64_t{d};
    };
    uint64_t n = readLength(true);
    // The mark is honoured once only; in this second length 0xFFFE is an ordinary number.
    if (wide) n = readLength(false);
    if (!wide) {
        CheckFits(n, 1);
        v.assign(reinterpret_cast<const char*>(m_buf.data() + m_pos), n);
        m_pos += n;
        return;
    }
    // Wide characters, little-endian, narrowed: those beyond one byte become '?'.
    CheckFits(n, 2);
    // n counts characters of two bytes each. 41 00 becomes 'A', while 0x20AC becomes '?'.
    v.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        const uint16_t c = static_cast<uint16_t>(m_buf[m_pos] | m_buf[m_pos + 1] << 8);
        v[i] = c < 0x100 ? static_cast<char>(c) : '?';
        m_pos += 2;
    }
}

void CArchive::StrList(std::vector<std::string>& v) {
    // When loading, this value is only a placeholder that Dword overwrites with the archived
    // count.
    uint32_t count = static_cast<uint32_t>(v.size());
    Dword(count);
    if (m_storing) {
        for (auto& s : v) Str(s);
        return;
    }
    // Every string takes at least its length byte.
    ReadEntries(v, count, 1, false, [this](std::string& s) { Str(s); });
}

// Goes field by field to keep the byte order fixed and padding out; the result is 16 bytes.
void CArchive::Guid(ArchiveGuid& v, const ArchiveGuid&) {
    Dword(v.data1);
    Word(v.data2);
    Word(v.data3);
    Block(v.data4, sizeof v.data4);
}

// No size is written, so the reader must pass the same size as the writer.
void CArchive::Block(uint8_t* data, size_t size) {
    if (m_storing)
        Put(data, size);
    else
        Get(data, size);
}

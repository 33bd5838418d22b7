#include "multiplayer/messages/byte_stream.h"

namespace {

// Length of the well-formed UTF-8 sequence at p, or 0 with bad set to the length of the maximal
// ill-formed subpart to replace (at least 1). Ranges follow the Unicode well-formed byte table, so
// overlong forms, surrogates and code points past U+10FFFF are ill-formed.
size_t sequenceLength(const uint8_t* p, size_t n, size_t& bad) {
    const uint8_t b = p[0];
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    if (n < 2 || p[1] < lo || p[1] > hi) {
        bad = 1;
        return 0;
    }
    for (size_t i = 2; i < need; ++i) {
        if (i >= n || p[i] < 0x80 || p[i] > 0xBF) {
            bad = i;
            return 0;
        }
    }
    return need;
}

}  // namespace

void AssignSanitizedUtf8(std::string& out, const uint8_t* bytes, size_t n) {
    // Fast path: skip ASCII eight bytes at a time, then check the rest sequence by sequence.
    size_t i = 0;
    while (n - i >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        size_t bad = 0;
        const size_t len = sequenceLength(bytes + i, n - i, bad);
        if (len == 0) break;
        i += len;
    }
    if (i == n) {
        out.clear();
        out.append(reinterpret_cast<const char*>(bytes), n);
        return;
    }

    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string result(reinterpret_cast<const char*>(bytes), i);
    while (i < n) {
        size_t bad = 0;
        const size_t len = sequenceLength(bytes + i, n - i, bad);
        if (len > 0) {
            result.append(reinterpret_cast<const char*>(bytes + i), len);
            i += len;
        } else {
            result.append(kReplacement, 3);
            i += bad;
        }
    }
    out = std::move(result);
}

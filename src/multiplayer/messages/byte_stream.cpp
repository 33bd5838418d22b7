#include "multiplayer/messages/byte_stream.h"

namespace byte_stream_detail {

namespace {

// Length of the maximal ill-formed subpart at p, which multibyteLength has refused: the lead and
// as many continuation bytes as could still have begun a well-formed sequence (at least 1).
size_t illFormedLength(const uint8_t* p, size_t n) {
    const uint8_t b = p[0];
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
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
        return 1;
    }
    if (n < 2 || p[1] < lo || p[1] > hi) return 1;
    size_t i = 2;
    while (i < need && i < n && isContinuation(p[i])) ++i;
    return i;
}

}  // namespace

void assignReplacingFrom(std::string& out, const uint8_t* p, size_t n, size_t valid) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    // out's own storage is reused; the input never overlaps it.
    out.clear();
    out.append(reinterpret_cast<const char*>(p), valid);
    size_t i = valid;
    while (i < n) {
        out.append(kReplacement, 3);
        i += illFormedLength(p + i, n - i);
        const size_t run = validUtf8Prefix(p + i, n - i);
        out.append(reinterpret_cast<const char*>(p + i), run);
        i += run;
    }
}

}  // namespace byte_stream_detail

void AssignSanitizedUtf8(std::string& out, const uint8_t* bytes, size_t n) {
    const size_t valid = byte_stream_detail::validUtf8Prefix(bytes, n);
    if (valid == n) {
        out.clear();
        out.append(reinterpret_cast<const char*>(bytes), n);
    } else {
        byte_stream_detail::assignReplacingFrom(out, bytes, n, valid);
    }
}

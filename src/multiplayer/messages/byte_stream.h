#pragma once
// Little-endian byte writer and reader shared by the multiplayer messages and the cloud-save record.
// int32 is 4 bytes two's complement, float64 is 8 bytes IEEE binary64, a string is its UTF-8 byte
// count as a 7-bit variable-length integer (least significant group first) followed by the bytes.
//
// Both work on a caller's buffer and never allocate (the reader's string output aside). A failed
// operation makes the stream fail for good, so a caller may read or write a whole record and test
// ok() once at the end.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace byte_stream_detail {

inline void storeLE32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline void storeLE64(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline uint32_t loadLE32(const uint8_t* p) {
    uint32_t v;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 4);
    } else {
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
    }
    return v;
}

inline uint64_t loadLE64(const uint8_t* p) {
    uint64_t v;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 8);
    } else {
        v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
    }
    return v;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Offset of the first byte with its top bit set in a word loaded with loadLE64 (high != 0).
inline size_t firstHighByte(uint64_t high) { return static_cast<size_t>(std::countr_zero(high)) / 8; }

inline bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Bounds of the second byte after each lead E0..F4; the rest of a sequence is plain 80..BF.
struct SecondByteRange {
    uint8_t lo, hi;
};
inline constexpr std::array<SecondByteRange, 21> kSecondByteRange = [] {
    std::array<SecondByteRange, 21> t{};
    for (auto& r : t) r = {0x80, 0xBF};
    t[0xE0 - 0xE0].lo = 0xA0;  // E0 80..9F would be overlong
    t[0xED - 0xE0].hi = 0x9F;  // ED A0..BF would be a surrogate
    t[0xF0 - 0xE0].lo = 0x90;  // F0 80..8F would be overlong
    t[0xF4 - 0xE0].hi = 0x8F;  // F4 90..BF would pass U+10FFFF
    return t;
}();

// Length of the well-formed multibyte sequence at p (p[0] >= 0x80, n >= 1 bytes left), or 0 when it
// is ill-formed. The lead byte picks the range of the second byte, per the Unicode well-formed byte
// table: that is what shuts out overlong forms, surrogates and code points past U+10FFFF.
inline size_t multibyteLength(const uint8_t* p, size_t n) {
    const uint8_t b = p[0];
    if (b < 0xC2 || b > 0xF4) return 0;
    if (b < 0xE0) return n >= 2 && isContinuation(p[1]) ? 2 : 0;
    const SecondByteRange range = kSecondByteRange[b - 0xE0];
    const size_t need = b < 0xF0 ? 3 : 4;
    if (n < need || p[1] < range.lo || p[1] > range.hi || !isContinuation(p[2])) return 0;
    return need == 3 || isContinuation(p[3]) ? need : 0;
}

// Length of the longest well-formed UTF-8 prefix of the n bytes at p (n when all of it is). ASCII
// is skipped a word at a time; only the bytes of multibyte sequences are looked at one by one.
[[gnu::always_inline]] inline size_t validUtf8Prefix(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (;;) {
        if (n - i >= 32) {
            if (((loadLE64(p + i) | loadLE64(p + i + 8) | loadLE64(p + i + 16) | loadLE64(p + i + 24)) &
                 kHighBits) == 0) {
                i += 32;
                continue;
            }
        }
        if (n - i >= 8) {
            const uint64_t high = loadLE64(p + i) & kHighBits;
            if (high == 0) {
                i += 8;
                continue;
            }
            i += firstHighByte(high);
        } else if (n >= 8) {
            if (i == n) return n;
            // Fewer than eight bytes left: load the last eight and ignore those already checked.
            const size_t seen = 8 - (n - i);
            const uint64_t high = loadLE64(p + n - 8) & kHighBits & ~((uint64_t(1) << (8 * seen)) - 1);
            if (high == 0) return n;
            i = n - 8 + firstHighByte(high);
        } else {
            while (i < n && p[i] < 0x80) ++i;
            if (i == n) return n;
        }
        const size_t len = multibyteLength(p + i, n - i);
        if (len == 0) return i;
        i += len;
    }
}

// out = the n bytes at p with ill-formed UTF-8 replaced, given that the first `valid` are well-formed
// and valid < n. Kept out of line: peers that send broken text do not get the fast path.
void assignReplacingFrom(std::string& out, const uint8_t* p, size_t n, size_t valid);

}  // namespace byte_stream_detail

// Copies bytes into out, replacing ill-formed UTF-8 as ByteReader::readString does.
void AssignSanitizedUtf8(std::string& out, const uint8_t* bytes, size_t n);

class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> out) : out_(out) {}

    bool writeInt32(int32_t v) {
        if (!reserve(4)) return false;
        byte_stream_detail::storeLE32(out_.data() + pos_, static_cast<uint32_t>(v));
        pos_ += 4;
        return true;
    }

    bool writeFloat64(double v) {
        if (!reserve(8)) return false;
        byte_stream_detail::storeLE64(out_.data() + pos_, std::bit_cast<uint64_t>(v));
        pos_ += 8;
        return true;
    }

    bool writeVarUInt32(uint32_t v) {
        if (!reserve(varUInt32Size(v))) return false;
        while (v >= 0x80) {
            out_[pos_++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        out_[pos_++] = static_cast<uint8_t>(v);
        return true;
    }

    // The bytes go out as they are: the text is taken to be UTF-8 already.
    bool writeString(std::string_view s) {
        if (s.size() > UINT32_MAX) return fail();
        if (!writeVarUInt32(static_cast<uint32_t>(s.size()))) return false;
        if (!reserve(s.size())) return false;
        if (!s.empty()) std::memcpy(out_.data() + pos_, s.data(), s.size());
        pos_ += s.size();
        return true;
    }

    size_t written() const { return pos_; }
    bool ok() const { return ok_; }

    static constexpr size_t varUInt32Size(uint32_t v) {
        size_t n = 1;
        while (v >= 0x80) {
            v >>= 7;
            ++n;
        }
        return n;
    }
    static constexpr size_t stringSize(std::string_view s) {
        return varUInt32Size(static_cast<uint32_t>(s.size())) + s.size();
    }

private:
    bool reserve(size_t n) {
        if (!ok_ || out_.size() - pos_ < n) return fail();
        return true;
    }
    bool fail() {
        ok_ = false;
        return false;
    }

    std::span<uint8_t> out_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}

    bool readInt32(int32_t& v) {
        if (!available(4)) return false;
        v = static_cast<int32_t>(byte_stream_detail::loadLE32(in_.data() + pos_));
        pos_ += 4;
        return true;
    }

    bool readFloat64(double& v) {
        if (!available(8)) return false;
        v = std::bit_cast<double>(byte_stream_detail::loadLE64(in_.data() + pos_));
        pos_ += 8;
        return true;
    }

    // At most five bytes, and the value must fit 32 bits; anything else fails the stream.
    bool readVarUInt32(uint32_t& v) {
        if (!ok_) return false;
        uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos_ >= in_.size()) return fail();
            const uint8_t b = in_[pos_++];
            // The fifth byte may carry only the top four bits and no continuation.
            if (i == 4 && b > 0x0F) return fail();
            result |= uint32_t(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                v = result;
                return true;
            }
        }
        return fail();
    }

    // A count past the end of the input fails the stream and leaves s unchanged. Ill-formed UTF-8
    // is not refused: each maximal ill-formed subsequence becomes one U+FFFD, so the text that
    // reaches the game is always valid UTF-8.
    bool readString(std::string& s) {
        uint32_t n = 0;
        if (!readVarUInt32(n) || !available(n)) return false;
        const uint8_t* p = in_.data() + pos_;
        pos_ += n;
        const size_t valid = byte_stream_detail::validUtf8Prefix(p, n);
        if (valid == n) {
            // clear + append skips assign's overlap handling; the input never overlaps s.
            s.clear();
            s.append(reinterpret_cast<const char*>(p), n);
        } else {
            byte_stream_detail::assignReplacingFrom(s, p, n, valid);
        }
        return true;
    }

    // Steps over n bytes, or over a whole string, without looking at them.
    bool skip(size_t n) {
        if (!available(n)) return false;
        pos_ += n;
        return true;
    }
    bool skipString() {
        uint32_t n = 0;
        return readVarUInt32(n) && skip(n);
    }

    size_t position() const { return pos_; }
    size_t remaining() const { return in_.size() - pos_; }
    bool ok() const { return ok_; }

private:
    bool available(size_t n) {
        if (!ok_ || in_.size() - pos_ < n) return fail();
        return true;
    }
    bool fail() {
        ok_ = false;
        return false;
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool ok_ = true;
};


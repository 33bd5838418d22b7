#pragma once
// Little-endian byte writer and reader shared by the multiplayer messages and the cloud-save record.
// int32 is 4 bytes two's complement, float64 is 8 bytes IEEE binary64, a string is its UTF-8 byte
// count as a 7-bit variable-length integer (least significant group first) followed by the bytes.
//
// Both work on a caller's buffer and never allocate (the reader's string output aside). A failed
// operation makes the stream fail for good, so a caller may read or write a whole record and test
// ok() once at the end.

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

inline bool isAscii(const uint8_t* p, size_t n) {
    uint64_t high = 0;
    size_t i = 0;
    for (; n - i >= 32; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        high |= w[0] | w[1] | w[2] | w[3];
    }
    for (; n - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i) high |= p[i];
    return (high & 0x8080808080808080ull) == 0;
}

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
        if (byte_stream_detail::isAscii(p, n)) {
            // clear + append skips assign's overlap handling; the input never overlaps s.
            s.clear();
            s.append(reinterpret_cast<const char*>(p), n);
        } else {
            AssignSanitizedUtf8(s, p, n);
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


#pragma once
// Properties every record read must keep, whatever the input: a record that was read writes bytes
// of its announced size that read back to the same bytes; a fixed-size record writes back exactly
// the bytes it was read from. A broken property aborts, which libFuzzer reports as a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace fuzz_checks {

inline void require(bool ok) {
    if (!ok) std::abort();
}

// The reader only ever hands out well-formed UTF-8; an independent, plain check of that.
inline bool wellFormedUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned c = p[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) { len = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

template <class T>
void checkRecord(std::span<const uint8_t> in) {
    auto record = T::Deserialize(in);
    if (!record) return;

    const std::vector<uint8_t> bytes = record->Serialize();
    require(bytes.size() == record->SerializedSize());

    auto again = T::Deserialize(bytes);
    require(again.has_value());
    require(again->Serialize() == bytes);

    if constexpr (requires { T::kSize; }) {
        require(bytes.size() == T::kSize);
        require(std::memcmp(bytes.data(), in.data(), T::kSize) == 0);
    }
    T::Fields(*record, [](const auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) require(wellFormedUtf8(field));
    });
}

}  // namespace fuzz_checks

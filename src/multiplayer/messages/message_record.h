#pragma once
// The generic part of every byte record: a record lists its fields once, in wire order, in a static
// Fields(self, visit) template, and these helpers size, write and read it from that list.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/messages/byte_stream.h"

namespace message_detail {

struct SizeVisitor {
    size_t n = 0;
    void operator()(const int32_t&) { n += 4; }
    void operator()(const double&) { n += 8; }
    void operator()(const std::string& s) { n += ByteWriter::stringSize(s); }
};

struct WriteVisitor {
    ByteWriter& w;
    void operator()(const int32_t& v) { w.writeInt32(v); }
    void operator()(const double& v) { w.writeFloat64(v); }
    void operator()(const std::string& s) { w.writeString(s); }
};

// Walks the layout without storing anything, to learn whether a read would succeed.
struct CheckVisitor {
    ByteReader& r;
    void operator()(const int32_t&) { r.skip(4); }
    void operator()(const double&) { r.skip(8); }
    void operator()(const std::string&) { r.skipString(); }
};

// Reads a record whose whole length has been checked already.
struct UncheckedReadVisitor {
    const uint8_t* p;
    void operator()(int32_t& v) {
        v = static_cast<int32_t>(byte_stream_detail::loadLE32(p));
        p += 4;
    }
    void operator()(double& v) {
        v = std::bit_cast<double>(byte_stream_detail::loadLE64(p));
        p += 8;
    }
};

struct ReadVisitor {
    ByteReader& r;
    void operator()(int32_t& v) { r.readInt32(v); }
    void operator()(double& v) { r.readFloat64(v); }
    void operator()(std::string& s) { r.readString(s); }
};

template <class T>
size_t serializedSize(const T& record) {
    SizeVisitor v;
    T::Fields(record, v);
    return v.n;
}

// Bytes written, or 0 when out is too small (out may then hold a partial record).
template <class T>
size_t serializeTo(const T& record, std::span<uint8_t> out) {
    ByteWriter w(out);
    T::Fields(record, WriteVisitor{w});
    return w.ok() ? w.written() : 0;
}

template <class T>
std::vector<uint8_t> serialize(const T& record) {
    std::vector<uint8_t> bytes(serializedSize(record));
    serializeTo(record, std::span<uint8_t>(bytes));
    return bytes;
}

// Reads from offset 0; bytes after the last field are not looked at. On a short or malformed input
// out is left as it was.
template <class T>
bool deserializeInto(std::span<const uint8_t> in, T& out) {
    if constexpr (requires { T::kSize; }) {
        // Fixed size: one length test, then plain loads.
        if (in.size() < T::kSize) return false;
        T::Fields(out, UncheckedReadVisitor{in.data()});
        return true;
    } else {
        // Check the whole layout first so that a failed read leaves out untouched and a good one
        // can reuse out's string storage.
        ByteReader check(in);
        T::Fields(out, CheckVisitor{check});
        if (!check.ok()) return false;
        ByteReader r(in);
        T::Fields(out, ReadVisitor{r});
        return r.ok();
    }
}

template <class T>
std::optional<T> deserialize(std::span<const uint8_t> in) {
    std::optional<T> out(std::in_place);
    if (!deserializeInto(in, *out)) return std::nullopt;
    return out;
}

}  // namespace message_detail

// The operations every record offers, generated from its Fields list.
//   SerializedSize()   exact number of bytes Serialize writes
//   Serialize()        a new byte array of exactly that size
//   SerializeTo(out)   writes into the caller's buffer, returns the byte count (0: out too small)
//   Deserialize(in)    a new record, or nothing when the input is shorter than the record
//   DeserializeInto(in, out)  the same into a caller's record; false leaves out unchanged
#define GW_MESSAGE_RECORD_OPERATIONS(Type)                                                           \
    size_t SerializedSize() const { return message_detail::serializedSize(*this); }                  \
    std::vector<uint8_t> Serialize() const { return message_detail::serialize(*this); }             \
    size_t SerializeTo(std::span<uint8_t> out) const { return message_detail::serializeTo(*this, out); } \
    static std::optional<Type> Deserialize(std::span<const uint8_t> in) {                           \
        return message_detail::deserialize<Type>(in);                                                \
    }                                                                                                \
    static bool DeserializeInto(std::span<const uint8_t> in, Type& out) {                            \
        return message_detail::deserializeInto(in, out);                                             \
    }                                                                                                \
    bool operator==(const Type&) const = default;

/*
 * Checks a little-endian byte writer and reader that work on a caller's buffer: fixed-size
 * numbers, varints of 7 bits a byte, and strings with a byte count in front. Values are written,
 * compared as bytes and read back, and the reader is also handed damaged input. Both classes
 * remember a failure: after one failed call later ones fail too, so a chain of calls can be judged
 * by its last result. A failed varint or string read leaves the output variable as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/messages/byte_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteStream, ScalarsAreLittleEndian) {
    std::array<uint8_t, 16> buf{};
    ByteWriter w(buf);
    ASSERT_TRUE(w.writeInt32(-50));
    ASSERT_TRUE(w.writeFloat64(1.5));
    ASSERT_TRUE(w.writeInt32(0x01020304));
    EXPECT_EQ(w.written(), 16u);
    // -50 is 0xFFFFFFCE. 1.5 is the double 0x3FF8000000000000, so its two non-zero bytes come
    // last.
    const Bytes expected = {0xCE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0xF8, 0x3F, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(Bytes(buf.begin(), buf.end()), expected);

    ByteReader r(buf);
    int32_t a = 0, c = 0;
    double b = 0;
    ASSERT_TRUE(r.readInt32(a) && r.readFloat64(b) && r.readInt32(c));
    EXPECT_EQ(a, -50);
    EXPECT_EQ(b, 1.5);
    EXPECT_EQ(c, 0x01020304);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteStream, WriterStopsAtTheEndOfTheBufferAndStaysFailed) {
    std::array<uint8_t, 6> buf{};
    ByteWriter w(buf);
    EXPECT_TRUE(w.writeInt32(1));
    // This needs bytes 4 to 7 of a 6-byte buffer. No part of it counts as written: the total stays
    // 4.
    EXPECT_FALSE(w.writeInt32(2));
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.writeVarUInt32(1));  // would fit, but the stream has failed
    EXPECT_EQ(w.written(), 4u);

    std::array<uint8_t, 3> small{};
    ByteWriter s(small);
    EXPECT_FALSE(s.writeString("abc"));  // prefix fits, text does not
}

struct VarintCase {
    uint32_t value;
    Bytes bytes;
};

TEST(ByteStream, VarintBoundaries) {
    // The low 7 bits go first, with 0x80 set when more follow: 200 = 128 + 72 gives 0x48 | 0x80 =
    // 0xC8, then 0x01. The pairs around 128, 16384 and 2097152 are where a byte is added. The
    // largest value fills 28 bits in four bytes and leaves 0x0F for the fifth.
    const std::vector<VarintCase> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {200, {0xC8, 0x01}},
        {800, {0xA0, 0x06}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x80, 0x80, 0x80, 0x01}},
        {UINT32_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::array<uint8_t, 8> buf{};
        ByteWriter w(buf);
        ASSERT_TRUE(w.writeVarUInt32(c.value));
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + w.written()), c.bytes);
        EXPECT_EQ(ByteWriter::varUInt32Size(c.value), c.bytes.size());

        ByteReader r(c.bytes);
        uint32_t v = 0;
        ASSERT_TRUE(r.readVarUInt32(v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(ByteStream, MalformedVarintsFailAndTheStreamStaysFailed) {
    // Four bytes carry 28 bits, so the fifth may hold just the top 4: 0x10 there would be bit 32.
    // A continuation bit on the fifth is refused even if the value is 0.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"continuation at the end", {0x80}},
        {"four continuations at the end", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"fifth byte overflows 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0, 0}},
        {"fifth byte continues", {0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x00, 0, 0, 0}},
        {"six bytes of zero value", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ByteReader r(bytes);
        uint32_t v = 7;
        EXPECT_FALSE(r.readVarUInt32(v));
        EXPECT_EQ(v, 7u);
        EXPECT_FALSE(r.ok());
        // The last three rows hold four more bytes after the fifth, enough for an int32, so it is
        // the remembered failure that refuses this read.
        int32_t i = 0;
        EXPECT_FALSE(r.readInt32(i));
    }
}

TEST(ByteStream, RedundantVarintGroupsAreAccepted) {
    // Other writers may pad a prefix; the value is what counts.
    const Bytes bytes = {0x80, 0x00, 0x85, 0x80, 0x00};
    ByteReader r(bytes);
    uint32_t a = 1, b = 0;
    ASSERT_TRUE(r.readVarUInt32(a));
    ASSERT_TRUE(r.readVarUInt32(b));
    // 0x80 0x00 is 0 spread over two bytes, and 0x85 0x80 0x00 is 5 over three, so the size of a
    // prefix that was read cannot be worked out from its value.
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 5u);
}

TEST(ByteStream, StringCountIsInBytes) {
    const std::string text = "Grüße, 日本 😀";  // 6 ASCII, 2 two-byte, 2 three-byte, 1 four-byte: 20 bytes
    ASSERT_EQ(text.size(), 20u);
    std::array<uint8_t, 32> buf{};
    ByteWriter w(buf);
    ASSERT_TRUE(w.writeString(text));
    EXPECT_EQ(buf[0], 20);
    EXPECT_EQ(w.written(), 21u);

    // Limited to the 21 written bytes, so the zeros behind them are out of the reader's view.
    ByteReader r(std::span<const uint8_t>(buf.data(), w.written()));
    std::string back;
    ASSERT_TRUE(r.readString(back));
    EXPECT_EQ(back, text);
}

TEST(ByteStream, StringPastTheEndFailsAndLeavesTheOutputAlone) {
    const std::vector<Bytes> cases = {
        {0x03, 'a', 'b'},                         // one byte short
        {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'},      // 4 GiB claimed
        {0x80, 0x01, 'a'},                        // 128 claimed
        {},                                       // no prefix at all
    };
    for (const auto& bytes : cases) {
        ByteReader r(bytes);
        std::string s = "kept";
        EXPECT_FALSE(r.readString(s));
        EXPECT_EQ(s, "kept");
    }
    // A count equal to the bytes left is the largest one accepted.
    const Bytes exact = {0x02, 'h', 'i'};
    ByteReader r(exact);
    std::string s;
    EXPECT_TRUE(r.readString(s));
    EXPECT_EQ(s, "hi");
}

TEST(ByteStream, IllFormedUtf8IsReplacedPerMaximalSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    // A lead byte and the continuations that could still form a character are replaced as one, so
    // E6 97 gives a single mark. After E0 a byte of 80 cannot follow, so the three bytes of that
    // row are replaced one by one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},  // valid 2, 3, 4 bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)},                                 // NUL is valid UTF-8
        {"\x80", R},                                      // lone continuation
        {"\xC0\xAF", R + R},                              // overlong lead, then lone continuation
        {"\xE0\x80\x80", R + R + R},                      // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},                      // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},              // past U+10FFFF
        {"\xF5\xFF", R + R},                              // never-valid bytes
        {"a\xE6\x97", "a" + R},                           // truncated at the end: one replacement
        {"a\xE6\x97" "b", "a" + R + "b"},                 // truncated in the middle
        {"\xF0\x9F\x98" "\xC3\xA9", R + "\xC3\xA9"},      // truncated four-byte form, then valid
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        // One prefix byte is enough because the inputs are shorter than 128 bytes. It counts the
        // raw bytes; the result can be longer, one bad byte becoming three.
        Bytes bytes = {static_cast<uint8_t>(in.size())};
        bytes.insert(bytes.end(), in.begin(), in.end());
        ByteReader r(bytes);
        std::string s;
        ASSERT_TRUE(r.readString(s));
        EXPECT_EQ(s, expected);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(ByteStream, ReaderNeverReadsPastItsSpan) {
    // The reader sees only the first three bytes of a larger array.
    const Bytes backing = {0x05, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0};
    // The array holds all 5 letters claimed but the span just two of them, so an overread would
    // show up as a success.
    ByteReader r(std::span<const uint8_t>(backing.data(), 3));
    std::string s;
    EXPECT_FALSE(r.readString(s));
    ByteReader r2(std::span<const uint8_t>(backing.data(), 3));
    int32_t v = 0;
    EXPECT_FALSE(r2.readInt32(v));
    double d = 0;
    ByteReader r3(std::span<const uint8_t>(backing.data(), 7));
    EXPECT_FALSE(r3.readFloat64(d));
}

}  // namespace

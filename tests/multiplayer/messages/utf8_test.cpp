// The reader's UTF-8 check against a plain byte-by-byte decoder, over seeded random and adversarial
// inputs: whatever the fast path skips or copies in bulk, the text that comes out must be the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "multiplayer/messages/byte_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The reference: one sequence at a time from the first byte, each maximal ill-formed subpart
// replaced by one U+FFFD, with the ranges of the Unicode well-formed byte table.
size_t referenceSequence(const uint8_t* p, size_t n, size_t& bad) {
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

std::string referenceDecode(const Bytes& in) {
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        size_t bad = 0;
        const size_t len = referenceSequence(in.data() + i, in.size() - i, bad);
        if (len > 0) {
            out.append(reinterpret_cast<const char*>(in.data() + i), len);
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}

size_t referenceValidPrefix(const Bytes& in) {
    size_t i = 0;
    while (i < in.size()) {
        size_t bad = 0;
        const size_t len = referenceSequence(in.data() + i, in.size() - i, bad);
        if (len == 0) break;
        i += len;
    }
    return i;
}

std::string hex(const Bytes& in) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : in) {
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}

// Every entry point that cleans text must agree with the reference. The input sits at the start of
// a larger buffer of non-ASCII filler, so a read past its end would change the result.
void expectMatchesReference(const Bytes& in) {
    const std::string expected = referenceDecode(in);
    Bytes padded = in;
    padded.insert(padded.end(), 16, 0xFF);

    ASSERT_EQ(byte_stream_detail::validUtf8Prefix(padded.data(), in.size()), referenceValidPrefix(in)) << hex(in);

    std::string direct = "previous text that is longer than the short-string buffer";
    AssignSanitizedUtf8(direct, padded.data(), in.size());
    ASSERT_EQ(direct, expected) << hex(in);

    Bytes framed(ByteWriter::varUInt32Size(static_cast<uint32_t>(in.size())));
    ByteWriter w(framed);
    ASSERT_TRUE(w.writeVarUInt32(static_cast<uint32_t>(in.size())));
    framed.insert(framed.end(), padded.begin(), padded.end());
    ByteReader r(std::span<const uint8_t>(framed.data(), framed.size() - 16));
    std::string read = "x";
    ASSERT_TRUE(r.readString(read)) << hex(in);
    ASSERT_EQ(read, expected) << hex(in);
    ASSERT_EQ(r.remaining(), 0u);
}

// Pieces that sit on every boundary of the well-formed byte table, whole and cut short.
const std::vector<Bytes>& pieces() {
    static const std::vector<Bytes> p = {
        {'a'}, {0x00}, {0x7F}, {0x80}, {0xBF}, {0xC0}, {0xC1}, {0xF5}, {0xF8}, {0xFE}, {0xFF},
        {0xC2, 0x80}, {0xDF, 0xBF}, {0xC3, 0xA9}, {0xC2}, {0xC2, 0xC0}, {0xC0, 0xAF}, {0xC1, 0xBF},
        {0xE0, 0xA0, 0x80}, {0xE0, 0x9F, 0x80}, {0xE0, 0xBF, 0xBF}, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF},
        {0xED, 0x9F, 0xBF}, {0xED, 0xA0, 0x80}, {0xED, 0xBF, 0xBF}, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF},
        {0xE6, 0x97}, {0xE6}, {0xE6, 0x97, 0x7F}, {0xE6, 0xC0},
        {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0x8F, 0xBF, 0xBF}, {0xF0, 0x9F, 0x98, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF},
        {0xF4, 0x8F, 0xBF, 0xBF}, {0xF4, 0x90, 0x80, 0x80}, {0xF0, 0x9F, 0x98}, {0xF0, 0x9F}, {0xF0},
        {0xF1, 0x80, 0x80, 0xC0}, {0xF1, 0x80, 0x41},
    };
    return p;
}

TEST(Utf8Check, EveryPairAndShortFormMatchesTheReference) {
    // All two-byte strings, at offsets at and around the ends of a word and of the last word.
    for (size_t lead : {0, 6, 7, 8, 15}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                Bytes in(lead, 'x');
                in.push_back(static_cast<uint8_t>(a));
                in.push_back(static_cast<uint8_t>(b));
                if (lead % 5 == 1) in.insert(in.end(), {'y', 'z', 'w'});
                expectMatchesReference(in);
                if (HasFatalFailure()) return;
            }
        }
    }
    // Every lead and second byte followed by each kind of third and fourth byte.
    const uint8_t tails[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int a = 0x80; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (uint8_t c : tails) {
                for (uint8_t d : {uint8_t(0x80), uint8_t(0xC0)}) {
                    expectMatchesReference({uint8_t(a), uint8_t(b), c, d, 'e', 'n', 'd', '.', '!'});
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST(Utf8Check, RandomStringsMatchTheReference) {
    std::mt19937 rng(20261230);
    for (int round = 0; round < 40000; ++round) {
        Bytes in;
        const size_t length = rng() % 90;
        switch (round % 4) {
            case 0:  // any bytes
                for (size_t i = 0; i < length; ++i) in.push_back(static_cast<uint8_t>(rng()));
                break;
            case 1:  // boundary pieces, mostly well-formed, with ASCII runs of every length between
            case 2:
                while (in.size() < length) {
                    if (rng() % 3 == 0) in.insert(in.end(), rng() % 20, static_cast<uint8_t>('a' + rng() % 26));
                    const Bytes& piece = pieces()[rng() % pieces().size()];
                    in.insert(in.end(), piece.begin(), piece.end());
                }
                break;
            case 3: {  // well-formed text with one byte changed or dropped
                while (in.size() < length) {
                    const Bytes& piece = pieces()[rng() % pieces().size()];
                    if (referenceValidPrefix(piece) == piece.size()) in.insert(in.end(), piece.begin(), piece.end());
                }
                if (!in.empty()) {
                    const size_t at = rng() % in.size();
                    if (rng() % 2) in[at] = static_cast<uint8_t>(rng());
                    else in.erase(in.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            }
        }
        expectMatchesReference(in);
        if (HasFatalFailure()) return;
    }
}

TEST(Utf8Check, LongTextCopiesValidRunsBetweenReplacements) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Grüße, 日本 😀 plain ascii run ";
    Bytes in(text.begin(), text.end());
    expectMatchesReference(in);
    // Break it at a few places, the first well past the start.
    in[300] = 0xFF;
    in[301] = 0xC0;
    in[in.size() - 2] = 0xE6;
    in.back() = 0x97;
    expectMatchesReference(in);
    EXPECT_EQ(byte_stream_detail::validUtf8Prefix(in.data(), in.size()), 300u);
}

}  // namespace

/*
 * Splits label text with bracket codes into runs of one look, strips or escapes the codes, and
 * converts colours to and from hexadecimal. codeLength() alone decides what counts as a code;
 * parse(), strip() and escape() ask it, so they agree on which brackets are plain text. parse()
 * gathers characters until the next code, then emits them with the look that held before it.
 */
#include "platform/ui/markup.h"

#include <cstdio>

namespace gw {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool allHex(std::string_view s) {
    for (char c : s)
        if (hexDigit(c) < 0) return false;
    return !s.empty();
}

// Matched exactly, so "[B]" is plain text. "url=" is tested separately because its target varies.
const std::string_view kStyleCodes[] = {"b", "/b", "i", "/i", "u", "/u", "s", "/s", "sub", "/sub",
                                        "sup", "/sup", "c", "/c", "/url", "-"};

struct Look {
    Color color;
    bool hasColor = false;
    bool bold = false, italic = false, underline = false, strike = false, sub = false, sup = false;
    bool ignoreTint = false;
    std::string url;
    bool same(const TextRun& r) const {
        // The colour is compared only when one is set, so a leftover value cannot split runs.
        return r.hasColor == hasColor && (!hasColor || r.color == color) && r.bold == bold &&
               r.italic == italic && r.underline == underline && r.strike == strike && r.sub == sub &&
               r.sup == sup && r.ignoreTint == ignoreTint && r.url == url;
    }
};

}  // namespace

bool Markup::parseColor(std::string_view hex, Color& out) {
    if ((hex.size() != 6 && hex.size() != 8) || !allHex(hex)) return false;
    auto byte = [&](size_t i) { return (hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])) / 255.f; };
    // "ff8000" gives red 1, green 128 / 255 (about 0.5), blue 0 and alpha 1.
    out = Color(byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.f);
    return true;
}

std::string Markup::colorToHex(const Color& c) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, written "80". Clamping first keeps each
    // channel to two digits.
    auto b = [](float v) { return static_cast<unsigned>(clamp01(v) * 255.f + 0.5f); };
    char buf[12];
    if (c.a < 1.f) std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
    else std::snprintf(buf, sizeof buf, "%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return buf;
}

size_t Markup::codeLength(std::string_view text, size_t pos) {
    if (pos >= text.size() || text[pos] != '[') return 0;
    // The first ']' ends the candidate: in "[[b]" the outer bracket holds "[b" and is plain, while
    // the inner one gives 3.
    size_t close = text.find(']', pos + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(pos + 1, close - pos - 1);
    size_t len = close - pos + 1;
    for (std::string_view s : kStyleCodes)
        if (inner == s) return len;
    // Words made of hex digits count too: "[be]" is an alpha code and "[decade]" a colour.
    if ((inner.size() == 2 || inner.size() == 6 || inner.size() == 8) && allHex(inner)) return len;
    // "[url=]" with no target stays plain text.
    if (inner.size() > 4 && inner.substr(0, 4) == "url=") return len;
    return 0;
}

std::vector<TextRun> Markup::parse(std::string_view text) {
    std::vector<TextRun> runs;
    Look look;
    std::vector<Color> colorStack;      // colours pushed by codes, for "[-]"
    std::vector<bool> hasColorStack;
    std::string pending;
    // Merging keeps "a[b][/b]c" one run, "ac", since no text was gathered in bold.
    auto flush = [&](const Look& l) {
        if (pending.empty()) return;
        if (!runs.empty() && l.same(runs.back())) {
            runs.back().text += pending;
        } else {
            TextRun r;
            r.text = pending;
            r.color = l.color;
            r.hasColor = l.hasColor;
            r.bold = l.bold;
            r.italic = l.italic;
            r.underline = l.underline;
            r.strike = l.strike;
            r.sub = l.sub;
            r.sup = l.sup;
            r.ignoreTint = l.ignoreTint;
            r.url = l.url;
            runs.push_back(std::move(r));
        }
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t n = text[i] == '[' ? codeLength(text, i) : 0;
        if (n == 0) {
            pending += text[i++];
            continue;
        }
        std::string_view inner = text.substr(i + 1, n - 2);
        i += n;
        Look next = look;
        if (inner == "b") next.bold = true;
        else if (inner == "/b") next.bold = false;
        else if (inner == "i") next.italic = true;
        else if (inner == "/i") next.italic = false;
        else if (inner == "u") next.underline = true;
        else if (inner == "/u") next.underline = false;
        else if (inner == "s") next.strike = true;
        else if (inner == "/s") next.strike = false;
        else if (inner == "sub") next.sub = true;
        else if (inner == "/sub") next.sub = false;
        else if (inner == "sup") next.sup = true;
        else if (inner == "/sup") next.sup = false;
        else if (inner == "c") next.ignoreTint = true;
        else if (inner == "/c") next.ignoreTint = false;
        else if (inner == "/url") next.url.clear();
        else if (inner.substr(0, 4) == "url=") next.url = std::string(inner.substr(4));
        else if (inner == "-") {
            // A surplus "[-]" changes nothing.
            if (!colorStack.empty()) {
                next.color = colorStack.back();
                next.hasColor = hasColorStack.back();
                colorStack.pop_back();
                hasColorStack.pop_back();
            }
        } else if (inner.size() == 2) {
            // Not pushed on the stack: in "[ff0000][80]x[-]y" the "[-]" undoes the red and the
            // alpha together.
            next.color.a = (hexDigit(inner[0]) * 16 + hexDigit(inner[1])) / 255.f;
            next.hasColor = true;
        } else {
            Color c;
            // Cannot fail: codeLength() lets only 6 or 8 hex digits get this far.
            parseColor(inner, c);
            colorStack.push_back(look.color);
            hasColorStack.push_back(look.hasColor);
            next.color = c;
            next.hasColor = true;
        }
        // The text gathered so far belongs to the old look, so flush before switching.
        flush(look);
        look = next;
    }
    flush(look);
    return runs;
}

std::string Markup::strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t n = text[i] == '[' ? codeLength(text, i) : 0;
        if (n) i += n;
        else out += text[i++];
    }
    return out;
}

std::string Markup::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // The joiner becomes the first character inside the bracket, so codeLength() no longer
        // matches. strip() leaves it in, three bytes for each broken code.
        if (text[i] == '[' && codeLength(text, i)) out += "\xE2\x80\x8D";
    }
    return out;
}

}  // namespace gw

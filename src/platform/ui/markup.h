#pragma once
// Inline markup of label texts: colour codes "[rrggbb]", "[rrggbbaa]" and "[-]" (back to the colour
// before), alpha "[aa]", style pairs "[b]" "[/b]", "[i]" "[/i]", "[u]" "[/u]", "[s]" "[/s]",
// "[sub]" "[/sub]", "[sup]" "[/sup]", "[c]" "[/c]" (ignore the label's tint), and links
// "[url=target]" ... "[/url]". Anything else in brackets is plain text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace gw {

// A stretch of text with one look. `hasColor` is false for text outside any colour code: it takes
// the label's own colour.
struct TextRun {
    std::string text;
    Color color;
    bool hasColor = false;
    bool bold = false, italic = false, underline = false, strike = false;
    bool sub = false, sup = false;
    bool ignoreTint = false;
    std::string url;
};

class Markup {
public:
    // The text cut into runs at every recognised code; codes themselves are dropped. Adjacent
    // text with the same look stays one run; empty runs are not produced.
    static std::vector<TextRun> parse(std::string_view text);
    // The text without any recognised code (what a player sees).
    static std::string strip(std::string_view text);
    // Length in bytes of the recognised code starting at text[pos] (which must be '['), 0 when
    // none starts there.
    static size_t codeLength(std::string_view text, size_t pos);
    // Six or eight hexadecimal digits to a colour; false (colour untouched) when malformed.
    static bool parseColor(std::string_view hex, Color& out);
    // A colour as six (or eight, when alpha < 1) lower-case hexadecimal digits.
    static std::string colorToHex(const Color& c);
    // Makes user text print literally: every '[' that would start a code is broken with a
    // zero-width joiner (U+200D) after it.
    static std::string escape(std::string_view text);
};

}  // namespace gw

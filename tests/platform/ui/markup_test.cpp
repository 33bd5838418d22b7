/*
 * Feeds bracket-coded strings to Markup and checks the three directions of use: strip gives the
 * bare text, parse gives runs with colour, style and link, and the colour and escape helpers turn
 * values back into text. Brackets that form no known code must survive as ordinary characters
 * throughout.
 */
#include <gtest/gtest.h>

#include "platform/ui/markup.h"

using namespace gw;

namespace {

TEST(MarkupTest, StripRemovesCodesAndKeepsEverythingElse) {
    // In "[[ff0000]]" only the inner part is a code, so the outer brackets remain as "[]".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"[ff0000]red[-] text", "red text"},
        {"[b]bold[/b] [i]it[/i] [u]u[/u] [s]s[/s]", "bold it u s"},
        {"H[sub]2[/sub]O x[sup]2[/sup]", "H2O x2"},
        {"[url=http://x]link[/url]", "link"},
        {"[ff000080]half[-][80]a[c]c[/c]", "halfac"},
        {"[hello] [ff00] [-x] [ab", "[hello] [ff00] [-x] [ab"},  // not codes
        {"[[ff0000]]", "[]"},
        {"[]", "[]"},
        {"", ""},
        {"[-][-]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Markup::strip(c.in), c.out) << c.in;
}

TEST(MarkupTest, ParseGivesColouredRunsAndRestoresColours) {
    // Colours nest like a stack: red, then green on top. The first [-] uncovers red again and the
    // second uncovers the label's own colour.
    auto runs = Markup::parse("a[ff0000]b[00ff00]c[-]d[-]e");
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_FALSE(runs[0].hasColor);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[2].color, Color(0, 1, 0, 1));
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_EQ(runs[3].color, Color(1, 0, 0, 1));  // back to red
    EXPECT_EQ(runs[4].text, "e");
    EXPECT_FALSE(runs[4].hasColor);  // back to the label's own colour
}

TEST(MarkupTest, ParseCarriesStylesAndLinks) {
    auto runs = Markup::parse("[b]x[i]y[/b]z[/i][url=go]w[/url][b][/b]");
    // The empty [b][/b] at the end holds no text and so adds no fifth run.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0].bold && !runs[0].italic);
    EXPECT_TRUE(runs[1].bold && runs[1].italic);
    EXPECT_TRUE(!runs[2].bold && runs[2].italic);
    EXPECT_EQ(runs[3].url, "go");
    // Same look on both sides of a code: one run.
    auto merged = Markup::parse("ab[b][/b]cd");
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].text, "abcd");
    // A code's alpha changes only the alpha.
    auto alpha = Markup::parse("[ff0000]r[80]h");
    ASSERT_EQ(alpha.size(), 2u);
    // Hex 80 is 128, so alpha becomes 128 / 255, about 0.502, while red stays in force.
    EXPECT_NEAR(alpha[1].color.a, 128 / 255.f, 1e-5);
    EXPECT_FLOAT_EQ(alpha[1].color.r, 1.f);
}

TEST(MarkupTest, ColourTextAndEscaping) {
    Color c;
    EXPECT_TRUE(Markup::parseColor("FF8000", c));
    EXPECT_NEAR(c.g, 128 / 255.f, 1e-5);
    EXPECT_FALSE(Markup::parseColor("ff80", c));
    EXPECT_FALSE(Markup::parseColor("gg0000", c));
    // 0.5 * 255 = 127.5 rounds up to 128, hex 80. Alpha is written only when it is not full, as
    // the eight digits in the next check show.
    EXPECT_EQ(Markup::colorToHex(Color(1, 0, 0.5f)), "ff0080");
    EXPECT_EQ(Markup::colorToHex(Color(0, 0, 0, 0.5f)), "00000080");
    // Escaped user text prints its brackets and strips to no code.
    std::string typed = "[ff0000]hi[b]";
    std::string esc = Markup::escape(typed);
    EXPECT_EQ(Markup::parse(esc).size(), 1u);
    EXPECT_NE(Markup::strip(esc).find("hi"), std::string::npos);
    // Escaping touches only brackets that would be read as a code.
    EXPECT_EQ(Markup::escape("a [hello] b"), "a [hello] b");
}

}  // namespace

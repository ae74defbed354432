// Text measurement and glyphs: line breaks and blanks count, zero-width spaces take no room
// and draw nothing, and the letters of all eight languages have real glyphs.

#include "platform/gui/text.h"

#include <gtest/gtest.h>

namespace {
using platform::FontLibrary;

// Loads the font from the system's font directory under the name that every call below uses, so
// the tests need that file to be installed.
class Text : public ::testing::Test {
  protected:
    Text() { fonts.add("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
    FontLibrary fonts;
};

TEST_F(Text, LineBreaksAndSignificantBlanks) {
    const auto one = fonts.measure("Mission", "DejaVuSans", 20);
    // The width is that of the widest line and the height grows by a full line for each break.
    const auto two = fonts.measure("Mission\nMission", "DejaVuSans", 20);
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_FLOAT_EQ(two.y, 2 * one.y);
    EXPECT_GT(fonts.measure("Mission ", "DejaVuSans", 20).x, one.x); // the trailing blank
    EXPECT_GT(fonts.measure("H  e", "DejaVuSans", 20).x, fonts.measure("H e", "DejaVuSans", 20).x);
}

TEST_F(Text, ZeroWidthSpaceTakesNoRoomAndDrawsNothing) {
    EXPECT_FLOAT_EQ(fonts.measure("drugs\u200Bmaffia", "DejaVuSans", 20).x,
                    fonts.measure("drugsmaffia", "DejaVuSans", 20).x);
    const auto g = fonts.renderGlyph("DejaVuSans", 20, U'\u200B');
    EXPECT_EQ(g.width * g.height, 0);
    EXPECT_FLOAT_EQ(g.advance, 0);
}

TEST_F(Text, LettersOfEveryLanguageHaveGlyphs) {
    for (const char32_t cp :
         {U'é', U'è', U'ç', U'ß', U'ü', U'ø', U'æ', U'å', U'ñ', U'ã', U'õ', U'’', U'à'}) {
        const auto g = fonts.renderGlyph("DejaVuSans", 24, cp);
        // Adds up the coverage of all pixels, so a glyph that is empty or nearly so fails even if
        // it has a size.
        long ink = 0;
        for (const auto c : g.coverage)
            ink += c;
        EXPECT_GT(ink, 1000) << "U+" << std::hex << static_cast<unsigned>(cp);
        EXPECT_GT(g.advance, 3);
    }
}

TEST_F(Text, InvalidBytesDecodeAsReplacementNotACrash) {
    // 0xC3 needs a continuation byte, which 0x28 is not, and the text ends inside a three-byte
    // sequence. Only a lower bound on the length is checked, leaving open how many replacements
    // the cut-off tail gives.
    const auto cps = FontLibrary::decodeUtf8("a\xC3\x28z\xE2\x82");
    ASSERT_GE(cps.size(), 3u);
    EXPECT_EQ(cps.front(), U'a');
    EXPECT_EQ(cps[1], U'\uFFFD');
}
} // namespace

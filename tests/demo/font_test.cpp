#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#ifndef KOV_FONT_FILE
#    error "KOV_FONT_FILE (the generated kovMSDOS.fon) is set by the build"
#endif

namespace {

std::vector<unsigned char> generated_font() {
    std::ifstream in(KOV_FONT_FILE, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

int ink(const std::vector<unsigned char>& font, int code) {
    int n = 0;
    for (int i = 0; i < 64; ++i) n += font[code * 64 + i];
    return n;
}

TEST(KovMSDOSFont, HoldsOneBytePerPixelForCodes0To127) {
    const std::vector<unsigned char> font = generated_font();
    ASSERT_EQ(font.size(), 8192u);
    for (unsigned char byte : font) ASSERT_LE(byte, 1);
}

TEST(KovMSDOSFont, PrintableCharactersHaveInkAndControlCodesAreBlank) {
    const std::vector<unsigned char> font = generated_font();
    ASSERT_EQ(font.size(), 8192u);
    for (int code = 0; code < 128; ++code) {
        SCOPED_TRACE(code);
        if (code > ' ' && code < 127) {
            EXPECT_GT(ink(font, code), 0);
        } else {
            EXPECT_EQ(ink(font, code), 0);
        }
    }
}

TEST(KovMSDOSFont, GlyphsAreStoredRowByRowFromTheTopLeft) {
    const std::vector<unsigned char> font = generated_font();
    ASSERT_EQ(font.size(), 8192u);
    // 'A' is drawn as "..##...." on top and "##..##.." on row 6; '_' fills row 7 only.
    const std::vector<unsigned char> aTop{0, 0, 1, 1, 0, 0, 0, 0};
    const std::vector<unsigned char> aRow6{1, 1, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(&font['A' * 64], &font['A' * 64 + 8]), aTop);
    EXPECT_EQ(std::vector<unsigned char>(&font['A' * 64 + 48], &font['A' * 64 + 56]), aRow6);
    EXPECT_EQ(ink(font, '_'), 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(font['_' * 64 + 56 + k], 1);
}

}  // namespace

// Nine-sliced, tiled and radial-fill images on the UI canvas, textured and in plain colours.

#include <functional>

#include <epoxy/gl.h>

#include "gfx_fixture.h"

namespace gw::gfx::testing {
namespace {

// Black is also the clear colour in these tests, so a black probe means that nothing was drawn
// there.
const Colour kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// An image whose pixel (x, y) (top-left origin) has the colour the function gives.
std::shared_ptr<Texture> paint(int w, int h, const std::function<Colour(int, int)>& colourAt) {
    // Alpha is left at 255 throughout; the alpha of the colour returned by the callback is not
    // used.
    Image img{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour c = colourAt(x, y);
            std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The cast truncates, so channels must lie within 0 to 1: 1 becomes 255 and 0.5
            // becomes 127.
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
        }
    return Texture::fromImage(img, TextureFilter::Nearest);
}

// One virtual unit per window pixel, so positions below are pixels.
class UiShapeTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (IsSkipped()) return;
        // Making the virtual size equal to the framebuffer size gives scale 1 and no offset, which
        // the exact pixel counts below depend on.
        ui = UiCanvas::create(kDefaultFontPath, glm::vec2(size()));
        ASSERT_TRUE(ui);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The canvas is already open when a test body starts, so tests draw straight away and
        // finish with draw().
        ui->begin(size());
    }
    // Ends the canvas before reading, so the queued shapes are in the framebuffer. A test that
    // draws again afterwards must call begin() itself.
    Image draw() {
        ui->end();
        return readFramebuffer(0, 0, size().x, size().y);
    }
    std::unique_ptr<UiCanvas> ui;
};

// A 12 x 12 frame: a 4-pixel border, blue with a red top-left corner, round a green centre.
std::shared_ptr<Texture> frameTexture() {
    return paint(12, 12, [](int x, int y) {
        // The corner has to be tested first, because its pixels also meet the border condition on
        // the next line.
        if (x < 4 && y < 4) return kRed;
        return (x < 4 || y < 4 || x >= 8 || y >= 8) ? kBlue : kGreen;
    });
}

TEST_F(UiShapeTest, NineSlicedCornersKeepTheirPixelSizeWhileTheRestStretches) {
    auto tex = frameTexture();
    ASSERT_TRUE(tex);
    ui->slicedImage(tex.get(), {20, 20, 200, 100}, {4, 4, 4, 4}, 1.0f);
    ui->slicedImage(tex.get(), {300, 20, 200, 100}, {4, 4, 4, 4}, 2.0f);  // two canvas units per pixel
    // Two 4-unit borders need 8 units but only 6 are there, so each shrinks to 3: the left one
    // covers x = 20 to 22, the right one 23 to 25, and no centre column remains.
    ui->slicedImage(tex.get(), {20, 200, 6, 100}, {4, 4, 4, 4}, 1.0f);    // too narrow for two borders
    const Image img = draw();

    struct Probe {
        int x, y;
        Colour want;
        const char* what;
    };
    // The probes sit on both sides of each seam. The first rect spans x = 20 to 219, so its left
    // border ends at 23 and its right one starts at 216; 215 must still be green. At two units per
    // pixel the corner of the second rect is 8 wide, so 307 is red and 309 is past it.
    const Probe probes[] = {
        {21, 21, kRed, "top-left corner"},          {23, 23, kRed, "top-left corner, inner pixel"},
        {24, 22, kBlue, "right of the corner"},     {22, 24, kBlue, "below the corner"},
        {216, 22, kBlue, "top-right corner"},       {22, 116, kBlue, "bottom-left corner"},
        {22, 70, kBlue, "left edge"},               {25, 70, kGreen, "centre past the left edge"},
        {218, 70, kBlue, "right edge"},             {215, 70, kGreen, "centre before the right edge"},
        {120, 22, kBlue, "top edge"},               {120, 25, kGreen, "centre below the top edge"},
        {120, 118, kBlue, "bottom edge"},           {120, 115, kGreen, "centre above the bottom edge"},
        {120, 70, kGreen, "centre"},                {307, 27, kRed, "doubled corner"},
        {309, 22, kBlue, "right of the doubled corner"}, {309, 70, kGreen, "past the doubled edge"},
        {21, 250, kBlue, "shrunk left border"},     {24, 250, kBlue, "shrunk right border"},
        {21, 201, kRed, "shrunk corner"},           {24, 201, kBlue, "shrunk corner's neighbour"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(img, p.x, p.y), p.want)) << p.what << " at " << p.x << "," << p.y << ": "
                                                      << str(at(img, p.x, p.y));
    EXPECT_TRUE(near(at(img, 26, 250), kBlack)) << "nothing past the narrow rect";
}

TEST_F(UiShapeTest, TiledImagesRepeatAtPixelSizeFromTheBottomLeftCutAtTheFarEdges) {
    // 10 x 10: top-left red, top-right green, bottom-left blue, bottom-right white.
    auto tex = paint(10, 10, [](int x, int y) { return y < 5 ? (x < 5 ? kRed : kGreen) : (x < 5 ? kBlue : kWhite); });
    ASSERT_TRUE(tex);
    // Neither side is a multiple of the 10-pixel tile: 95 gives nine and a half tiles across, 25
    // gives two and a half up, so both far edges cut a tile.
    const Rect r{30, 40, 95, 25};
    ui->tiledImage(tex.get(), r, 1.0f);
    const Image img = draw();
    // Mismatches are counted and checked once, so a shifted pattern gives one failure instead of
    // up to 2375.
    int wrong = 0;
    for (int ly = 0; ly < 25; ++ly)
        for (int lx = 0; lx < 95; ++lx) {
            const int fromBottom = 24 - ly;
            // Tiling starts at the bottom while ly counts from the top. The lowest row, ly = 24,
            // has fromBottom 0 and shows texel row 9; the top row, ly = 0, has fromBottom 24 and
            // shows row 9 - 4 = 5, the first blue and white row of a cut tile.
            const int tx = lx % 10, ty = 9 - fromBottom % 10;  // texel row, top first
            const Colour want = ty < 5 ? (tx < 5 ? kRed : kGreen) : (tx < 5 ? kBlue : kWhite);
            if (!near(at(img, 30 + lx, 40 + ly), want)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(near(at(img, 126, 50), kBlack)) << "nothing right of the rect";
    EXPECT_TRUE(near(at(img, 50, 39), kBlack)) << "nothing above the rect";
}

// Pixels of the tint in each quarter of a 200 x 200 rect at (100, 50), insets kept clear of the edges.
struct Quarters {
    // Holds pixel counts when returned by quarters(), but the codes 0, 1 and 2 when used as the
    // wanted result in a test case.
    int topLeft, topRight, bottomLeft, bottomRight;
};
Quarters quarters(const Image& img, const std::function<bool(const Rgb&)>& is) {
    // Each quarter is 100 pixels square and loses 3 on every side, so blended pixels along sector
    // edges and the centre lines are not counted. What remains is 94 x 94, the value of kFull.
    auto count = [&](int x0, int y0) { return countPixels(img, x0 + 3, y0 + 3, x0 + 97, y0 + 97, is); };
    return {count(100, 50), count(200, 50), count(100, 150), count(200, 150)};
}
constexpr int kFull = 94 * 94;

TEST_F(UiShapeTest, RadialFillsCoverTheirSectorOnly) {
    struct Case {
        RadialFill fill;
        float amount;
        bool invert;
        float rotation;
        Quarters want;  // 0 empty, 1 full, 2 partly
        const char* what;
    };
    // Rows give the quarters as top-left, top-right, bottom-left, bottom-right. An eighth of a
    // turn from the top stops at 45 degrees and so covers half of the top-right quarter. Half of a
    // quarter fill is bounded by the diagonal from bottom-left to top-right, which cuts those two
    // quarters and leaves the other two full or empty.
    const Case cases[] = {
        {RadialFill::Full, 0.25f, false, 0, {0, 1, 0, 0}, "a quarter clockwise from the top"},
        {RadialFill::Full, 0.25f, true, 0, {1, 0, 0, 0}, "a quarter counter-clockwise from the top"},
        {RadialFill::Full, 0.75f, false, 0, {0, 1, 1, 1}, "three quarters (not convex)"},
        {RadialFill::Full, 1.0f, false, 0, {1, 1, 1, 1}, "whole"},
        {RadialFill::Full, 0.0f, false, 0, {0, 0, 0, 0}, "empty"},
        {RadialFill::Full, 0.125f, false, 0, {0, 2, 0, 0}, "an eighth: half the top-right quarter"},
        {RadialFill::Full, 0.25f, false, 90, {1, 0, 0, 0}, "a quarter turned a right angle counter-clockwise"},
        {RadialFill::Half, 0.5f, false, 0, {1, 0, 1, 0}, "half a half turn from the left"},
        {RadialFill::Half, 0.5f, true, 0, {0, 1, 0, 1}, "half a half turn from the right"},
        {RadialFill::Quarter, 0.5f, false, 0, {1, 2, 2, 0}, "half a quarter turn above the diagonal"},
        {RadialFill::Quarter, 0.5f, true, 0, {0, 2, 2, 1}, "half a quarter turn below the diagonal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageStyle style;
        style.tint = kRed;
        style.rotationDegrees = c.rotation;
        // With no texture the sector is filled with the tint alone, which is what the red test
        // below counts.
        ui->radialImage(nullptr, {100, 50, 200, 200}, c.fill, c.amount, c.invert, style);
        const Image img = draw();
        const Quarters q = quarters(img, [](const Rgb& p) { return p.r > 200 && p.g < 50; });
        auto check = [](int got, int want, const char* where) {
            switch (want) {
                case 0: EXPECT_EQ(got, 0) << where; break;
                case 1: EXPECT_EQ(got, kFull) << where; break;
                // A diagonal cut covers about half of the 8836 pixels; the bounds of 2945 and 5890
                // leave room for how its edge is rasterised.
                default: EXPECT_TRUE(got > kFull / 3 && got < kFull * 2 / 3) << where << ": " << got; break;
            }
        };
        check(q.topLeft, c.want.topLeft, "top-left");
        check(q.topRight, c.want.topRight, "top-right");
        check(q.bottomLeft, c.want.bottomLeft, "bottom-left");
        check(q.bottomRight, c.want.bottomRight, "bottom-right");
        // draw() has closed the canvas, so the next case needs a cleared window and a new begin();
        // without the clear, red from this case would be counted again.
        glClear(GL_COLOR_BUFFER_BIT);
        ui->begin(size());
    }
}

TEST_F(UiShapeTest, RadialFillsKeepTheImageInPlace) {
    // Top half red, bottom half green: a half fill from the top shows the right half of both.
    auto tex = paint(8, 8, [](int, int y) { return y < 4 ? kRed : kGreen; });
    ASSERT_TRUE(tex);
    ui->radialImage(tex.get(), {100, 50, 200, 200}, RadialFill::Full, 0.5f, false);
    const Image img = draw();
    const Quarters red = quarters(img, [](const Rgb& p) { return p.r > 200 && p.g < 50; });
    const Quarters green = quarters(img, [](const Rgb& p) { return p.g > 200 && p.r < 50; });
    EXPECT_EQ(red.topRight, kFull);
    EXPECT_EQ(green.bottomRight, kFull);
    // Counts cannot be negative, so a zero sum proves that all four are zero.
    EXPECT_EQ(red.topLeft + red.bottomLeft + green.topLeft + green.bottomLeft, 0);
}

TEST_F(UiShapeTest, PlainColourSlicedAndTiledFillTheirRect) {
    // Without a texture the borders and the tile size leave no visible trace: the result has to be
    // one solid rect of the given colour.
    ui->slicedImage(nullptr, {20, 20, 100, 60}, {10, 10, 10, 10}, 1.0f, {kBlue});
    ui->tiledImage(nullptr, {200, 20, 100, 60}, 1.0f, {kGreen});
    const Image img = draw();
    auto blue = [](const Rgb& p) { return p.b > 200 && p.r < 50; };
    auto green = [](const Rgb& p) { return p.g > 200 && p.r < 50; };
    EXPECT_EQ(countPixels(img, 20, 20, 120, 80, blue), 100 * 60);
    EXPECT_EQ(countPixels(img, 200, 20, 300, 80, green), 100 * 60);
    // Looks at the strips just right of both rects, since the exact counts above would not notice
    // drawing beyond the edge.
    EXPECT_EQ(countPixels(img, 120, 20, 200, 80, blue) + countPixels(img, 300, 20, 340, 80, green), 0);
}

}  // namespace
}  // namespace gw::gfx::testing

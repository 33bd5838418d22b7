// Images, PNG files, texture orientation and the UI canvas.

#include <filesystem>

#include <epoxy/gl.h>

#include "gfx_fixture.h"
#include "platform/engine/log.h"
#include "platform/gfx/screenshot.h"

namespace gw::gfx::testing {
namespace {

namespace fs = std::filesystem;

// Top half red, bottom half green, as a file would hold it.
Image redOverGreen(int w, int h) {
    // Every byte starts at 255 and the loop writes only the first three of each pixel, so alpha
    // stays opaque.
    Image img{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Integer halving gives an odd height one more green row than red; with h = 8, rows 0
            // to 3 are red and 4 to 7 green.
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = y < h / 2 ? 0 : 255;
            p[2] = 0;
        }
    return img;
}

class UiTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before anything needs a GL context.
        if (IsSkipped()) return;
        ui = UiCanvas::create();
        ASSERT_TRUE(ui);
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("gw_gfx_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    void clear() {
        // Binds the window's own framebuffer first, so the clear cannot land in a render target
        // left bound earlier.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Image read() { return readFramebuffer(0, 0, size().x, size().y); }

    std::unique_ptr<UiCanvas> ui;
    fs::path dir;
};

TEST_F(UiTest, PngRoundTripAndTexturesStayUpright) {
    const Image src = redOverGreen(8, 8);
    const std::string path = (dir / "rg.png").string();
    ASSERT_TRUE(savePng(path, src));
    const Image back = loadPng(path);
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.rgba, src.rgba);

    auto tex = Texture::fromPng(path, TextureFilter::Nearest);
    ASSERT_TRUE(tex);
    ui->begin(size());
    ui->image(*tex, {0, 0, 200, 200});
    // Virtual x 400 to 600 lands on pixels 200 to 300, so the probes at x = 250 hit its middle
    // column, with the colours swapped compared with the first image.
    ui->image(*tex, {400, 0, 200, 200}, Colour(1.0f), {0, 0, 1, 1}, 180.0f);  // upside down
    ui->end();
    const Image img = read();  // virtual 200 = 100 px at this window size
    EXPECT_GT(at(img, 50, 25).r, 200);
    EXPECT_GT(at(img, 50, 75).g, 200);
    EXPECT_GT(at(img, 250, 25).g, 200);
    EXPECT_GT(at(img, 250, 75).r, 200);
}

TEST_F(UiTest, BadFilesAndSizesAreLoggedNotFatal) {
    // The echo switch is global, so it is turned on again below; LogCapture still counts errors
    // while it is off.
    Log::setEcho(false);
    LogCapture log;
    EXPECT_TRUE(loadPng((dir / "missing.png").string()).empty());
    EXPECT_EQ(Texture::fromPng((dir / "missing.png").string()), nullptr);
    std::FILE* f = std::fopen((dir / "junk.png").c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_EQ(Texture::fromPng((dir / "junk.png").string()), nullptr);
    EXPECT_EQ(Texture::fromRgba(0, 4, nullptr), nullptr);
    EXPECT_EQ(RenderTexture::create(-1, 10), nullptr);
    EXPECT_FALSE(savePng((dir / "empty.png").string(), Image{}));
    EXPECT_FALSE(savePng((dir / "no" / "such" / "dir.png").string(), redOverGreen(2, 2)));
    EXPECT_EQ(Terrain::create(1, 5, 1, 1), nullptr);
    // Unlike the other bad requests, a missing font still yields a usable canvas, but it counts as
    // an error too.
    auto noFont = UiCanvas::create((dir / "none.ttf").string());
    ASSERT_TRUE(noFont) << "falls back to the built-in font";
    EXPECT_GT(noFont->measureText("abc", 20).x, 0.0f);
    Log::setEcho(true);
    // Two missing files, the junk file, three bad sizes, two failed saves and the missing font
    // make nine, which fits one error each.
    EXPECT_EQ(log.errors(), 9);
}

TEST_F(UiTest, TextMeasuresAlignsAndClips) {
    const glm::vec2 a = ui->measureText("Groundworks", 24), b = ui->measureText("Groundworks", 48);
    EXPECT_NEAR(b.x / a.x, 2.0f, 0.1f);
    // The height is the line count times the text size, whatever the letters: one line gives 24,
    // two lines give 48.
    EXPECT_FLOAT_EQ(a.y, 24.0f);
    EXPECT_FLOAT_EQ(ui->measureText("one\ntwo", 24).y, 48.0f);
    EXPECT_GT(ui->measureText("Groundworks!", 24).x, a.x);
    EXPECT_FLOAT_EQ(ui->measureText("", 24).x, 0.0f);

    // Centred on x = 640 (the middle of the virtual width): as many lit pixels left as right.
    ui->begin(size());
    ui->text("HHHH", {640, 360}, 80, Colour(1.0f), HAlign::Centre, VAlign::Middle);
    ui->end();
    Image img = read();
    auto lit = [](const Rgb& c) { return c.r > 128; };
    const int left = countPixels(img, 0, 0, kWidth / 2, kHeight, lit);
    const int right = countPixels(img, kWidth / 2, 0, kWidth, kHeight, lit);
    // Without this a blank window would pass the symmetry check below with 0 on both sides.
    EXPECT_GT(left, 100);
    EXPECT_NEAR(left, right, left / 10);
    // Size 80 is about 40 pixels here, so centred text reaches some 20 pixels above the middle; 25
    // leaves a small margin.
    EXPECT_EQ(countPixels(img, 0, 0, kWidth, kHeight / 2 - 25, lit), 0) << "vertically centred too";

    // A rect under a clip covers only the clip.
    clear();
    ui->begin(size());
    ui->pushClip({100, 100, 200, 100});
    ui->rect({0, 0, 1280, 720}, {0, 1, 0, 1}, 8.0f);
    ui->popClip();
    ui->end();
    img = read();
    // The 200 x 100 clip is 100 x 50 pixels at half scale. The count runs over the whole window,
    // so spill outside the clip would raise it.
    EXPECT_EQ(countPixels(img, 0, 0, kWidth, kHeight, [](const Rgb& c) { return c.g > 200; }), 100 * 50);
}

TEST_F(UiTest, VirtualSpaceFitsTheWindow) {
    struct Case {
        glm::ivec2 framebuffer;
        float scale;
        glm::vec2 offset;
    };
    // The smaller of the two ratios to 1280 x 720 sets the scale, and the spare space is split
    // evenly. For 1920 x 720 the ratios are 1.5 and 1, so the scale is 1 and (1920 - 1280) / 2 =
    // 320 is left on each side; for 1280 x 1024 it is (1024 - 720) / 2 = 152 above and below.
    const Case cases[] = {{{1280, 720}, 1.0f, {0, 0}}, {{640, 360}, 0.5f, {0, 0}},
                          {{1920, 720}, 1.0f, {320, 0}}, {{1280, 1024}, 1.0f, {0, 152}}};
    for (const auto& c : cases) {
        ui->begin(c.framebuffer);
        ui->end();
        EXPECT_FLOAT_EQ(ui->scale(), c.scale);
        EXPECT_EQ(ui->offset(), c.offset);
        const glm::vec2 v = ui->toVirtual(ui->toFramebuffer({100, 200}));
        EXPECT_NEAR(v.x, 100, 1e-3f);
        EXPECT_NEAR(v.y, 200, 1e-3f);
    }
}

TEST_F(UiTest, ScreenshotsGoToPng) {
    ui->begin(size());
    ui->rect({0, 0, 1280, 720}, {0, 0, 1, 1});
    ui->end();
    // SetUp makes only the parent directory, so the call has to create "shots" itself.
    const std::string path = saveScreenshotInto(*window(), (dir / "shots").string());
    ASSERT_FALSE(path.empty());
    const Image img = loadPng(path);
    EXPECT_EQ(img.width, kWidth);
    EXPECT_EQ(img.height, kHeight);
    EXPECT_EQ(img.channel(10, 10, 2), 255);
    const std::string second = saveScreenshotInto(*window(), (dir / "shots").string());
    EXPECT_NE(second, path) << "a second shot in the same second does not overwrite the first";
}

}  // namespace
}  // namespace gw::gfx::testing

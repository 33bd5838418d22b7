// Sprites by their sprite type through the bridge: nine-sliced and tiled images from content, and a
// round gauge drawn as a radial fill of a plain colour. The 1280 x 720 UI shows at half size.

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/engine/resource_path.h"
#include "platform/ui/widget.h"
#include "runtime_fixture.h"

namespace gwtest {
namespace {

namespace fs = std::filesystem;

void writePng(const fs::path& path, int w, int h, const std::function<gw::Color(int, int)>& colourAt) {
    gw::gfx::Image img{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const gw::Color c = colourAt(x, y);
            std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
        }
    ASSERT_TRUE(gw::gfx::savePng(path.string(), img));
}

const gw::Color kR{1, 0, 0, 1}, kG{0, 1, 0, 1}, kB{0, 0, 1, 1}, kW{1, 1, 1, 1}, kY{1, 1, 0, 1};

class UiSpriteTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        if (IsSkipped()) return;
        dir = fs::temp_directory_path() / ("gw_ui_sprites_" + std::to_string(::getpid()));
        fs::create_directories(dir / "textures" / "hud");
        // 48 x 48: a 16-pixel blue border with a red top-left corner round a green centre.
        writePng(dir / "textures" / "hud" / "frame.png", 48, 48, [](int x, int y) {
            if (x < 16 && y < 16) return kR;
            return (x < 16 || y < 16 || x >= 32 || y >= 32) ? kB : kG;
        });
        // 16 x 16: left half red, right half white.
        writePng(dir / "textures" / "hud" / "stripe.png", 16, 16, [](int x, int) { return x < 8 ? kR : kW; });
        gw::ResourcePath::setContentRoot(dir);
        ui = engine.createObject("UI");
        ui->addComponent<gw::UIRoot>();
    }
    void TearDown() override {
        gw::ResourcePath::setContentRoot({});
        std::error_code ec;
        fs::remove_all(dir, ec);
        BridgeTest::TearDown();
    }
    gw::Sprite* sprite(const std::string& name, gw::Vec2 pos, gw::Vec2 size) {
        gw::GameObject* go = engine.createObject(name, &ui->transform());
        go->transform().setLocalPosition({pos.x, pos.y, 0});
        auto* s = go->addComponent<gw::Sprite>();
        s->size = size;
        return s;
    }

    fs::path dir;
    gw::GameObject* ui = nullptr;
};

TEST_F(UiSpriteTest, SlicedTiledAndRadialSpritesAreDrawnByTheirType) {
    gw::Sprite* panel = sprite("Panel", {-300, 100}, {400, 200});  // window pixels x 70..270, y 80..180
    panel->atlas = "hud";
    panel->spriteName = "frame";
    panel->type = gw::SpriteType::Sliced;
    panel->border = {16, 16, 16, 16};

    gw::Sprite* strip = sprite("Strip", {0, -200}, {320, 40});  // x 240..400, y 270..290
    strip->atlas = "hud";
    strip->spriteName = "stripe";
    strip->type = gw::SpriteType::Tiled;

    gw::Sprite* gauge = sprite("Gauge", {300, 100}, {200, 200});  // x 420..520, y 80..180
    gauge->color = kY;
    gauge->type = gw::SpriteType::Filled;
    gauge->fillDirection = gw::FillDirection::Radial360;
    gauge->setFillAmount(0.25f);

    const gw::gfx::Image img = frame();

    // The 16-pixel corner and border show 8 window pixels wide, however far the panel stretches.
    struct Probe {
        int x, y;
        gw::Color want;
        const char* what;
    };
    const Probe probes[] = {
        {73, 83, kR, "top-left corner"},     {100, 83, kB, "top edge past the corner"},
        {73, 95, kB, "left edge below the corner"}, {73, 130, kB, "left edge"},
        {86, 130, kG, "centre"},             {254, 130, kG, "centre near the right"},
        {267, 130, kB, "right edge"},        {170, 83, kB, "top edge"},
        {170, 177, kB, "bottom edge"},       {170, 164, kG, "centre near the bottom"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(img, p.x, p.y), p.want)) << p.what << " at " << p.x << "," << p.y << ": "
                                                      << str(at(img, p.x, p.y));

    // Tiles of 16 UI units: 8 window pixels, red then white, twenty across.
    int wrong = 0;
    for (int k = 0; k < 20; ++k) {
        wrong += isRed(at(img, 240 + 8 * k + 2, 280)) ? 0 : 1;
        wrong += near(at(img, 240 + 8 * k + 6, 280), kW) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);

    // The gauge's quarter runs clockwise from the top: the top-right quarter only.
    auto yellow = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 60; };
    auto inQuarter = [&](int x0, int y0) { return countPixels(img, x0 + 2, y0 + 2, x0 + 48, y0 + 48, yellow); };
    EXPECT_EQ(inQuarter(470, 80), 46 * 46);
    EXPECT_EQ(inQuarter(420, 80), 0);
    EXPECT_EQ(inQuarter(420, 130), 0);
    EXPECT_EQ(inQuarter(470, 130), 0);
}

}  // namespace
}  // namespace gwtest

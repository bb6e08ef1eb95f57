// The window host under a virtual X display: the showcase scene is drawn, captured as a PNG and
// checked for real content and a readable button label where the layout puts it.
#include "platform/render/Window.h"

#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace sky {
namespace {

const char* kChildEnv = "SKYLINE_WINDOW_TEST_OUT";

std::filesystem::path SelfExe() { return std::filesystem::read_symlink("/proc/self/exe"); }

TEST(WindowTest, DrawsShowcaseScene) {
    const char* out = std::getenv(kChildEnv);
    if (!out) GTEST_SKIP() << "runs inside ScreenshotUnderXvfb";
    Registry& registry = Registry::Get();
    RegisterPackagesModule(registry);
    WorldOptions options;
    options.headless = false;
    World world(options);
    InstallRenderAssetLoaders(world);
    ASSERT_NE(world.scenes().LoadSceneNow("RenderShowcase"), nullptr);
    WindowOptions window;
    window.width = 1280;
    window.height = 720;
    window.screenshotPath = out;
    window.screenshotAt = 0.5;
    EXPECT_EQ(RunWindowed(world, window), 0);
}

TEST(WindowTest, ScreenshotUnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("skyline-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto png = dir / "shot.png";
    // The display stack (D-Bus, the GL driver) keeps one-time allocations at exit that are not
    // ours; leak checking of the child would report them.
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + kChildEnv + "=" + png.string() + " xvfb-run -a -s '-screen 0 1280x720x24' " +
                      SelfExe().string() + " --gtest_filter=WindowTest.DrawsShowcaseScene > " + (dir / "child.log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "child.log").rdbuf();

    std::string error;
    auto image = Texture::LoadFile(png, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width(), 1280);
    ASSERT_EQ(image->height(), 720);
    const auto& px = image->pixels();
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 1280 + x) * 4]; };

    // Neither blank nor uniform: a lit scene has many distinct colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 7) {
            const uint8_t* p = at(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 60u);

    // The "PLAY" button: bottom centre, 420x120 reference units at 2/3 scale (x 500..780,
    // y 587..667 from the top). Its face is blue and its label white.
    int blue = 0, white = 0;
    for (int y = 592; y < 662; ++y)
        for (int x = 505; x < 775; ++x) {
            const uint8_t* p = at(x, y);
            if (p[2] > 180 && p[0] < 90) ++blue;
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
        }
    EXPECT_GT(blue, 5000);
    EXPECT_GT(white, 300);
    // Outside the button, below its face, there is no such blue.
    int blueOutside = 0;
    for (int y = 680; y < 715; ++y)
        for (int x = 505; x < 775; ++x)
            if (at(x, y)[2] > 180 && at(x, y)[0] < 90) ++blueOutside;
    EXPECT_LT(blueOutside, 200);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sky

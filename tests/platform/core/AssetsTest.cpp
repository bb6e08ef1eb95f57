/*
 * Exercises path resolution, caching and error reporting of the asset store against real files in
 * a temporary folder. The fixture writes a good and an empty text file and registers a loader that
 * counts its runs, which lets a test tell a cached answer from a fresh load. The last test builds
 * a second store over two roots to check which one wins.
 */
#include "platform/core/Assets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace sky {
namespace {

namespace fs = std::filesystem;

struct TextAsset {
    std::string text;
};

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("skyline-assets-" + std::to_string(getpid()));
        fs::create_directories(root / "clips");
        std::ofstream(root / "clips" / "a.txt") << "hello";
        std::ofstream(root / "clips" / "bad.txt") << "";
        assets.RegisterLoader<TextAsset>([this](const fs::path& f, std::string& error) -> std::shared_ptr<TextAsset> {
            ++loads;
            std::ifstream in(f);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.empty()) {
                // This text has to come back through Load's error argument; FailuresSayWhy looks
                // for it.
                error = "empty file";
                return nullptr;
            }
            return std::make_shared<TextAsset>(TextAsset{text});
        });
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    // Built before SetUp runs, when root is still empty, so the path is spelled out again and must
    // match the one in SetUp.
    Assets assets{fs::temp_directory_path() / ("skyline-assets-" + std::to_string(getpid()))};
    int loads = 0;
};

// Refused paths resolve to an empty path. That covers "clips/..", which names the root itself
// rather than something in it.
TEST_F(AssetsTest, ResolveStaysInsideTheContentRoot) {
    for (const char* bad : {"", "/etc/passwd", "../secret", "clips/../../x", "clips/.."})
        EXPECT_TRUE(assets.Resolve(bad).empty()) << bad;
    EXPECT_EQ(assets.Resolve("clips/./a.txt"), root / "clips" / "a.txt");
}

TEST_F(AssetsTest, LoadsOnceAndUnloadsWhatNothingHolds) {
    auto a = assets.Load<TextAsset>("clips/a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "hello");
    EXPECT_EQ(assets.Load<TextAsset>("clips/./a.txt"), a) << "one cache entry per file";
    EXPECT_EQ(loads, 1);
    // The handle a still holds the asset, so nothing is unloaded until it is reset.
    EXPECT_EQ(assets.UnloadUnused(), 0u);
    a.reset();
    EXPECT_EQ(assets.UnloadUnused(), 1u);
    EXPECT_EQ(assets.cachedCount(), 0u);
}

TEST_F(AssetsTest, FailuresSayWhy) {
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {{"../x.txt", "refused"}, {"clips/none.txt", "does not exist"}, {"clips/bad.txt", "empty file"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(assets.Load<TextAsset>(c.path, &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
    std::string error;
    // The file exists and is readable, so what fails is the lookup of a loader for int.
    EXPECT_EQ(assets.Load<int>("clips/a.txt", &error), nullptr);
    EXPECT_NE(error.find("no loader"), std::string::npos);
}

TEST_F(AssetsTest, GeneratedFilesAreFoundUnderTheirContentPathsAndTheSourceTreeWins) {
    // A sibling whose name begins with the whole of root's name, so comparing paths as plain text
    // would take it for part of root.
    const fs::path generated = root.string() + "-generated";
    fs::create_directories(generated / "clips");
    std::ofstream(generated / "clips" / "made.txt") << "synthesised";
    // Same content path as the fixture's file but different text, so the loaded text shows which
    // root was used.
    std::ofstream(generated / "clips" / "a.txt") << "stale build output";
    Assets layered(root, generated);
    layered.RegisterLoader<TextAsset>([](const fs::path& f, std::string&) {
        std::ifstream in(f);
        return std::make_shared<TextAsset>(TextAsset{std::string((std::istreambuf_iterator<char>(in)), {})});
    });
    auto made = layered.Load<TextAsset>("clips/made.txt");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text, "synthesised");
    EXPECT_EQ(layered.Load<TextAsset>("clips/a.txt")->text, "hello");
    EXPECT_EQ(layered.Resolve("clips/none.txt"), root / "clips" / "none.txt") << "errors name the content folder";
    // The file named here exists, yet the path climbs out of root to reach it and must be refused.
    EXPECT_TRUE(layered.Resolve("../" + generated.filename().string() + "/clips/made.txt").empty());
    EXPECT_EQ(layered.ContentPathOf(layered.Resolve("clips/made.txt")), "clips/made.txt") << "loaders name assets by content path";
    EXPECT_EQ(layered.ContentPathOf(root / "clips" / "a.txt"), "clips/a.txt");
    EXPECT_EQ(layered.ContentPathOf("/etc/passwd"), "");
    // TearDown removes only root, so this folder has to be deleted here.
    fs::remove_all(generated);
}

}  // namespace
}  // namespace sky

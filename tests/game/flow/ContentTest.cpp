// Every scene and template the game ships must pass validation.
#include "FlowFixture.h"

#include "platform/reflect/SceneLoader.h"

#include <filesystem>

namespace skyline::test {
namespace {

class ContentTest : public FlowTest {
protected:
    ContentTest() : FlowTest(SKYLINE_CONTENT_DIR) {}
};

TEST_F(ContentTest, EveryShippedSceneAndTemplateValidates) {
    namespace fs = std::filesystem;
    const fs::path root = SKYLINE_CONTENT_DIR;
    int checked = 0;
    // The folder decides which builder reads a file, since scenes and templates are built by
    // different calls.
    for (const char* folder : {"scenes", "templates"}) {
        // A missing folder is not a failure in itself; the count at the end catches a run that
        // found too little.
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::string name = fs::relative(entry.path(), root).generic_string();
            SCOPED_TRACE(name);
            // The catch sits inside the loop, so one bad file is reported under its own name and
            // the rest are still checked.
            try {
                auto doc = sky::ReadJsonFile(entry.path(), name);
                if (std::string(folder) == "scenes") sky::BuildScene(*world, doc, name);
                else sky::BuildTemplate(*world, doc, name);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            ++checked;
        }
    }
    // Files that failed are counted too, so this guards only against a wrong or empty content
    // path.
    EXPECT_GE(checked, 5);
}

TEST_F(ContentTest, TheFiveScenesOfTheFlowExist) {
    for (const char* scene : {"Splash", "MainMenu", "LevelSelection", "GamePlay", "Controller"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(SKYLINE_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json")))
            << scene;
}

}  // namespace
}  // namespace skyline::test

// The real skyline executable, as scripts drive it: requests on stdin, answers on stdout.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, not an error, so the searches
// of the log below then fail as ordinary expectations.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Executable, ControlModeKeepsStdoutForAnswersAndLogsOnStderr) {
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("skyline-exe-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it as stdin.
    std::ofstream(dir / "in.txt") << "{\"op\":\"load\",\"scene\":\"Broken\",\"mode\":\"additive\"}\n"
                                     "{\"op\":\"step\",\"frames\":3}\n"
                                     "{\"op\":\"logs\"}\n"
                                     "{\"op\":\"quit\"}\n"
                                     "{\"op\":\"step\",\"frames\":3}\n";
    // Only stdout reaches the pipe; stderr goes to its own file so that the two can be judged
    // apart.
    std::string command = std::string("'") + SKYLINE_EXE + "' --headless --control --seed 3 --scene Empty --content '" +
                          SKYLINE_TEST_DIR "/fixtures/content' --settings '" + (dir / "s.db").string() + "' < '" +
                          (dir / "in.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // Waits for the child to end, so the stderr file is complete when it is read next.
    int status = ::pclose(pipe);
    std::string err = ReadFile(dir / "err.txt");
    fs::remove_all(dir);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    std::vector<json> answers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Checks without throwing, so a stray line, even an empty one, fails with its text shown.
        // The parse below would throw instead.
        ASSERT_TRUE(json::accept(line)) << "not protocol on stdout: " << line;
        answers.push_back(json::parse(line));
    }
    // Five requests went in; load, step, logs and quit are answered. Stopping here also protects
    // the indexing below.
    ASSERT_EQ(answers.size(), 4u) << "nothing is answered after quit:\n" << out;
    // The fixture's component is not built into the game, so the load fails and says why.
    EXPECT_EQ(answers[0]["ok"], false);
    EXPECT_NE(answers[0]["error"].get<std::string>().find("DemoCounter"), std::string::npos) << answers[0].dump();
    // Three frames of 1/60 s make 0.05 s. The whole object is compared, so an extra key would fail
    // too.
    EXPECT_EQ(answers[1], (json{{"ok", true}, {"frame", 3}, {"time", 0.05}}));
    EXPECT_FALSE(answers[2]["lines"].empty());
    EXPECT_NE(err.find("DemoCounter"), std::string::npos) << "console lines are echoed on stderr:\n" << err;
}

}  // namespace

namespace {

// --control without --headless: the same requests drive the window, and a screenshot request
// is written before its answer comes back.
// A fresh install (no stored settings, no nav cache) on the player's own path into GamePlay
// loads the city's nav mesh that the build baked, rather than baking it on the first load.
TEST(Executable, AFreshInstallLoadsTheCityNavMeshTheBuildBaked) {
    fs::path dir = fs::temp_directory_path() / ("skyline-exe-nav-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id could hold settings or a nav cache,
    // and the run would no longer be a fresh install.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string command = std::string("'") + SKYLINE_EXE + "' --headless --autoplay --level 0 --seed 1 --settings '" +
                          (dir / "s.db").string() + "' > /dev/null 2> '" + (dir / "err.txt").string() + "'";
    std::system(command.c_str());
    const std::string err = ReadFile(dir / "err.txt");
    EXPECT_NE(err.find("navigation mesh for 'City-"), std::string::npos) << err.substr(0, 2000);
    EXPECT_NE(err.find("(0 built, "), std::string::npos);
    EXPECT_NE(err.find("from the shipped content)"), std::string::npos);
    // A missing cache directory and an empty one both pass. The existence check must come first,
    // because is_empty throws on a missing path.
    EXPECT_FALSE(fs::exists(dir / "navcache") && !fs::is_empty(dir / "navcache"));
    fs::remove_all(dir);
}

TEST(Executable, ControlDrivesTheWindowAndItsScreenshots) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = fs::temp_directory_path() / ("skyline-exe-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path png = dir / "shot.png";
    std::ofstream(dir / "in.txt") << "{\"op\":\"step\",\"frames\":3}\n"
                                     "{\"op\":\"screenshot\",\"path\":\"" + png.string() + "\"}\n"
                                     "{\"op\":\"tap\",\"x\":640,\"y\":360}\n"
                                     "{\"op\":\"quit\"}\n";
    // xvfb-run -a picks a free display number, and the virtual screen has the size expected of the
    // screenshot. Leak detection is off, so leaks reported at exit cannot change the exit status.
    std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '") + SKYLINE_EXE +
                          "' --control --seed 3 --scene RenderShowcase --settings '" + (dir / "s.db").string() + "' < '" +
                          (dir / "in.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<json> answers;
    bool shotBeforeAnswer = false;
    char buf[1 << 16];
    // Reads line by line, not all at once, so the disk can be inspected as each answer arrives.
    while (std::fgets(buf, sizeof buf, pipe)) {
        ASSERT_TRUE(json::accept(std::string(buf))) << "not protocol on stdout: " << buf;
        answers.push_back(json::parse(std::string(buf)));
        // The second answer belongs to the screenshot request. Looking after the program ends
        // would not show which came first, the file or the answer; the size limit rejects an empty
        // or barely started file.
        if (answers.size() == 2) shotBeforeAnswer = fs::exists(png) && fs::file_size(png) > 1000;
    }
    int status = ::pclose(pipe);
    std::string err = ReadFile(dir / "err.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    ASSERT_EQ(answers.size(), 4u) << err;
    // Frames advance by the fixed step, as headless.
    EXPECT_EQ(answers[0], (json{{"ok", true}, {"frame", 3}, {"time", 0.05}}));
    EXPECT_EQ(answers[1]["ok"], true) << answers[1].dump();
    EXPECT_TRUE(shotBeforeAnswer) << err;
    EXPECT_EQ(answers[2]["ok"], true) << answers[2].dump();
    EXPECT_TRUE(answers[2].contains("target"));
    // A PNG of the window's size.
    std::ifstream f(png, std::ios::binary);
    // Covers the 8-byte PNG signature, the IHDR length and type, then width at 16 and height at
    // 20. The zeros make a missing or short file fail the checks.
    unsigned char header[24] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[1], 'P');
    // PNG stores integers high byte first: 00 00 02 D0 gives 2 * 256 + 208 = 720. The bytes must
    // be unsigned, or D0 would be sign-extended and spoil the result.
    auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(be32(16), 1280);
    EXPECT_EQ(be32(20), 720);
    fs::remove_all(dir);
}

}  // namespace

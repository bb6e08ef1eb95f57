#include "platform/core/Settings.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sky {
namespace {

namespace fs = std::filesystem;

// A valid SQLite file that is not ours.
void MakeDatabase(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-settings-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = (dir / "nested" / "settings.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string file;
};

TEST_F(SettingsTest, TypedValuesByKey) {
    Settings s(file);
    EXPECT_TRUE(fs::exists(file)) << "parent folders are created";
    EXPECT_EQ(s.GetInt("Coins", 7), 7);
    s.SetInt("Coins", 100);
    s.SetFloat("Volume", 0.25);
    s.SetString("Name", "it's \"quoted\"; DROP TABLE settings");
    s.SetInt("Big", int64_t{1} << 40);
    EXPECT_EQ(s.GetInt("Coins"), 100);
    EXPECT_FLOAT_EQ(s.GetFloat("Volume"), 0.25f);
    EXPECT_FLOAT_EQ(s.GetFloat("Coins"), 100.0f) << "an integer reads as a float";
    EXPECT_EQ(s.GetInt("Volume", -1), -1) << "a float does not read as an integer";
    EXPECT_EQ(s.GetString("Name"), "it's \"quoted\"; DROP TABLE settings");
    EXPECT_EQ(s.GetInt64("Big"), int64_t{1} << 40);
    EXPECT_EQ(s.GetInt("Big"), INT_MAX) << "clamped, not wrapped";
    EXPECT_EQ(s.All().size(), 4u);
    s.SetInt("Coins", 5);
    EXPECT_EQ(s.GetInt("Coins"), 5);
    s.DeleteKey("Coins");
    EXPECT_FALSE(s.HasKey("Coins"));
    s.DeleteAll();
    EXPECT_TRUE(s.All().empty());
}

TEST_F(SettingsTest, SecondProcessSeesWritesAtOnce) {
    Settings parent(file);
    parent.SetInt("Activity", 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Settings s(file);
        int ok = s.GetInt("Activity") == 1;
        s.SetInt("Activity", 2);
        s.SetString("From", "child");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child read the parent's write";
    EXPECT_EQ(parent.GetInt("Activity"), 2) << "an open Settings reads the file on every call";
    EXPECT_EQ(parent.GetString("From"), "child");
}

TEST_F(SettingsTest, KilledProcessLosesNoReturnedWrite) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        Settings s(file);
        for (int i = 1; i <= 20; ++i) {
            s.SetInt("Coins", i);
            char c = 1;
            if (write(pipeFds[1], &c, 1) != 1) _exit(2);
        }
        pause();  // killed here
        _exit(0);
    }
    close(pipeFds[1]);
    char c;
    int acknowledged = 0;
    while (acknowledged < 20 && read(pipeFds[0], &c, 1) == 1) ++acknowledged;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    Settings after(file);
    EXPECT_EQ(after.GetInt("Coins"), acknowledged);
    EXPECT_FALSE(after.movedAside());
}

TEST_F(SettingsTest, CorruptOrForeignFileIsMovedAsideAndReported) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    Case cases[] = {
        {"garbage", [](const std::string& f) { std::ofstream(f) << "this is not a database at all, just text"; }},
        {"another application's database", [](const std::string& f) { MakeDatabase(f, "CREATE TABLE other(x)"); }},
        {"a settings table of another shape", [](const std::string& f) { MakeDatabase(f, "CREATE TABLE settings(a, b, c)"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(fs::path(file).parent_path());
        c.make(file);
        std::ifstream in(file, std::ios::binary);
        std::string original((std::istreambuf_iterator<char>(in)), {});
        World world;
        Settings s(file);
        ASSERT_TRUE(s.movedAside()) << c.what;
        EXPECT_NE(s.movedAside()->find(file + ".corrupt-"), std::string::npos);
        std::ifstream aside(*s.movedAside(), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), {}), original) << "kept byte for byte: " << c.what;
        EXPECT_TRUE(world.console().Contains("not a readable settings database")) << c.what;
        s.SetInt("Coins", 3);
        EXPECT_EQ(Settings(file).GetInt("Coins"), 3) << "the replacement works: " << c.what;
    }
}

TEST_F(SettingsTest, LockedFileIsNotMistakenForCorrupt) {
    { Settings(file).SetInt("Coins", 9); }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process opening while the file is locked past the busy timeout.
        World world;
        Settings s(file);
        _exit(s.movedAside() ? 1 : world.console().Contains("locked") ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Settings(file).GetInt("Coins"), 9) << "the file was left alone";
}

TEST(SettingsPath, EnvironmentChoosesTheFile) {
    struct Case {
        const char* settings;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/tmp/x.db", "/xdg", "/home/u", "/tmp/x.db"},
        {nullptr, "/xdg", "/home/u", "/xdg/skyline/settings.db"},
        {nullptr, "relative", "/home/u", "/home/u/.local/share/skyline/settings.db"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/skyline/settings.db"},
    };
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    std::string saved[3];
    const char* names[] = {"SKYLINE_SETTINGS", "XDG_DATA_HOME", "HOME"};
    bool had[3];
    for (int i = 0; i < 3; ++i)
        if ((had[i] = std::getenv(names[i]) != nullptr)) saved[i] = std::getenv(names[i]);
    for (const Case& c : cases) {
        set("SKYLINE_SETTINGS", c.settings);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(Settings::DefaultPath(), c.expected);
    }
    for (int i = 0; i < 3; ++i) set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

}  // namespace
}  // namespace sky

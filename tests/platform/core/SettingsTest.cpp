/*
 * Checks the settings store, which keeps typed values by key in an SQLite file. The tests cover
 * reading and writing, sharing a file between processes, and what happens when the file is
 * corrupt, locked or not writable. Writes are queued and can be read back before they are on the
 * disk; Flush waits for them, and Commit reports whether its own group landed, both returning an
 * empty string on success. Most tests use a fixture with a private folder, and several fork a
 * child that reports its result through its exit status.
 */
#include "platform/core/Settings.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace sky {
namespace {

namespace fs = std::filesystem;

// A valid SQLite file that is not ours.
void MakeDatabase(const std::string& file, const char* sql) {
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs a function returning void.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("skyline-settings-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The nested folder is deliberately not created here, so opening the settings has to make
        // it.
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
    // 2^40 does not fit a 32-bit int, so GetInt64 returns it whole while GetInt has to limit it.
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
    { Settings(file).SetInt("Activity", 1); }
    // The child blocks on this pipe until the parent has its own Settings open, which makes the
    // child's writes arrive behind an already open reader.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Forked before any writer thread exists in this process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        if (read(go[0], &c, 1) != 1) _exit(3);
        Settings s(file);
        int ok = s.GetInt("Activity") == 1;
        s.SetInt("Activity", 2);
        s.SetString("From", "child");
        // _exit runs no destructors, so the queued writes must be flushed before the child leaves.
        ok = ok && s.Flush().empty();
        _exit(ok ? 0 : 1);
    }
    Settings parent(file);
    EXPECT_EQ(parent.GetInt("Activity"), 1);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child read the parent's write";
    EXPECT_EQ(parent.GetInt("Activity"), 2) << "an open Settings reads the file on every call";
    EXPECT_EQ(parent.GetString("From"), "child");
}

TEST_F(SettingsTest, CorruptOrForeignFileIsMovedAsideAndReported) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // The last two cases are valid SQLite files, so being able to open the database is not enough;
    // its tables have to be checked too.
    Case cases[] = {
        {"garbage", [](const std::string& f) { std::ofstream(f) << "this is not a database at all, just text"; }},
        {"another application's database", [](const std::string& f) { MakeDatabase(f, "CREATE TABLE other(x)"); }},
        {"a settings table of another shape", [](const std::string& f) { MakeDatabase(f, "CREATE TABLE settings(a, b, c)"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(fs::path(file).parent_path());
        c.make(file);
        // The bytes are read before Settings touches the path, to compare with the file that was
        // moved aside.
        std::ifstream in(file, std::ios::binary);
        std::string original((std::istreambuf_iterator<char>(in)), {});
        // The world comes before the settings so that its console is there to receive the report
        // made while opening.
        World world;
        Settings s(file);
        ASSERT_TRUE(s.movedAside()) << c.what;
        EXPECT_NE(s.movedAside()->find(file + ".corrupt-"), std::string::npos);
        std::ifstream aside(*s.movedAside(), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), {}), original) << "kept byte for byte: " << c.what;
        EXPECT_TRUE(world.console().Contains("not a readable settings database")) << c.what;
        s.SetInt("Coins", 3);
        // The write has to reach the disk before a second Settings opens the same file.
        EXPECT_EQ(s.Flush(), "");
        EXPECT_EQ(Settings(file).GetInt("Coins"), 3) << "the replacement works: " << c.what;
    }
}

TEST_F(SettingsTest, LockedFileIsNotMistakenForCorrupt) {
    { Settings(file).SetInt("Coins", 9); }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // The lock lasts until the COMMIT below, so the child's whole run happens while the file is
    // held.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The child leaves holder alone, because an SQLite connection must not be used across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process opening while the file is locked: it still reads the progress.
        World world;
        Settings s(file);
        // Exit status 1 means the file was moved aside, and 2 that the stored coins could not be
        // read.
        _exit(s.movedAside() ? 1 : s.GetInt("Coins") == 9 ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Settings(file).GetInt("Coins"), 9) << "the file was left alone";
}

TEST_F(SettingsTest, ALockHeldByAnotherProcessDelaysWritesWithoutStallingOrLosingThem) {
    { Settings(file).SetInt("Coins", 1); }
    Settings s(file);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but still lets others read, so only the saving
    // of s is held up.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    // 49 single writes and one group share the time limit below, so even a short wait on each
    // write would show.
    for (int i = 2; i <= 50; ++i) s.SetInt("Coins", i);
    s.SetMany({{"Activity", int64_t{4}}, {"UnlockedLevels", int64_t{4}}});
    // Far below the 2 s busy timeout that every write used to wait out before being dropped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(s.GetInt("Coins"), 50) << "queued writes are read back at once";
    EXPECT_NE(s.Flush(std::chrono::milliseconds(100)), "") << "not on the disk while locked";
    // Unlike the queued writes above, a commit that times out is withdrawn. HasKey is checked now,
    // and again after the lock is gone, so that it cannot land late.
    EXPECT_NE(s.Commit({{"Audio", int64_t{1}}}, std::chrono::milliseconds(100)), "") << "a commit that cannot land says so";
    EXPECT_FALSE(s.HasKey("Audio")) << "and leaves nothing behind";
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(s.Flush(), "");
    EXPECT_EQ(s.saveProblem(), "") << "a passing lock is not a save problem";
    Settings after(file);
    EXPECT_EQ(after.GetInt("Coins"), 50) << "retried after the lock, nothing dropped";
    EXPECT_EQ(after.GetInt("Activity"), 4);
    EXPECT_FALSE(after.HasKey("Audio"));
}

TEST_F(SettingsTest, AValueOfTheWrongKindReadsAsTheDefaultWithOneWarning) {
    World world;
    world.console().SetEcho(false);
    // SQLite keeps ":memory:" in memory, so this test leaves no file.
    Settings s(":memory:");
    s.SetFloat("Coins", 1e39);
    s.SetString("Activity", "three");
    // The largest float is about 3.4e38, so 1e300 fits the stored double but not the type GetFloat
    // returns.
    s.SetFloat("Volume", 1e300);
    EXPECT_EQ(s.GetInt("Coins", 4), 4);
    // The repeated read is on purpose: the count below must still be one warning for this key.
    EXPECT_EQ(s.GetInt("Coins", 4), 4);
    EXPECT_EQ(s.GetInt64("Activity", 2), 2);
    EXPECT_EQ(s.GetFloat("Volume", 0.5f), 0.5f) << "never an out-of-range cast to float";
    size_t warnings = 0;
    for (const auto& line : world.console().Lines())
        if (line.level == LogLevel::Warning && line.text.find("'Coins'") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(world.console().Contains("'Volume'"));
}

// Everything about a path that a settings open must leave alone: kind, mode and contents of
// every entry in its folder.
std::string Snapshot(const fs::path& folder) {
    std::string out;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        struct stat st {};
        // lstat describes a symbolic link itself and not the file it points to.
        lstat(e.path().c_str(), &st);
        out += e.path().filename().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
        // Only regular files are opened, since opening a fifo for reading would block until a
        // writer appears.
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(e.path(), std::ios::binary);
            // The hash shows a change of contents that leaves the size as it was.
            out += " " + std::to_string(std::hash<std::string>()(std::string((std::istreambuf_iterator<char>(in)), {})));
        }
        out += "\n";
    }
    return out;
}

// Runs `body` as an unprivileged user (root reads and writes whatever the modes say); the
// child's failures fail the test.
void AsUnprivileged(const std::function<void()>& body) {
    // Without root the permission bits already apply, so the body runs in this process and its
    // failures count directly.
    if (getuid() != 0) return body();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must be dropped first, because after setuid the process no longer has the
        // right to change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        body();
        // _exit does not flush stdio, so the child's failure messages would be lost without this.
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (its output is above)";
}

TEST_F(SettingsTest, APathThatCannotBeUsedIsLeftAsItIsAndSaidSo) {
    struct Case {
        const char* what;
        // Makes the path (under a folder everyone may enter); returns the settings path.
        std::function<std::string(const fs::path& folder)> make;
        const char* reason;      // part of saveProblem()
        int storedCoins;         // what the run starts from: the file's value when readable
    };
    // The temporary Settings is destroyed before the lambda returns, and the cases count on the
    // value being in the file before they change its permissions.
    auto stored = [](const fs::path& f, int coins) {
        { Settings(f.string()).SetInt("Coins", coins); }
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "Documents"); return (d / "Documents").string(); },
         "is a folder", 0},
        {"a fifo", [](const fs::path& d) { mkfifo((d / "pipe").c_str(), 0666); return (d / "pipe").string(); },
         "not a regular file", 0},
        {"an unreadable file",
         [&](const fs::path& d) {
             stored(d / "s.db", 7);
             // The file does hold 7, but it cannot be read, so this case expects a start from 0.
             fs::permissions(d / "s.db", fs::perms::none);
             return (d / "s.db").string();
         },
         "cannot read", 0},
        {"a read-only file",
         [&](const fs::path& d) {
             stored(d / "s.db", 7);
             fs::permissions(d / "s.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return (d / "s.db").string();
         },
         "cannot write", 7},
        {"a file in a read-only folder",
         [&](const fs::path& d) {
             fs::create_directory(d / "ro");
             stored(d / "ro" / "s.db", 7);
             // The file itself is writable here, so only the folder stands in the way; SQLite
             // needs to create its journal files beside the database.
             fs::permissions(d / "ro" / "s.db", fs::perms::all);
             // The execute bits let the file be reached by path, while the missing write bits
             // prevent new entries in the folder.
             fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                           fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
             return (d / "ro" / "s.db").string();
         },
         "cannot write in the folder", 7},
        {"a folder that cannot be created",
         [](const fs::path& d) {
             fs::create_directory(d / "locked");
             fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
             // The folder "new" does not exist and cannot be made inside "locked", so opening
             // fails before there is a file.
             return (d / "locked" / "new" / "s.db").string();
         },
         "cannot create the folder", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The permissions are set explicitly because the umask limits what create_directories
        // grants, and the body may run as another user than the folder's owner.
        fs::permissions(dir, fs::perms::all);
        std::string path = c.make(dir);
        fs::path folder = fs::path(path).parent_path();
        // In the last case the parent folder does not exist, so the snapshot covers "locked", the
        // nearest one that does.
        if (!fs::exists(folder)) folder = folder.parent_path();
        const std::string before = Snapshot(folder);
        AsUnprivileged([&] {
            World world;
            world.console().SetEcho(false);
            Settings s(path);
            EXPECT_FALSE(s.movedAside());
            EXPECT_NE(s.saveProblem().find(c.reason), std::string::npos) << s.saveProblem();
            // The message must name the real obstacle; a report of a missing file would mislead
            // the player.
            EXPECT_EQ(s.saveProblem().find("No such file"), std::string::npos) << s.saveProblem();
            EXPECT_TRUE(world.console().Contains("progress will not be saved"));
            EXPECT_EQ(s.GetInt("Coins"), c.storedCoins) << "the player's progress is still shown";
            s.SetInt("Coins", 40);
            EXPECT_EQ(s.GetInt("Coins"), 40) << "the game runs on in memory";
            // SetInt keeps its value in memory even when it cannot be saved, but a failed Commit
            // must not apply its own: the 41 is dropped and 40 stays.
            EXPECT_NE(s.Commit({{"Coins", int64_t{41}}}), "") << "a write that cannot be saved is an error";
            EXPECT_EQ(s.GetInt("Coins"), 40);
        });
        EXPECT_EQ(Snapshot(folder), before) << "the path and its folder are exactly as they were";
        // Without write permission on the folder, the next remove_all could not delete its entries
        // when the test runs as an ordinary user.
        fs::permissions(folder, fs::perms::all);
    }
}

TEST(SettingsPath, EnvironmentChoosesTheFile) {
    struct Case {
        const char* settings;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // SKYLINE_SETTINGS wins over both others, then comes an absolute XDG_DATA_HOME. A relative one
    // is skipped in favour of HOME, as if it were unset.
    const Case cases[] = {
        {"/tmp/x.db", "/xdg", "/home/u", "/tmp/x.db"},
        {nullptr, "/xdg", "/home/u", "/xdg/skyline/settings.db"},
        {nullptr, "relative", "/home/u", "/home/u/.local/share/skyline/settings.db"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/skyline/settings.db"},
    };
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    // The values are copied because setenv may invalidate the pointers getenv returned, and had
    // tells an unset variable from an empty one.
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
    // The environment belongs to the whole process, so it is put back for the tests that run
    // later.
    for (int i = 0; i < 3; ++i) set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

}  // namespace
}  // namespace sky

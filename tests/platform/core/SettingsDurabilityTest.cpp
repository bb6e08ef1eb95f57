// kill -9 at random moments while a child process writes progress the way the game does
// (single keys every frame, several keys as one SetMany, console-style Commit), then checks that
// every write the child saw acknowledged survived, that no SetMany landed by halves, and that
// the file opens as it is. 200 kills by default; SKYLINE_DURABILITY_KILLS asks for more.
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace sky {
namespace {

namespace fs = std::filesystem;

int KillCount() {
    const char* v = std::getenv("SKYLINE_DURABILITY_KILLS");
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 200;
}

// What a child reports on its pipe: a write it knows is on the disk.
struct Ack {
    char kind;  // 'p' progress counter, 'm' multi-key group, 'c' committed group
    int64_t value;
};

// The writing child: continues from what the file holds, so values only grow across kills.
[[noreturn]] void Writer(const std::string& file, int fd) {
    Settings s(file);
    int64_t progress = s.GetInt64("Progress");
    int64_t group = s.GetInt64("GroupA");
    int64_t committed = s.GetInt64("CommitA");
    std::deque<std::pair<uint64_t, Ack>> waiting;  // seq -> what it acknowledges once on the disk
    Ack ready{'r', 0};
    if (write(fd, &ready, sizeof ready) != sizeof ready) _exit(2);
    for (int frame = 0;; ++frame) {
        s.SetInt("Progress", ++progress);
        waiting.emplace_back(s.queuedWrites(), Ack{'p', progress});
        ++group;
        s.SetMany({{"GroupA", group}, {"GroupB", group}, {"GroupC", group}});
        waiting.emplace_back(s.queuedWrites(), Ack{'m', group});
        if (frame % 7 == 3) {
            ++committed;
            if (s.Commit({{"CommitA", committed}, {"CommitB", committed}}).empty()) {
                Ack a{'c', committed};
                if (write(fd, &a, sizeof a) != sizeof a) _exit(2);
            }
        }
        uint64_t done = s.committedWrites();
        while (!waiting.empty() && waiting.front().first <= done) {
            if (write(fd, &waiting.front().second, sizeof(Ack)) != sizeof(Ack)) _exit(2);
            waiting.pop_front();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));  // a short frame
    }
}

TEST(SettingsDurability, KillNineLosesNoAcknowledgedWriteAndSplitsNoGroup) {
    const fs::path dir = fs::temp_directory_path() / ("skyline-durability-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "settings.db").string();
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> lifetimeUs(500, 30000);
    const int kills = KillCount();
    int64_t acked[3] = {0, 0, 0};
    int withAcks = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Writer(file, fds[1]);
        }
        close(fds[1]);
        Ack a{};
        // Mostly while it writes (a slow start, under a sanitizer, must not eat the test), now
        // and then while it is still opening the file.
        if (rng() % 8 != 0 && read(fds[0], &a, sizeof a) != sizeof a) ADD_FAILURE() << "kill " << k << ": no ready";
        std::this_thread::sleep_for(std::chrono::microseconds(lifetimeUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << k << ": the child ended on its own, status " << status;
        bool any = false;
        while (read(fds[0], &a, sizeof a) == sizeof a) {
            if (a.kind == 'r') continue;
            int slot = a.kind == 'p' ? 0 : a.kind == 'm' ? 1 : 2;
            acked[slot] = std::max(acked[slot], a.value);
            any = true;
        }
        close(fds[0]);
        withAcks += any;

        Settings after(file);
        ASSERT_FALSE(after.movedAside()) << "kill " << k << ": the file no longer opened";
        ASSERT_EQ(after.saveProblem(), "") << "kill " << k;
        ASSERT_GE(after.GetInt64("Progress"), acked[0]) << "kill " << k << ": an acknowledged write was lost";
        ASSERT_GE(after.GetInt64("GroupA"), acked[1]) << "kill " << k;
        ASSERT_GE(after.GetInt64("CommitA"), acked[2]) << "kill " << k;
        const int64_t g = after.GetInt64("GroupA");
        ASSERT_EQ(after.GetInt64("GroupB"), g) << "kill " << k << ": a SetMany landed by halves";
        ASSERT_EQ(after.GetInt64("GroupC"), g) << "kill " << k;
        ASSERT_EQ(after.GetInt64("CommitB"), after.GetInt64("CommitA")) << "kill " << k;
    }
    // The kills must have met writes in flight, or the test proves nothing.
    EXPECT_GT(withAcks, kills / 4);
    EXPECT_GT(acked[0], 0);
    std::printf("[ durability ] %d kills, %d with acknowledged writes; progress reached %lld, groups %lld, commits %lld\n",
                kills, withAcks, static_cast<long long>(acked[0]), static_cast<long long>(acked[1]),
                static_cast<long long>(acked[2]));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sky

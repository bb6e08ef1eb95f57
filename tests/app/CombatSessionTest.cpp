// A fight in the "Yard" scene played through the control console the way a player plays it:
// the stick, the punch, shoot and dodge keys, nothing else. Two gunmen stand at the scene root
// (one in the open, one behind a wall) and three punching enemies wait in the mission; the
// mission's enemy counter completes the level when all five are down. The player reads the
// world only through read requests ("enemies", "get") and decides every tenth of a second.
#include "app/App.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

namespace sky::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Lines handed from one thread to the other.
class LinePipe {
public:
    void Push(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
        m_ready.notify_one();
    }
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }
    bool Pop(std::string& line) {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_lines.empty() || m_closed; });
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::string> m_lines;
    bool m_closed = false;
};

class PipeReader : public std::streambuf {
public:
    explicit PipeReader(LinePipe& pipe) : m_pipe(pipe) {}

protected:
    int_type underflow() override {
        if (!m_pipe.Pop(m_line)) return traits_type::eof();
        m_line += '\n';
        setg(m_line.data(), m_line.data(), m_line.data() + m_line.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    LinePipe& m_pipe;
    std::string m_line;
};

class PipeWriter : public std::streambuf {
public:
    explicit PipeWriter(LinePipe& pipe) : m_pipe(pipe) {}

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return 0;
        if (c == '\n') {
            m_pipe.Push(std::move(m_line));
            m_line.clear();
        } else {
            m_line += static_cast<char>(c);
        }
        return c;
    }

private:
    LinePipe& m_pipe;
    std::string m_line;
};

// The game on its own thread, answering one request at a time.
class Session {
public:
    explicit Session(std::vector<std::string> args) : m_reader(m_requests), m_writer(m_answers) {
        m_thread = std::thread([this, args] {
            std::istream in(&m_reader);
            std::ostream out(&m_writer);
            m_code = app::RunSkyline(args, in, out, m_err);
            m_answers.Close();
        });
    }
    ~Session() {
        m_requests.Close();
        m_thread.join();
    }
    json Ask(const json& request) {
        m_requests.Push(request.dump());
        std::string line;
        if (!m_answers.Pop(line)) return json{{"ok", false}, {"error", "session ended"}};
        return json::parse(line);
    }
    json Get(const std::string& path, const std::string& component, const std::string& field) {
        return Ask({{"op", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    void Key(const char* key, const char* action) { Ask({{"op", "key"}, {"key", key}, {"action", action}}); }
    void Stick(float x, float z) {
        Ask({{"op", "axis"}, {"name", "Horizontal"}, {"value", x}});
        Ask({{"op", "axis"}, {"name", "Vertical"}, {"value", z}});
    }
    void Frames(int n) { Ask({{"op", "step"}, {"frames", n}}); }
    int code() const { return m_code; }

private:
    LinePipe m_requests, m_answers;
    PipeReader m_reader;
    PipeWriter m_writer;
    std::ostringstream m_err;
    std::thread m_thread;
    int m_code = -1;
};

struct Enemy {
    std::string path, kind;
    float x = 0, z = 0, health = 0;
    bool detected = false, seeking = false;
};

struct World {
    std::map<std::string, Enemy> enemies;
    float px = 0, pz = 0;
};

World Look(Session& s) {
    const json a = s.Ask({{"op", "enemies"}});
    World w;
    if (a.contains("player")) {
        w.px = a["player"][0];
        w.pz = a["player"][2];
    }
    for (const json& e : a["enemies"]) {
        if (e["dead"].get<bool>()) continue;
        Enemy enemy;
        enemy.path = e["path"];
        enemy.kind = e["kind"];
        enemy.x = e["position"][0];
        enemy.z = e["position"][2];
        enemy.health = e["health"];
        enemy.detected = e.value("detected", false);
        enemy.seeking = e.value("seeking", false);
        w.enemies[enemy.path] = enemy;
    }
    return w;
}

float Distance(const World& w, const Enemy& e) { return std::hypot(e.x - w.px, e.z - w.pz); }

TEST(CombatSessionTest, AYardFightPlayedWithStickPunchShootAndDodge) {
    const fs::path settings = fs::temp_directory_path() / ("skyline-yard-" + std::to_string(::getpid()) + ".db");
    fs::remove(settings);
    Session s({"--headless", "--control", "--scene", "Yard", "--seed", "3", "--settings", settings.string()});

    // The loader adds the hero rig; the mission starts and places the hero at the yard's gate.
    s.Ask({{"op", "run"}, {"seconds", 1.5}});
    ASSERT_EQ(s.Get("PlayerManager", "PlayerManager", "CurrentPlayer"), "Hero");
    const std::string watcher = "Watcher/Enemy", hidden = "Hidden/Enemy";

    // Walk up the yard until the gunman in the open spots the hero; the one behind the wall
    // does not.
    s.Stick(0, 1);
    World w;
    for (int tick = 0; tick < 60; ++tick) {
        s.Frames(6);
        w = Look(s);
        if (w.enemies[watcher].detected) break;
    }
    s.Stick(0, 0);
    ASSERT_TRUE(w.enemies[watcher].detected) << "the gunman in the open sees the hero";
    EXPECT_FALSE(w.enemies[hidden].detected) << "the wall hides the hero from the other gunman";
    EXPECT_GT(w.pz, 8) << "the hero walked up the yard";

    // It runs the hero down and shoots.
    float health = s.Get("Hero", "PlayerHealthManager", "currentPlayerHealth");
    for (int tick = 0; tick < 50 && health >= 100; ++tick) {
        s.Frames(6);
        health = s.Get("Hero", "PlayerHealthManager", "currentPlayerHealth");
    }
    EXPECT_LT(health, 100) << "the gunman's bullets reach the hero";

    // The fight: the nearest enemy first. Gunmen in the open and the first puncher get the
    // gun, the others the fists; the hero dodges now and then while it trades blows.
    const std::map<std::string, bool> byGun = {{watcher, true},
                                               {hidden, false},
                                               {"Missions/Brawl/Puncher", true},
                                               {"Missions/Brawl/Puncher (1)", false},
                                               {"Missions/Brawl/Puncher (2)", false}};
    std::map<std::string, std::string> killedBy;
    std::map<std::string, int> countAtDeath;
    std::map<std::string, bool> heardGunfire;
    std::vector<float> heroHits;  // each loss of health
    float lastHealth = health;
    int sincePunch = 100, sinceDodge = 100;
    std::map<std::string, std::string> lastUsed;  // the weapon last turned on each enemy
    World before = Look(s);
    for (int tick = 0; tick < 900; ++tick) {
        w = Look(s);
        for (const auto& [path, enemy] : before.enemies)
            if (!w.enemies.count(path)) {
                killedBy[path] = lastUsed[path];
                countAtDeath[path] = s.Get("Missions/Brawl/EnemyCounter", "EnemyManager", "Counter");
            }
        for (const auto& [path, enemy] : w.enemies) heardGunfire[path] = heardGunfire[path] || enemy.seeking;
        before = w;
        const float now = s.Get("Hero", "PlayerHealthManager", "currentPlayerHealth");
        if (now < lastHealth) heroHits.push_back(lastHealth - now);
        lastHealth = now;
        ASSERT_GT(now, 0) << "the hero died at tick " << tick;
        if (w.enemies.empty()) break;

        const Enemy* target = nullptr;
        for (const auto& [path, enemy] : w.enemies)
            if (!target || Distance(w, enemy) < Distance(w, *target)) target = &enemy;
        const float d = Distance(w, *target);
        // YARD_TRACE=1 prints the fight as the player sees it, for when this test fails.
        if (std::getenv("YARD_TRACE"))
            std::fprintf(stderr, "tick %d hp %.0f at (%.1f,%.1f) target %s (%.1f,%.1f) d %.1f hp %.0f left %zu\n", tick, now, w.px,
                         w.pz, target->path.c_str(), target->x, target->z, d, target->health, w.enemies.size());
        const bool gun = byGun.count(target->path) ? byGun.at(target->path) : false;
        const float yaw = s.Get("HeroCamera", "OrbitCameraRig", "yaw").get<float>() * 3.14159265f / 180;
        // The stick is camera-relative: turn the world direction into the camera's frame.
        auto stickTowards = [&](float dx, float dz) {
            const float len = std::hypot(dx, dz);
            const float wx = dx / len, wz = dz / len;
            s.Stick(wx * std::cos(yaw) - wz * std::sin(yaw), wx * std::sin(yaw) + wz * std::cos(yaw));
        };
        ++sincePunch;
        ++sinceDodge;
        if (gun && d < 13) {
            s.Stick(0, 0);
            lastUsed[target->path] = "gun";
            // A punch press turns the hero to the nearest enemy; then the trigger.
            if (sincePunch >= 6) {
                s.Key("Mouse0", "tap");
                sincePunch = 0;
            }
            s.Key("LeftControl", "down");
            s.Frames(6);
            s.Key("LeftControl", "up");
        } else if (!gun && d <= 1.05f) {
            s.Stick(0, 0);
            lastUsed[target->path] = "fists";
            if (now < 70 && sinceDodge >= 25) {
                s.Key("Y", "tap");
                sinceDodge = 0;
            } else if (sincePunch >= 6) {
                s.Key(tick % 2 ? "Mouse0" : "Mouse1", "tap");
                sincePunch = 0;
            }
            s.Frames(6);
        } else {
            stickTowards(target->x - w.px, target->z - w.pz);
            s.Frames(6);
        }
    }
    s.Stick(0, 0);

    EXPECT_TRUE(w.enemies.empty()) << "enemies left: " << w.enemies.size();
    EXPECT_TRUE(heardGunfire[hidden]) << "the gunman behind the wall heard the hero's gun";
    ASSERT_EQ(killedBy.size(), 5u);
    for (const auto& [path, weapon] : killedBy) EXPECT_EQ(weapon, byGun.at(path) ? "gun" : "fists") << path;
    // One count per death, in the order they fell.
    std::vector<int> counts;
    for (const auto& [path, count] : countAtDeath) counts.push_back(count);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.Get("Missions/Brawl/EnemyCounter", "EnemyManager", "Counter"), 5);
    // Punching enemies land punch after punch (7 each, the template's AttackDamage).
    EXPECT_GE(std::count(heroHits.begin(), heroHits.end(), 7.0f), 2);
    // The counter completed the level, which unlocked the next one.
    const json stored = s.Ask({{"op", "settings"}});
    EXPECT_EQ(stored["values"].value("UnlockedLevels", 0), 1) << stored.dump();
    s.Ask({{"op", "quit"}});
    fs::remove(settings);
}

}  // namespace
}  // namespace sky::test

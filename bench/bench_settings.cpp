// Main-thread cost of stored-settings writes: what a frame pays for GameData's SetInt and for a
// group of keys, on a real file (the writer thread syncs to the disk meanwhile), and with the
// file held locked by another process. The target is at most 50 us per write.
#include "platform/core/Settings.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace sky;
namespace fs = std::filesystem;

fs::path BenchFile(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("skyline-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

void BM_SettingsSetInt(benchmark::State& state) {
    Settings s(BenchFile("setint.db").string());
    int64_t i = 0;
    for (auto _ : state) s.SetInt("Coins", ++i);
    // After the timed loop: the writer catches up off the clock.
    s.Flush(std::chrono::seconds(30));
}
BENCHMARK(BM_SettingsSetInt)->Unit(benchmark::kMicrosecond);

void BM_SettingsSetManyLevelEnd(benchmark::State& state) {
    Settings s(BenchFile("setmany.db").string());
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        s.SetMany({{"Coins", i}, {"UnlockedLevels", i % 10}, {"Activity", i % 10}});
    }
    // After the timed loop: the writer catches up off the clock.
    s.Flush(std::chrono::seconds(30));
}
BENCHMARK(BM_SettingsSetManyLevelEnd)->Unit(benchmark::kMicrosecond);

// Another process holds a write transaction for the whole run: writes queue up behind it.
void BM_SettingsSetIntWhileLocked(benchmark::State& state) {
    const std::string file = BenchFile("locked.db").string();
    Settings s(file);
    s.SetInt("Coins", 0);
    s.Flush();
    sqlite3* holder = nullptr;
    sqlite3_open(file.c_str(), &holder);
    sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int64_t i = 0;
    for (auto _ : state) s.SetInt("Coins", ++i);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    s.Flush(std::chrono::seconds(30));
}
BENCHMARK(BM_SettingsSetIntWhileLocked)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_SettingsGetInt(benchmark::State& state) {
    Settings s(BenchFile("getint.db").string());
    s.SetInt("Coins", 5);
    s.Flush();
    for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("Coins"));
}
BENCHMARK(BM_SettingsGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Shared helpers that give each SDK test its own files and its own world with predictable
 * services. A test normally makes a TempDir first and passes one of its paths to ServicesWorld, so
 * the world is closed before the folder is deleted.
 */
#pragma once
#include "platform/core/World.h"
#include "platform/sdk/Services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace sky::sdk::test {

// A fresh folder for one test's files, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    // The process id keeps test processes running side by side apart; clearing first removes
    // anything an earlier process with the same id left behind.
    explicit TempDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("sky-sdk-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& n) const { return (path / n).string(); }
    // The stream is a temporary, so the file is closed and complete when this returns. Old content
    // is replaced.
    void Write(const std::string& n, const std::string& text) const { std::ofstream(path / n) << text; }
};

// A World on `settingsPath` whose services answer inline on a fixed clock.
struct ServicesWorld {
    std::unique_ptr<World> world;
    // Borrowed from the world, so it must not be used after the world is gone.
    Services* services = nullptr;
    std::shared_ptr<ManualUtcClock> clock = std::make_shared<ManualUtcClock>();
    explicit ServicesWorld(const std::string& settingsPath = ":memory:") {
        WorldOptions o;
        o.settingsPath = settingsPath;
        world = std::make_unique<World>(o);
        services = &Services::Of(*world);
        services->SetClock(clock);
        services->SetDefaultThreading(Threading::Inline);
    }
};

}  // namespace sky::sdk::test

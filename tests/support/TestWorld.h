#pragma once
// Set-up shared by the platform test fixtures: a World reading the fixtures of the test folder
// that includes this header, and console checks.
#include "platform/core/World.h"

#include <string>
#include <string_view>

namespace sky::test {

// Content comes from "fixtures" next to the including test sources (SKYLINE_TEST_DIR is set
// per test executable); the console stays quiet so that test output is only gtest's.
inline WorldOptions QuietFixtureWorldOptions() {
    WorldOptions o;
    o.contentRoot = SKYLINE_TEST_DIR "/fixtures";
    o.echoConsole = false;
    return o;
}

// Console lines, of any level, that contain `text`.
inline int CountLines(const Console& console, std::string_view text) {
    int n = 0;
    for (const LogLine& l : console.Lines()) n += l.text.find(text) != std::string::npos;
    return n;
}

}  // namespace sky::test

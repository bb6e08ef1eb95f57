/*
 * Keeps one list pairing key codes with their names and answers lookups from name to code, integer
 * to code and code to name. The list is built on the first lookup and doesn't change afterwards.
 * Each lookup walks it from the start and returns the first match, so a key without a row, such as
 * KeyCode::None, is unknown in all three directions.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace sky {

namespace {

// A function-local static, so it is built once, on first use, and views of its strings stay valid
// after a lookup returns.
const std::vector<std::pair<KeyCode, std::string>>& Table() {
    static const std::vector<std::pair<KeyCode, std::string>> table = [] {
        std::vector<std::pair<KeyCode, std::string>> t = {
            {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"}, {KeyCode::Return, "Return"},
            {KeyCode::Pause, "Pause"}, {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"},
            {KeyCode::Quote, "Quote"}, {KeyCode::Comma, "Comma"}, {KeyCode::Minus, "Minus"},
            {KeyCode::Period, "Period"}, {KeyCode::Slash, "Slash"}, {KeyCode::Semicolon, "Semicolon"},
            {KeyCode::Equals, "Equals"}, {KeyCode::LeftBracket, "LeftBracket"}, {KeyCode::Backslash, "Backslash"},
            {KeyCode::RightBracket, "RightBracket"}, {KeyCode::BackQuote, "BackQuote"}, {KeyCode::Delete, "Delete"},
            {KeyCode::KeypadEnter, "KeypadEnter"}, {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"},
            {KeyCode::RightArrow, "RightArrow"}, {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::Insert, "Insert"},
            {KeyCode::Home, "Home"}, {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
            {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftShift, "LeftShift"},
            {KeyCode::RightControl, "RightControl"}, {KeyCode::LeftControl, "LeftControl"},
            {KeyCode::RightAlt, "RightAlt"}, {KeyCode::LeftAlt, "LeftAlt"},
        };
        // The loops add an offset to the first code of a run, so the enumerators of each run must
        // stay consecutive. With i = 3 this adds Alpha3 and Keypad3.
        for (int i = 0; i <= 9; ++i) {
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), "Alpha" + std::to_string(i));
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i), "Keypad" + std::to_string(i));
        }
        for (int i = 0; i < 26; ++i)
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), std::string(1, static_cast<char>('A' + i)));
        // Names count from 1 while offsets count from 0: i = 0 gives F1 and i = 11 gives F12.
        for (int i = 0; i < 12; ++i)
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), "F" + std::to_string(i + 1));
        for (int i = 0; i <= 6; ++i)
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + i), "Mouse" + std::to_string(i));
        for (int i = 0; i < 20; ++i)
            t.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i),
                           "JoystickButton" + std::to_string(i));
        return t;
    }();
    return table;
}

}  // namespace

// Names match with exact case, except one-letter names: "w" finds W, but "space" doesn't find
// Space. A digit needs its full name, "Alpha1".
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const auto& [code, n] : Table()) {
        if (n == name) return code;
        if (n.size() == 1 && name.size() == 1 && std::toupper(static_cast<unsigned char>(name[0])) == n[0]) return code;
    }
    return std::nullopt;
}

// Checks a raw integer against the table, so callers don't cast a number that names no key.
std::optional<KeyCode> KeyCodeFromInt(int code) {
    for (const auto& [c, n] : Table())
        if (static_cast<int>(c) == code) return c;
    return std::nullopt;
}

// The view points into the static table; a key without a row gives an empty view.
std::string_view KeyCodeName(KeyCode key) {
    for (const auto& [c, n] : Table())
        if (c == key) return n;
    return {};
}

}  // namespace sky

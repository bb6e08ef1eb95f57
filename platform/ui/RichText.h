#pragma once
// Rich-text markup of labels: <b>...</b>, <i>...</i>, <color=#RRGGBB[AA]>...</color> or a colour
// name (red, green, blue, white, black, yellow, cyan, magenta, grey, orange...), and
// <size=N>...</size>. Tags nest; a tag that is unknown, malformed, unclosed or closed out of
// order is shown as plain text, never dropped and never an error.
#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;  // none: the label's colour
    std::optional<float> size;   // none: the label's font size
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits markup into runs of one style each (neighbouring runs of equal style are merged).
std::vector<TextRun> ParseRichText(std::string_view markup);
// The text without its valid tags (what a reader sees).
std::string StripRichText(std::string_view markup);

}  // namespace sky

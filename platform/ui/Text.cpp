/*
 * Turns a label's string, plain or with markup, into styled runs and hands them to the draw
 * context with a layout in screen pixels.
 */
#include "platform/ui/Text.h"

#include "platform/reflect/Registry.h"
#include "platform/ui/UiDrawContext.h"

namespace sky {

std::string Text::displayedText() const { return supportRichText ? StripRichText(text) : text; }

void Text::Draw(UiDrawContext& ctx, const Rect& r, float groupAlpha) {
    if (text.empty()) return;
    std::vector<TextRun> runs;
    if (supportRichText) {
        runs = ParseRichText(text);
    } else {
        runs.push_back(TextRun{text});
    }
    float k = ctx.scaleFactor();
    // Run sizes are in canvas units like fontSize: size 48 at scale 0.5 becomes 24 pixels.
    for (auto& run : runs)
        if (run.size) run.size = *run.size * k;
    UiDrawContext::TextLayout layout;
    layout.size = std::max(1.0f, fontSize) * k;
    // DrawText takes the row as alignment / 3 and the column as alignment % 3, so TextAnchor must
    // keep its order.
    layout.alignment = static_cast<int>(alignment);
    layout.wrap = wrap;
    layout.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    layout.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    ctx.DrawText(r, runs, DrawColor(groupAlpha), layout);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("supportRichText", &Text::supportRichText)
        .Field("wrap", &Text::wrap)
        .Op("SetText", &Text::SetText);
}

}  // namespace sky

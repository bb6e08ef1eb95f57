#pragma once
// A label: text in DejaVu Sans at a size in canvas units, aligned in its rectangle, wrapped at
// its width, with optional rich-text markup (see RichText.h).
#include "platform/ui/Graphic.h"

#include <string>

namespace sky {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
template <class E> struct EnumNames;
template <> struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};
template <> struct EnumNames<FontStyle> {
    static constexpr const char* names[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
};

class Text : public Graphic {
public:
    std::string text;
    // "DejaVuSans" (the only family shipped; other names fall back to it with a warning).
    std::string font = "DejaVuSans";
    // Canvas units (line height is about 1.17 times this).
    float fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    // Wraps at the rectangle's width; otherwise lines run on past it.
    bool wrap = true;

    Text() { raycastTarget = false; }
    void SetText(const std::string& value) { text = value; }
    // What a reader sees: the text without valid markup when rich text is on.
    std::string displayedText() const;

    void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) override;
    static void Reflect(TypeBuilder<Text>& t);
};

}  // namespace sky

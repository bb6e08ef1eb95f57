/*
 * Parses markup with b, i, color and size tags into runs of equally styled text. A first pass
 * finds the tags and marks those that pair up properly; a second walks the marked ones with a
 * stack of open styles and cuts the text between them into runs. Whatever is not part of a valid
 * pair stays in the text as written. Stripping goes through the same parser, so both agree on what
 * counts as a tag.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <charconv>

namespace sky {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    size_t begin = 0, end = 0;  // [begin, end) in the markup
    TagKind kind = TagKind::Bold;
    bool closing = false;
    bool valid = false;         // matched with its partner
    Color color;
    float size = 0;
};

std::optional<Color> NamedColor(std::string_view n) {
    struct Named { const char* name; Color c; };
    static const Named table[] = {
        {"red", {1, 0, 0, 1}},          {"green", {0, 0.5f, 0, 1}},       {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},         {"white", {1, 1, 1, 1}},          {"black", {0, 0, 0, 1}},
        {"yellow", {1, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},           {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},      {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}},   {"brown", {0.65f, 0.16f, 0.16f, 1}},
        {"silver", {0.75f, 0.75f, 0.75f, 1}}, {"navy", {0, 0, 0.5f, 1}}, {"maroon", {0.5f, 0, 0, 1}},
    };
    // The match is exact and case-sensitive; an unknown name makes the whole tag plain text.
    for (const auto& e : table)
        if (n == e.name) return e.c;
    return std::nullopt;
}

std::optional<Color> ParseColor(std::string_view v) {
    // The length check keeps a lone quote from being taken for both ends of a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (v.empty()) return std::nullopt;
    if (v[0] != '#') return NamedColor(v);
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    // Alpha starts at 1 for the six-digit form, which does not set it.
    float c[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four. "#ff8000" reads 255, 128 and 0, that
    // is 1, about 0.502 and 0.
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        unsigned x = 0;
        auto r = std::from_chars(v.data() + 1 + k * 2, v.data() + 3 + k * 2, x, 16);
        // The end pointer is checked because from_chars stops without an error after the first
        // digit of a pair like "1g".
        if (r.ec != std::errc() || r.ptr != v.data() + 3 + k * 2) return std::nullopt;
        c[k] = static_cast<float>(x) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// A tag starting at markup[pos] == '<', or nullopt when the text there is not one.
std::optional<Tag> ReadTag(std::string_view s, size_t pos) {
    size_t close = s.find('>', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = s.substr(pos + 1, close - pos - 1);
    Tag t;
    t.begin = pos;
    t.end = close + 1;
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    // Names must match exactly, so a capital letter or a space inside the brackets leaves the tag
    // as text.
    if (name == "b") t.kind = TagKind::Bold;
    else if (name == "i") t.kind = TagKind::Italic;
    else if (name == "color") t.kind = TagKind::Color;
    else if (name == "size") t.kind = TagKind::Size;
    else return std::nullopt;
    // Looks for the sign itself, since an empty value would not tell "b=" from "b".
    bool hasValue = body.find('=') != std::string_view::npos;
    if (t.closing) return hasValue ? std::nullopt : std::optional<Tag>(t);
    if (t.kind == TagKind::Bold || t.kind == TagKind::Italic) return hasValue ? std::nullopt : std::optional<Tag>(t);
    if (t.kind == TagKind::Color) {
        auto c = ParseColor(value);
        if (!c) return std::nullopt;
        t.color = *c;
        return t;
    }
    float size = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), size);
    // Sizes above 0 and up to 1000 pass. The negated comparison also rejects NaN, which from_chars
    // can read, and the end pointer rejects trailing text as in "20px".
    if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || !(size > 0) || size > 1000) return std::nullopt;
    t.size = size;
    return t;
}

// Every tag of the markup, with `valid` set on properly nested opening/closing pairs.
std::vector<Tag> MatchTags(std::string_view s) {
    std::vector<Tag> tags;
    for (size_t p = s.find('<'); p != std::string_view::npos; p = s.find('<', p + 1))
        if (auto t = ReadTag(s, p)) {
            tags.push_back(*t);
            // The search resumes at p + 1, just past the tag. After a '<' that starts no tag, p
            // stays, so a real tag beginning before the next '>' is still found.
            p = t->end - 1;
        }
    std::vector<size_t> open;
    for (size_t k = 0; k < tags.size(); ++k) {
        if (!tags[k].closing) {
            open.push_back(k);
        } else if (!open.empty() && tags[open.back()].kind == tags[k].kind) {
            tags[open.back()].valid = true;
            tags[k].valid = true;
            open.pop_back();
        }
        // A closing tag that does not close the innermost open tag stays plain text.
    }
    return tags;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view s) {
    std::vector<Tag> tags = MatchTags(s);
    std::vector<TextRun> runs;
    // Holds pointers into tags, which must not change while the stack is in use.
    std::vector<const Tag*> stack;
    TextRun cur;
    // Builds the style from the outermost tag inwards: bold and italic add up, while an inner
    // color or size replaces the outer one.
    auto style = [&] {
        TextRun r;
        for (const Tag* t : stack) {
            if (t->kind == TagKind::Bold) r.bold = true;
            if (t->kind == TagKind::Italic) r.italic = true;
            if (t->kind == TagKind::Color) r.color = t->color;
            if (t->kind == TagKind::Size) r.size = t->size;
        }
        return r;
    };
    auto flush = [&] {
        if (cur.text.empty()) return;
        // Joins neighbours of equal style, so "<b>a</b><b>b</b>" yields one bold run "ab".
        if (!runs.empty() && runs.back().bold == cur.bold && runs.back().italic == cur.italic &&
            runs.back().color == cur.color && runs.back().size == cur.size)
            runs.back().text += cur.text;
        else
            runs.push_back(cur);
        cur.text.clear();
    };
    size_t pos = 0;
    for (const Tag& t : tags) {
        if (!t.valid) continue;
        // The text before a tag still has the old style, so it is flushed before the stack
        // changes.
        cur.text.append(s.substr(pos, t.begin - pos));
        flush();
        // Valid tags are properly nested, so the partner of a closing tag is on top and the stack
        // is not empty.
        if (t.closing) stack.pop_back();
        else stack.push_back(&t);
        TextRun next = style();
        next.text.clear();
        cur = next;
        pos = t.end;
    }
    // Takes the text after the last valid tag, or the whole markup when there is none; empty
    // markup gives no runs.
    cur.text.append(s.substr(pos));
    flush();
    return runs;
}

std::string StripRichText(std::string_view markup) {
    std::string out;
    // "<b>Hi</b> <x>" becomes "Hi <x>": the unknown tag is text and stays.
    for (const auto& r : ParseRichText(markup)) out += r.text;
    return out;
}

}  // namespace sky

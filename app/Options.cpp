/*
 * Turns the argument list into checked AppOptions or a single error text. Each argument is looked
 * up in one of two tables, flags without a value and options with one, whose functions write into
 * the same local AppOptions. The first error ends parsing. Rules about combinations run only after
 * the loop, so the order of the options on the command line does not matter to them.
 */
#include "app/Options.h"

#include "platform/core/SceneManager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace sky::app {

namespace {

// Takes the whole text or nothing: an empty text, "12x", " 5", "+5", "-1" and a number above 64
// bits all give nullopt. The end pointer check is what refuses "12x", for which from_chars alone
// reports success with 12.
std::optional<uint64_t> ParseUnsigned(const std::string& text) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// As with whole numbers, the full text must be consumed. from_chars also reads "inf" and "nan", so
// the finite check drops them here and the range checks of the callers need not think of NaN. The
// decimal separator is a point in every locale.
std::optional<double> ParseNumber(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// The defaults quoted here are plain text, not taken from AppOptions: a change to the scene, frame
// step or window size there, or to the screenshot time in App.cpp, must be repeated here.
std::string UsageText() {
    return "Usage: skyline [options]\n"
           "\n"
           "Runs Skyline. Without --headless it opens the game window.\n"
           "\n"
           "  --help               show this text and exit\n"
           "  --headless           run without a window or audio device, at a fixed frame step\n"
           "  --control            answer JSON requests on standard input, one per line, on\n"
           "                       standard output (docs/control-console.md); console lines go to\n"
           "                       standard error. With --headless no window opens; without it\n"
           "                       the window shows every frame that \"step\" and \"run\" advance\n"
           "                       and \"screenshot\" saves it\n"
           "  --autoplay           let the bot play from the splash through all ten levels headless,\n"
           "                       then print a table; exit 0 only when every level was won\n"
           "  --level N            with --autoplay: play only level N (0 to 9)\n"
           "  --seed N             seed of the random source (default: from the clock, logged)\n"
           "  --scene NAME         first scene, a file in <content>/scenes/ (default: Splash)\n"
           "  --frames N           run N frames, then exit\n"
           "  --seconds S          run S seconds of frames, then exit\n"
           "  --dt SECONDS         fixed frame step of the headless runner (default: 1/60)\n"
           "  --settings PATH      stored settings file (default: $SKYLINE_SETTINGS, else\n"
           "                       $XDG_DATA_HOME/skyline/settings.db)\n"
           "  --content DIR        content root holding scenes/ and templates/\n"
           "  --screenshot PATH    window mode: save a screenshot (PNG) to PATH ...\n"
           "  --screenshot-at S    ... after S seconds (default: 1)\n"
           "  --window WxH         window mode: the window's size in pixels (default: 1280x720)\n"
           "\n"
           "Exit status: 0 when the run ends normally, 1 when the first scene cannot be loaded\n"
           "or the game cannot start, 2 for a wrong command line.\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    AppOptions o;
    // A failed parse carries no options at all, so a caller cannot go on with half-read ones.
    auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };

    using Flag = std::function<void()>;
    // A setter returns an error text, or "" when the value was taken.
    using Setter = std::function<std::string(const std::string&)>;
    // The functions in both tables hold references to the local `o`, so the tables must not
    // outlive this call.
    const std::map<std::string, Flag> flags = {
        {"--help", [&] { o.help = true; }},
        {"--headless", [&] { o.headless = true; }},
        {"--control", [&] { o.control = true; }},
        {"--autoplay", [&] { o.autoplay = true; }},
    };
    // Each setter checks its value before it writes, so a refused value leaves the field as it
    // was. An option given twice passes through its setter twice, and the last value stays.
    const std::map<std::string, Setter> valued = {
        {"--level", [&](const std::string& v) -> std::string {
             auto n = ParseUnsigned(v);
             // The range is checked on the 64-bit value, before the cast to int could cut it.
             // Level 0 is a real level, which is why the field is optional instead of using 0 for
             // "not given".
             if (!n || *n > 9) return "--level takes a level from 0 to 9, not '" + v + "'";
             o.level = static_cast<int>(*n);
             return {};
         }},
        {"--seed", [&](const std::string& v) -> std::string {
             auto n = ParseUnsigned(v);
             if (!n) return "--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'";
             o.seed = *n;
             return {};
         }},
        {"--scene", [&](const std::string& v) -> std::string {
             // The name later becomes part of a path, scenes/NAME.json under the content root, so
             // it is checked before it gets there.
             if (!SceneManager::IsValidSceneName(v))
                 return "--scene takes a scene name (letters, digits, space, '_' and '-'), not '" + v + "'";
             o.scene = v;
             return {};
         }},
        {"--frames", [&](const std::string& v) -> std::string {
             auto n = ParseUnsigned(v);
             // Values above INT64_MAX would not fit the signed frame count. Zero is accepted and
             // runs no frames.
             if (!n || *n > static_cast<uint64_t>(INT64_MAX)) return "--frames takes a whole number of frames, not '" + v + "'";
             o.frames = static_cast<int64_t>(*n);
             return {};
         }},
        {"--seconds", [&](const std::string& v) -> std::string {
             auto s = ParseNumber(v);
             if (!s || *s < 0) return "--seconds takes a number of seconds, 0 or more, not '" + v + "'";
             o.seconds = *s;
             return {};
         }},
        {"--dt", [&](const std::string& v) -> std::string {
             auto s = ParseNumber(v);
             if (!s || *s <= 0 || *s > 1) return "--dt takes a frame step in seconds, above 0 and at most 1, not '" + v + "'";
             o.dt = static_cast<float>(*s);
             return {};
         }},
        {"--settings", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--settings takes a file path";
             o.settingsPath = v;
             return {};
         }},
        {"--content", [&](const std::string& v) -> std::string {
             std::error_code ec;
             if (v.empty() || !std::filesystem::is_directory(v, ec)) return "--content: no such directory '" + v + "'";
             // An absolute path keeps its meaning if the working directory changes later. If it
             // cannot be worked out, the path is kept as typed.
             o.contentRoot = std::filesystem::absolute(v, ec);
             if (ec) o.contentRoot = v;
             return {};
         }},
        {"--screenshot", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--screenshot takes a file path";
             o.screenshotPath = v;
             return {};
         }},
        {"--window", [&](const std::string& v) -> std::string {
             // The split is at the first 'x': "1280x720" has it at index 4 and gives "1280" and
             // "720". A second one, as in "1280x720x2", leaves "720x2" for the height, which
             // ParseUnsigned refuses. Without any 'x' both parts stay empty and the check below
             // fails.
             const size_t x = v.find('x');
             auto w = x == std::string::npos ? std::nullopt : ParseUnsigned(v.substr(0, x));
             auto h = x == std::string::npos ? std::nullopt : ParseUnsigned(v.substr(x + 1));
             if (!w || !h || *w < 160 || *h < 120 || *w > 7680 || *h > 4320)
                 return "--window takes a size WIDTHxHEIGHT from 160x120 to 7680x4320, not '" + v + "'";
             o.windowWidth = static_cast<int>(*w);
             o.windowHeight = static_cast<int>(*h);
             return {};
         }},
        {"--screenshot-at", [&](const std::string& v) -> std::string {
             auto s = ParseNumber(v);
             if (!s || *s < 0) return "--screenshot-at takes a number of seconds, 0 or more, not '" + v + "'";
             o.screenshotAt = *s;
             return {};
         }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits, so "--settings=a=b" gives the value "a=b". "--settings="
        // gives an empty value, which still counts as given and goes to the setter instead of
        // taking the next argument.
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (auto f = flags.find(name); f != flags.end()) {
            if (value) return fail(name + " takes no value");
            f->second();
            continue;
        }
        auto s = valued.find(name);
        if (s == valued.end()) {
            if (name.rfind("-", 0) == 0) return fail("unknown option '" + name + "'");
            return fail("unexpected argument '" + name + "'");
        }
        if (!value) {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            // The next argument is taken as it stands, even if it starts with dashes, and the
            // index moves past it: "--seed --headless" offers "--headless" to the seed setter,
            // which refuses it.
            value = args[++i];
        }
        if (std::string error = s->second(*value); !error.empty()) return fail(error);
    }

    // Help skips the combination rules below, but a bad argument anywhere on the line has already
    // failed in the loop.
    if (o.help) return {o, {}};
    // This must come before the checks on headless below, so that --autoplay with --screenshot is
    // refused even when --headless was not typed.
    if (o.autoplay) o.headless = true;
    if (o.level && !o.autoplay) return fail("--level needs --autoplay");
    if (o.frames && o.seconds) return fail("--frames and --seconds cannot be combined");
    // Under --control the requests decide how many frames run, so a fixed length has no place
    // beside them.
    if (o.control && (o.frames || o.seconds))
        return fail("--frames and --seconds cannot be combined with --control (use the \"step\" and \"run\" requests)");
    // Tested before the headless rule, so --headless --control --screenshot gets the message that
    // names the request to use.
    if (o.control && (!o.screenshotPath.empty() || o.screenshotAt))
        return fail("--screenshot cannot be combined with --control (use the \"screenshot\" request)");
    if (o.headless && (!o.screenshotPath.empty() || o.screenshotAt))
        return fail("--screenshot and --screenshot-at need the window (leave out --headless)");
    if (o.screenshotAt && o.screenshotPath.empty()) return fail("--screenshot-at needs --screenshot PATH");
    return {o, {}};
}

}  // namespace sky::app

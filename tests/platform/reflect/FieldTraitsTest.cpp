/*
 * Pins down which JSON each field codec accepts and how a load context spells the path to a value.
 * The codec test feeds short JSON texts through one helper that turns a load error into its
 * message, so an empty string means success. Targets are reused from one read to the next, and
 * refused reads are judged by the message alone.
 */
#include "platform/reflect/FieldTraits.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using nlohmann::json;

// Reads `text` into a T through its field codec; returns the error message or "".
template <class T> std::string Read(World& world, T& out, const char* text) {
    // Only LoadError is caught below, so the text must be well-formed JSON; a parse exception
    // would escape and fail the test.
    LoadContext ctx(world, "value.json", [](std::string_view) { return nullptr; });
    try {
        FieldTraits<T>::Read(out, json::parse(text), ctx);
        return {};
    } catch (const LoadError& e) {
        return e.message();
    }
}

TEST_F(ReflectTest, CodecsAcceptTheDocumentedFormsOnly) {
    int i = 0;
    EXPECT_EQ(Read(world, i, "2.0"), "");
    EXPECT_EQ(i, 2);
    // Whole numbers may be written as 2.0, but a fraction, a value above 2147483647 and other JSON
    // types are refused rather than converted.
    for (const char* bad : {"1.5", "3000000000", "true", "\"1\"", "null"}) EXPECT_NE(Read(world, i, bad), "") << bad;
    uint8_t small = 0;
    EXPECT_NE(Read(world, small, "256"), "");
    EXPECT_NE(Read(world, small, "-1"), "");
    int64_t big = 0;
    EXPECT_EQ(Read(world, big, "3000000000"), "");
    EXPECT_EQ(big, 3000000000);

    float f = 0;
    EXPECT_EQ(Read(world, f, "2"), "");
    EXPECT_EQ(f, 2.0f);
    EXPECT_NE(Read(world, f, "\"2\""), "");

    Vector3 v;
    EXPECT_NE(Read(world, v, "[1, 2, 3, 4]"), "");
    EXPECT_NE(Read(world, v, "[1, \"2\", 3]"), "");

    Quaternion q;
    // Four numbers are x, y, z, w, while the constructor below takes w first. Three numbers are
    // Euler angles in degrees. All zeros cannot be normalised and is refused.
    EXPECT_EQ(Read(world, q, "[0, 0, 0, 2]"), "");  // normalised
    EXPECT_EQ(q, Quaternion(1, 0, 0, 0));
    EXPECT_EQ(Read(world, q, "[90, 0, 0]"), "");
    EXPECT_NEAR(Quat::Angle(q, Quat::Euler(90, 0, 0)), 0, 1e-3);
    for (const char* bad : {"[0, 0]", "[0, 0, 0, 0]", "{}"}) EXPECT_NE(Read(world, q, bad), "") << bad;

    Color c;
    EXPECT_EQ(Read(world, c, "\"#00FF00\""), "");
    EXPECT_EQ(c, Color(0, 1, 0, 1));
    EXPECT_EQ(Read(world, c, "[0.5, 0.5, 0.5]"), "");
    EXPECT_EQ(c.a, 1.0f);
    for (const char* bad : {"\"#00FF0\"", "\"#GG0000\"", "\"red\"", "[1, 1]"}) EXPECT_NE(Read(world, c, bad), "") << bad;

    Mode m = Mode::Single;
    EXPECT_EQ(Read(world, m, "1"), "");
    EXPECT_EQ(m, Mode::Burst);
    EXPECT_NE(Read(world, m, "2"), "");
    EXPECT_NE(Read(world, m, "\"burst\""), "");

    Row row;
    EXPECT_EQ(Read(world, row, R"({"level": 3})"), "");
    EXPECT_EQ(row.level, 3);
    // A key left out keeps the member's default, whereas a misspelt key is an error that quotes
    // it.
    EXPECT_FLOAT_EQ(row.reward, 0);
    EXPECT_THAT(Read(world, row, R"({"levle": 3})"), ::testing::HasSubstr("unknown field 'levle'"));

    Template t;
    EXPECT_EQ(Read(world, t, "\"templates/Bullet.json\""), "");
    // Refused are a path outside templates/, one that climbs out through "..", an absolute one,
    // and one with the right prefix but no template behind it.
    for (const char* bad : {"\"scenes/Good.json\"", "\"templates/../scenes/Good.json\"", "\"/etc/passwd\"", "\"templates/Nope.json\""})
        EXPECT_NE(Read(world, t, bad), "") << bad;
}

TEST_F(ReflectTest, JsonPathsEscapeKeys) {
    LoadContext ctx(world, "f.json", [](std::string_view) { return nullptr; });
    auto a = ctx.Enter("overrides");
    auto b = ctx.Enter("Body/Gun");
    auto c = ctx.Enter("a~b");
    auto d = ctx.Enter(size_t{2});
    // JSON Pointer writes "~" as "~0" and "/" as "~1". The tilde has to be escaped first, or the
    // "~1" made from a slash would turn into "~01".
    EXPECT_EQ(ctx.jsonPath(), "/overrides/Body~1Gun/a~0b/2");
}

}  // namespace
}  // namespace sky::test

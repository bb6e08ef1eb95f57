/*
 * Checks that a failed read reports the file and the path of the offending element, and that the
 * reader's path is restored after the exception.
 */
#include "platform/reflect/JsonReader.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

using nlohmann::json;

// A failure deep in a document names the file and the escaped pointer of the bad element.
TEST(JsonReaderTest, FailuresNameTheFileAndTheElementPath) {
    JsonReader r("clips/Run.json");
    const json doc = json::parse(R"({"a/b": [1, 2, "three"]})");
    try {
        auto atKey = r.Enter("a/b");
        r.ForEachElement(doc["a/b"], [&](const json& element, size_t) { r.Number(element); });
        FAIL() << "a string passed as a number";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "clips/Run.json");
        // JSON Pointer writes a slash inside a key as ~1, so "a/b" becomes a~1b; "three" is the
        // third element, index 2.
        EXPECT_EQ(e.jsonPath(), "/a~1b/2");
        EXPECT_EQ(std::string(e.what()), "clips/Run.json: /a~1b/2: expected a number");
    }
    EXPECT_EQ(r.jsonPath(), "") << "scopes leave the path as they found it, also when unwinding";

    try {
        r.ForEachElement(json::object(), [](const json&, size_t) {});
        FAIL() << "an object is not an array";
    } catch (const LoadError& e) {
        // No scope is open here, so the path is empty, and the message shows it as a single slash.
        EXPECT_EQ(std::string(e.what()), "clips/Run.json: /: expected an array, got object");
    }
}

}  // namespace
}  // namespace sky::test

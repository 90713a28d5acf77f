/*
 * Checks that JSON text can be parsed, edited and printed without disturbing what was not edited.
 * Unchanged text must print back exactly, new values must take on the layout around them, and a
 * change can be taken back to the very same bytes. The last of these needs the record that Insert
 * and Remove hand out, given to Restore after the exact opposite operation.
 */
#include <gtest/gtest.h>

#include "app/edit/JsonText.h"

using namespace spy::edit;
using nlohmann::json;

namespace {

// Returns null after recording the failure, so callers assert on the result before using it.
std::unique_ptr<JsonDocument> Parse(const std::string& text)
{
    auto doc = JsonDocument::Parse(text, "test.json");
    EXPECT_TRUE(doc) << (doc ? "" : doc.Message());
    return doc ? std::move(doc).Value() : nullptr;
}

/// The generator's layout: one member or item a line, one space a level.
const char* kGenerated = R"({
 "objects": [
  {
   "name": "Cup",
   "position": [
    1,
    2.50,
    -3
   ]
  }
 ]
}
)";

} // namespace

TEST(JsonText, TextThatIsNotChangedPrintsBackByteForByte)
{
    // Each text holds something that a plain parse and dump would lose: number spellings such as
    // 1e3 and -0.0, comments, odd spacing, an escaped letter, Windows line ends, or blanks around
    // a lone value.
    const char* texts[] = {
        kGenerated,
        "{\"a\":1,\"b\":[true,false,null],\"c\":{}}",
        "// a comment first\n{ \"a\" : 1e3 , /* between */ \"b\" : [ ] , \"c\":\"\\u00e9\\n\" }  \n// last\n",
        "{\r\n  \"k\": [1,\r\n 2]\r\n}\r\n",
        "[]",
        "  \"just a string\"  ",
        "{\"deep\": [[[[{\"x\": -0.0}]]]], \"unicode\": \"Чашки\"}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto doc = Parse(text);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Print(), text);
        // Printing could pass by merely echoing the source, so the parsed values are also compared
        // with the JSON library's own reading.
        EXPECT_EQ(doc->Root().ToJson(), json::parse(text, nullptr, true, true));
    }
    // 1e400 is well-formed JSON but too large for a double, so it is refused and not rounded to
    // infinity.
    EXPECT_FALSE(JsonDocument::Parse("{\"a\": 1e400}", "x")) << "the engine's own rules decide what reads";
    EXPECT_FALSE(JsonDocument::Parse("{\"a\": }", "x"));
}

TEST(JsonText, EditsKeepTheTextAroundThemAndNewValuesFollowTheFilesLayout)
{
    struct Case {
        const char* what;
        const char* text;
        // Changes the tree in place, starting from the root; the document is printed afterwards.
        std::function<void(JsonNode&)> edit;
        const char* expected;
    } cases[] = {
        {"a member appended in the generator's layout", kGenerated,
         [](JsonNode& root) {
             // Inserting at Size() appends. The new array must be spread over several lines like
             // its neighbour "position", with the comma added after the older member.
             JsonNode& cup = *root.Get("objects")->At(0);
             cup.Insert(cup.Size(), JsonNode::MakeSlot("scale", JsonNode::FromJson(json::array({2, 2}))));
         },
         "{\n \"objects\": [\n  {\n   \"name\": \"Cup\",\n   \"position\": [\n    1,\n    2.50,\n    -3\n   ],\n"
         "   \"scale\": [\n    2,\n    2\n   ]\n  }\n ]\n}\n"},
        {"one number replaced, the others as written", kGenerated,
         [](JsonNode& root) { root.Get("objects")->At(0)->Get("position")->Replace(0, JsonNode::FromJson(4)); },
         "{\n \"objects\": [\n  {\n   \"name\": \"Cup\",\n   \"position\": [\n    4,\n    2.50,\n    -3\n   ]\n  }\n "
         "]\n}\n"},
        {"the last member removed", kGenerated, [](JsonNode& root) { root.Get("objects")->At(0)->Remove(1); },
         "{\n \"objects\": [\n  {\n   \"name\": \"Cup\"\n  }\n ]\n}\n"},
        {"an item put first on one line", "{\"a\": [1, 2], \"b\": 3}",
         [](JsonNode& root) { root.Get("a")->Insert(0, JsonNode::MakeSlot("", JsonNode::FromJson(0))); },
         "{\"a\": [0, 1, 2], \"b\": 3}"},
        {"the first member removed", "{\"a\": 1, \"b\": 2}", [](JsonNode& root) { root.Remove(0); }, "{\"b\": 2}"},
        {"an empty list filled", kGenerated,
         [](JsonNode& root) {
             // The list goes in empty and is filled in a second step, so it has no items of its
             // own to copy a layout from and must follow the file's.
             root.Insert(1, JsonNode::MakeSlot("list", JsonNode::FromJson(json::array())));
             root.Get("list")->Insert(0, JsonNode::MakeSlot("", JsonNode::FromJson("x")));
         },
         "{\n \"objects\": [\n  {\n   \"name\": \"Cup\",\n   \"position\": [\n    1,\n    2.50,\n    -3\n   ]\n  }\n "
         "],\n"
         " \"list\": [\n  \"x\"\n ]\n}\n"},
        {"an object moved one level in is indented with it", kGenerated,
         [](JsonNode& root) {
             JsonNode& objects = *root.Get("objects");
             // Remove hands over the removed slot with its value, which is moved and not copied.
             // The cup ends one level nearer the root, so its members go from three leading spaces
             // to two, while 2.50 keeps its spelling.
             JsonNode::Slot cup = objects.Remove(0);
             root.Insert(0, JsonNode::MakeSlot("first", std::move(cup.value)));
         },
         "{\n \"first\": {\n  \"name\": \"Cup\",\n  \"position\": [\n   1,\n   2.50,\n   -3\n  ]\n },\n"
         " \"objects\": []\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Parse(c.text);
        ASSERT_TRUE(doc);
        c.edit(doc->Root());
        EXPECT_EQ(doc->Print(), c.expected);
        EXPECT_TRUE(JsonDocument::Parse(doc->Print(), "printed")) << "what is printed reads back";
    }
}

TEST(JsonText, ARemovalOrInsertionTakenBackExactlyGivesTheSourceAgain)
{
    const char* texts[] = {kGenerated, "{\"a\": [1, 2, 3], \"b\": {\"c\": 4}}"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto doc = Parse(text);
        ASSERT_TRUE(doc);
        JsonNode& root = doc->Root();
        // The value of the first member, an array in both texts: one item over several lines in
        // the first, three items on one line in the second.
        JsonNode& list = *root.At(0);
        for (std::size_t i = 0; i < list.Size(); ++i) {
            SCOPED_TRACE(i);
            // Removing an item can also alter the spacing and commas of what stays. This records
            // what is needed to put that back.
            JsonNode::SlotChange change;
            JsonNode::Slot slot = list.Remove(i, &change);
            // The exact insert puts the slot back without fitting it to the layout, and Restore
            // then returns the surroundings to what they were. An ordinary Insert would choose the
            // spacing anew.
            list.InsertExact(i, std::move(slot));
            list.Restore(change);
            // Each round has to end at the source text, because the next one starts from the same
            // document.
            EXPECT_EQ(doc->Print(), text);
        }
        // Runs up to and including Size(), so that adding after the last item is covered: for
        // three items, positions 0 to 3.
        for (std::size_t i = 0; i <= list.Size(); ++i) {
            SCOPED_TRACE(i);
            JsonNode::SlotChange change = list.Insert(i, JsonNode::MakeSlot("", JsonNode::FromJson("new")));
            EXPECT_NE(doc->Print(), text);
            list.RemoveExact(i);
            list.Restore(change);
            EXPECT_EQ(doc->Print(), text);
        }
    }
}

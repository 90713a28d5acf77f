/*
 * Feeds generated scenes to the loader to check its bounds on nesting, number size and object
 * count, and that listed scene names cannot leave the content folder. Nested and FanOut build the
 * JSON text, since the inputs are too large to write by hand. Each case gets its own content
 * folder and world, then loads one scene and expects either success or a given error.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

// Wraps a leaf in the given number of parents, so objects go levels + 1 deep. Each parent adds two
// JSON levels, its object and its children array, and the outer object, the objects array and the
// leaf add three. Nested(300) is thus 603 JSON levels deep, under the parser's 1024 but over the
// 256 allowed for objects, while Nested(10'000) reaches 20,003 and is stopped by the parser first.
std::string Nested(int levels)
{
    std::string s = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
    s += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}

/// Blueprint B0 holds `copies` copies of B1, B1 of B2, ... down to B<depth>, which is one object.
std::vector<std::pair<std::string, std::string>> FanOut(int depth, int copies)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int level = 0; level <= depth; ++level) {
        std::string children;
        // The deepest level gets an empty children list, because a reference from it would name a
        // blueprint that is never written. The files grow by one per level while the objects grow
        // by a factor of copies: FanOut(3, 10) is only four files.
        for (int c = 0; level < depth && c < copies; ++c)
            children += (c ? ", " : "") + std::string(R"({"name": "c", "blueprint": "bp/B)") +
                        std::to_string(level + 1) + "\"}";
        files.emplace_back("bp/B" + std::to_string(level) + ".json",
                           R"({"type": "Blueprint", "object": {"name": "b", "children": [)" + children + "]}}");
    }
    return files;
}

} // namespace

TEST(LoadLimitsTest, ContentPastTheLoadLimitsFailsWithOneClearErrorAndWithinThemLoads)
{
    const std::string fanOutScene = R"({"objects": [{"name": "Root", "blueprint": "bp/B0"}]})";
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::pair<std::string, std::string>> files;
        std::string error; // empty: the scene loads
    } cases[] = {
        {"nesting within the bound", Nested(200), {}, ""},
        {"children nested past the bound", Nested(300), {}, "objects nested deeper than 256 levels"},
        {"10,000 nested children", Nested(10'000), {}, "malformed JSON: nested deeper than 1024 levels"},
        {"a number too large for a double",
         R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         {},
         "malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        // 1 + 10 + 100 objects, and 1111 past the lowered limit of 1000.
        {"blueprint copies within the object limit", fanOutScene, FanOut(2, 10), ""},
        {"blueprints of ten copies each", fanOutScene, FanOut(3, 10),
         "more than 1000 objects in one load (blueprint copies included)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::TempContent content;
        content.SceneList({"Test"});
        content.Write("scenes/Test.json", c.scene);
        for (const auto& [path, text] : c.files) content.Write(path, text);
        HeadlessConfig config;
        config.content = content.Root();
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        // The limit has to be lowered before the load, and can only be set once the world has been
        // made, since the library comes with it.
        made.Value().content->SetObjectLimit(1000);
        auto loaded = made.Value().world->LoadSceneNow("Test");
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << loaded.Message();
            continue;
        }
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.error), std::string::npos) << loaded.Message();
        EXPECT_EQ(made.Value().world->ActiveScene(), nullptr) << "nothing of the failed load is swapped in";
    }
}

// A listed name stands for a file under scenes/, so one ".." would only climb back to the content
// root and the second one leaves it. The error comes while the world is being made, before any
// scene is asked for.
TEST(LoadLimitsTest, SceneNamesInTheSceneListStayInsideTheContentFolder)
{
    spytest::TempContent content;
    content.Write("scenes.json", R"({"scenes": ["Menu", "../../outside_scene"]})");
    HeadlessConfig config;
    config.content = content.Root();
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_FALSE(made);
    EXPECT_NE(made.Message().find(R"(scene name "../../outside_scene" leaves the content folder)"), std::string::npos)
        << made.Message();
}

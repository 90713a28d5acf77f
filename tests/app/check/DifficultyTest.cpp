/*
 * Tests the difficulty measure from its colour arithmetic up to the command line. The first two
 * tests call the colour difference and the score directly. The later ones build a small content
 * folder on disk and run the measure over it with a hand-drawn renderer, so pixel counts, contrast
 * and visibility are known in advance. The fake paints the same square into its colour frame and
 * its id pictures, and that agreement lets area and contrast be predicted together. The command
 * test passes the same fake in through a factory and checks exit statuses and written files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/check/CheckCommand.h"
#include "app/check/Difficulty.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;
using namespace spy::check;

namespace {

TEST(Difficulty, ColourDifferencesAreCiede2000)
{
    // Pairs from Sharma, Wu and Dalal's test data for CIEDE2000, with their published differences.
    struct Case {
        // L, a and b in that order, as the brace lists below fill them.
        Lab a, b;
        double expected;
    };
    const Case cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The published values have four decimals, so rounding alone may put them off by 0.00005;
        // the tolerance is ten times that.
        EXPECT_NEAR(Ciede2000(c.a, c.b), c.expected, 5e-4);
        // The order of the two colours must not matter, since a findable and its surroundings have
        // no natural first and second.
        EXPECT_NEAR(Ciede2000(c.b, c.a), c.expected, 5e-4) << "symmetric";
    }
    // sRGB to CIELAB with the D65 white.
    const Lab white = SrgbToLab(255, 255, 255), red = SrgbToLab(255, 0, 0);
    // White must land on the neutral axis at full lightness, which fails if the white point and
    // the RGB matrix do not belong together.
    EXPECT_NEAR(white.L, 100.0, 0.01);
    EXPECT_NEAR(white.a, 0.0, 0.01);
    EXPECT_NEAR(white.b, 0.0, 0.01);
    EXPECT_NEAR(red.L, 53.24, 0.02);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
}

TEST(Difficulty, TheScoreRisesAsAFindableGetsSmallerFainterAndRarerToSee)
{
    // The arguments are the area in pixels, the colour contrast and the share of poses that see
    // the object. The two exact checks pin the ends of the scale, 0 for easiest and 1 for hardest.
    EXPECT_DOUBLE_EQ(DifficultyScore(2000, 30.0, 1.0), 0.0) << "large, in strong contrast, seen from every pose";
    EXPECT_DOUBLE_EQ(DifficultyScore(0, 0.0, 0.0), 1.0) << "shown by no view at all";
    // With area and contrast both at zero, going from no pose to every pose lowers the score from
    // 1.0 to 0.75, so the share of poses accounts for 0.25 of it.
    EXPECT_NEAR(DifficultyScore(0, 0.0, 1.0), 0.75, 1e-9) << "not in the start view, seen from every other pose";
    // Each of these three lines changes one argument and holds the other two, so a failure names
    // the term that runs the wrong way.
    EXPECT_LT(DifficultyScore(800, 30.0, 0.8), DifficultyScore(100, 30.0, 0.8));
    EXPECT_LT(DifficultyScore(300, 30.0, 0.8), DifficultyScore(300, 8.0, 0.8));
    EXPECT_LT(DifficultyScore(300, 15.0, 0.9), DifficultyScore(300, 15.0, 0.3));
}

/// Draws by hand: a grey frame in which the renderer of the object "Red" covers a 10 × 10
/// square at (100, 100), in red; "Blue" is never drawn (something always hides it).
class FakeRenderer final : public DifficultyRenderer {
public:
    spy::Result<Frame> RenderColour(spy::World&) override
    {
        // Counted so that a test can tell how many frames the measure asked for.
        ++colours;
        // The fill of 128 covers all four channels, alpha included; the square below changes only
        // red, green and blue.
        Frame f{kDifficultyWidth, kDifficultyHeight,
                std::vector<std::uint8_t>(static_cast<std::size_t>(kDifficultyWidth) * kDifficultyHeight * 4, 128)};
        for (int y = 100; y < 110; ++y)
            for (int x = 100; x < 110; ++x) {
                // Rows run one after another with four bytes to a pixel: at a width of 1280, the
                // pixel (100, 100) starts at byte (100 * 1280 + 100) * 4 = 512400.
                std::uint8_t* p = &f.rgba[(static_cast<std::size_t>(y) * kDifficultyWidth + x) * 4];
                p[0] = 255, p[1] = 0, p[2] = 0;
            }
        return f;
    }
    spy::Result<void> RenderIds(spy::World& world, const std::function<std::uint32_t(const spy::Renderer&)>& idOf,
                                std::vector<std::uint32_t>& ids) override
    {
        ++idPictures;
        // Zero marks a pixel that shows no object. Assigning the whole buffer also clears what an
        // earlier picture left in it.
        ids.assign(static_cast<std::size_t>(kDifficultyWidth) * kDifficultyHeight, 0u);
        for (spy::Renderer* r : world.Find<spy::RenderWorld>()->Renderers()) {
            // Skipping every owner but "Red" keeps the id of "Blue" out of the buffer, which is
            // how it comes to be hidden from each pose.
            if (!r || r->Owner().Name() != "Red") continue;
            // This must stay the same square as in RenderColour: the ids say which pixels belong
            // to the object, and the colours are then read at those pixels.
            for (int y = 100; y < 110; ++y)
                for (int x = 100; x < 110; ++x) ids[static_cast<std::size_t>(y) * kDifficultyWidth + x] = idOf(*r);
        }
        return {};
    }
    int colours = 0;
    int idPictures = 0;
};

// Makes the JSON of one scene object with a mesh, a collider and the HiddenObject component that
// makes it something to find.
json Findable(const std::string& name)
{
    return {{"name", name},
            {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "builtin/Cube"}},
                                        {{"type", "BoxCollider"}},
                                        {{"type", "HiddenObject"}, {"objectType", "Thing"}}})}};
}

/// A content folder: a room with a camera, "Red" and "Shelf/Blue" to find, and a scene without
/// any findable, which the measure leaves out.
class DifficultyContent {
public:
    DifficultyContent()
    {
        // An output stream does not create folders, so they must exist before the first Write.
        std::filesystem::create_directories(Root() / "scenes");
        Write("scenes.json", {{"scenes", {"Title", "Room"}}});
        Write("scenes/Title.json", {{"objects", json::array({{{"name", "Nothing"}}})}});
        // The arrays are spelled out with json::array because a brace list around a single element
        // can be taken for the element itself.
        json camera = {
            {"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", json::array({{{"type", "Camera"}}})}};
        json shelf = {{"name", "Shelf"}, {"children", json::array({Findable("Blue")})}};
        // "Red" comes before the shelf, and the measuring test relies on that order when it reads
        // findables 0 and 1.
        Write("scenes/Room.json", {{"objects", json::array({camera, Findable("Red"), shelf})}});
    }
    std::filesystem::path Root() const { return m_dir.Path() / "content"; }
    // The temporary stream closes at the end of the statement, so the file is complete when Write
    // returns. Writing an existing file replaces it, which the command test uses to spoil the
    // room.
    void Write(const std::string& file, const json& value) const { std::ofstream(Root() / file) << value.dump(1); }

private:
    spytest::ScratchDir m_dir{"spyglass-difficulty"};
};

TEST(Difficulty, EachFindableIsMeasuredFromTheStartViewAndTheSampledPoses)
{
    DifficultyContent content;
    FakeRenderer renderer;
    DifficultyOptions options;
    // The picture is checked at the end of this test, so it has to be asked for here.
    options.pictures = true;
    auto levels = MeasureDifficulty(content.Root(), renderer, options);
    ASSERT_TRUE(levels) << levels.Message();
    ASSERT_EQ(levels.Value().size(), 1u) << "the title has nothing to find";
    const LevelDifficulty& room = levels.Value()[0];
    EXPECT_EQ(room.scene, "Room");
    ASSERT_EQ(room.findables.size(), 2u);
    EXPECT_EQ(renderer.colours, 1) << "one colour frame, of the start view";
    // A camera without a controller has one pose, where it stands.
    EXPECT_EQ(renderer.idPictures, 2);

    const FindableDifficulty& red = room.findables[0];
    EXPECT_EQ(red.object, "Red");
    EXPECT_EQ(red.areaPx, 100);
    // 100 / 921600 is about 0.000109, hence the very small tolerance.
    EXPECT_NEAR(red.areaFraction, 100.0 / (1280.0 * 720.0), 1e-8);
    EXPECT_NEAR(red.contrast, Ciede2000(SrgbToLab(255, 0, 0), SrgbToLab(128, 128, 128)), 1e-4)
        << "against the grey ring around it";
    // The only pose sees the square, 1 of 1.
    EXPECT_DOUBLE_EQ(red.visibleFraction, 1.0);
    // The expected score is worked out from the reported contrast, so this checks that the parts
    // were combined and not the contrast again.
    EXPECT_NEAR(red.score, DifficultyScore(100, red.contrast, 1.0), 1e-4);
    EXPECT_FALSE(red.trivial) << "100 pixels are too few to be trivially visible";

    const FindableDifficulty& blue = room.findables[1];
    EXPECT_EQ(blue.object, "Shelf/Blue") << "the path from the scene root";
    EXPECT_EQ(blue.areaPx, 0);
    EXPECT_DOUBLE_EQ(blue.contrast, 0.0);
    EXPECT_DOUBLE_EQ(blue.visibleFraction, 0.0);
    // Area, contrast and visibility are all zero, the same input that gives exactly 1.0 in the
    // score test.
    EXPECT_DOUBLE_EQ(blue.score, 1.0);

    // The picture is the start view with the red square outlined in its score's colour.
    ASSERT_EQ(room.picture.width, kDifficultyWidth);
    // The top left pixel of the square is pure red in the frame, so any other colour here must
    // come from the outline. The width check above guards this index against an empty picture.
    const std::uint8_t* edge = &room.picture.rgba[(100u * kDifficultyWidth + 100u) * 4u];
    EXPECT_FALSE(edge[0] == 255 && edge[1] == 0 && edge[2] == 0) << "the outline is drawn over the edge";

    const json j = DifficultyJson(levels.Value());
    ASSERT_EQ(j["levels"].size(), 1u);
    EXPECT_EQ(j["levels"][0]["scene"], "Room");
    const json& first = j["levels"][0]["findables"][0];
    for (const char* key : {"object", "areaPx", "areaFraction", "contrast", "visibleFraction", "score"})
        EXPECT_TRUE(first.contains(key)) << key;
    // The exact count also catches a key added to the output without a change here.
    EXPECT_EQ(first.size(), 6u) << first.dump();
}

TEST(Difficulty, TheCommandWritesTheJsonAndRefusesWhatItCannotDo)
{
    DifficultyContent content;
    spytest::ScratchDir out("spyglass-difficulty-out");
    auto fake = [](int, int) -> spy::Result<std::unique_ptr<DifficultyRenderer>> {
        // The pointer is converted to the base type explicitly, so that the Result is built from
        // the type it holds.
        return std::unique_ptr<DifficultyRenderer>(std::make_unique<FakeRenderer>());
    };
    const std::string root = content.Root().string();
    const std::string file = (out.Path() / "difficulty.json").string();

    EXPECT_EQ(CheckCommand({root, "--difficulty", "--json", file, "--images", (out.Path() / "shots").string()}, fake),
              0);
    std::ifstream in(file);
    // With exceptions turned off, bad JSON gives a discarded value, which the next line reports as
    // an ordinary failure.
    const json written = json::parse(in, nullptr, false);
    ASSERT_FALSE(written.is_discarded());
    EXPECT_EQ(written["levels"][0]["findables"][0]["object"], "Red");
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "shots" / "Room.png"));

    struct Refusal {
        const char* what;
        std::vector<std::string> args;
        // False passes an empty factory, which stands for a build that has no offscreen renderer.
        bool renderer;
    };
    const Refusal refusals[] = {
        {"--json without --difficulty", {root, "--json", file}, true},
        {"--images without --difficulty", {root, "--images", out.Path().string()}, true},
        {"--json without its file", {root, "--difficulty", "--json"}, true},
        {"a build without the offscreen renderer", {root, "--difficulty"}, false},
        {"--json into a folder", {root, "--difficulty", "--json", out.Path().string()}, true},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CheckCommand(r.args, r.renderer ? DifficultyRendererFactory(fake) : DifficultyRendererFactory()), 2);
    }
    // Content that cannot be read is status 2 as well.
    content.Write("scenes/Room.json",
                  json{{"objects", json::array({{{"name", "X"}, {"components", json::array({{{"type", "Nope"}}})}}})}});
    // This comes last because the room on disk is now broken, and every earlier run needs it
    // whole.
    EXPECT_EQ(CheckCommand({root, "--difficulty"}, fake), 2);
}

} // namespace

/*
 * Checks what the editor shows and selects: which object a screen point picks, and how the view
 * keeps a world in step with an unsaved document. Scenes are written as JSON to a scratch folder
 * and run in a headless world in edit mode. In the view test, an edit to the session reaches the
 * world through Sync, a play-test swaps in a running game with its own preferences, and stopping
 * it returns to editing. A list of traced hook calls, shared by all TraceComponents, shows whether
 * game code ran, so it has to be cleared before each stretch that is measured.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/edit/EditorView.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Preferences.h"
#include "engine/spatial/Camera.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using namespace spy::edit;
using spytest::TraceComponent;

namespace {

/// A 3D room, a flat picture's boxes and a scene with a traced component, opened in a headless
/// world in edit mode as the editor opens them.
struct EditorViewTest : ::testing::Test {
    // Declared before the world so that the scratch folder outlives it.
    spytest::TempContent content;
    HeadlessWorld made;

    void SetUp() override
    {
        RegisterEngineContent();
        content.SceneList({"Room", "Flat", "Traced"});
        // Crate and Behind lie on one line from the camera, at z = 0 and z = 4, to test which is
        // nearer. Ghost has only a drawn mesh and Wire only a collider, to test each way of being
        // hit alone. In canvas units Panel covers 10 to 210 across and 10 to 110 in height, and
        // Button covers 10 to 60 both ways, inside Panel's corner.
        content.Write("scenes/Room.json", R"({"objects": [
            {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "Crate", "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "builtin/Cube"}]},
            {"name": "Behind", "position": [0, 0, 4], "components": [{"type": "MeshRenderer", "mesh": "builtin/Cube"}]},
            {"name": "Ghost", "position": [3, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "builtin/Cube"}]},
            {"name": "Wire", "position": [-3, 0, 0], "components": [{"type": "BoxCollider"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Panel", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                    "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [200, 100]}],
                 "children": [{"name": "Button", "components": [{"type": "UIRect", "anchorMin": [0, 0],
                    "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [50, 50]}]}]}]}]})");
        // Seen from z = -10, Front at z = 0 is nearer than Back at z = 1. Front reaches 0.5 to
        // each side of the centre and Back reaches 3, so x = 0 meets both, x = 2 only Back and x =
        // 4 neither.
        content.Write("scenes/Flat.json", R"({"objects": [
            {"name": "Main Camera", "position": [0, 0, -10],
             "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}]},
            {"name": "Back", "position": [0, 0, 1], "components": [{"type": "BoxCollider2D", "size": [6, 6]}]},
            {"name": "Front", "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}]})");
        content.Write("scenes/Traced.json", R"({"objects": [
            {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "Box", "components": [{"type": "TraceComponent"}, {"type": "BoxCollider"}]}]})");
        HeadlessConfig config;
        config.content = content.Root();
        auto world = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(world) << world.Message();
        made = std::move(world).Value();
        made.world->SetEditMode(true);
    }

    // The camera returned belongs to the scene just loaded, so call this again after changing
    // scenes and do not keep the old reference.
    Camera& LoadWithCamera(const std::string& scene)
    {
        EXPECT_TRUE(made.world->LoadSceneNow(scene));
        made.world->Step();
        return *made.world->FindPath("Main Camera")->GetComponent<Camera>();
    }
};

// Gives a miss a name, so that a null pick can stand in the table like any other result.
std::string NameOf(const SceneObject* o) { return o ? o->Name() : "nothing"; }

} // namespace

TEST_F(EditorViewTest, APickTakesTheUiOnTopThenTheNearestColliderOrDrawnBounds)
{
    Camera& camera = LoadWithCamera("Room");
    World& world = *made.world;
    // Projects a world point through the Room camera, so the cases stay right if the camera or
    // screen size changes.
    auto at = [&](Vec3 p) { return Vec2(camera.WorldToScreenPoint(p)); };
    struct Case {
        const char* what;
        Vec2 screen;
        const char* picked;
    } cases[] = {
        {"the element drawn last of those under the point", Vec2(30, 30), "Button"},
        {"its parent where only the parent is", Vec2(150, 90), "Panel"},
        {"a collider before the bounds drawn behind it", at(Vec3(0, 0, 0)), "Crate"},
        {"drawn bounds without a collider", at(Vec3(3, 0, 0)), "Ghost"},
        {"a collider that draws nothing", at(Vec3(-3, 0, 0)), "Wire"},
        {"nothing under the point", Vec2(1270, 710), "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameOf(PickObject(world, camera, c.screen)), c.picked);
    }
    PickOptions skip;
    // Everything in the room belongs to the active scene, so skipping it must empty both kinds of
    // pick: the crate in the world and the button on the canvas.
    skip.skipScene = world.ActiveScene();
    EXPECT_EQ(PickObject(world, camera, at(Vec3(0, 0, 0)), skip), nullptr) << "objects of a skipped scene pass";
    EXPECT_EQ(PickObject(world, camera, Vec2(30, 30), skip), nullptr);

    Camera& flat = LoadWithCamera("Flat");
    auto flatAt = [&](Vec3 p) { return Vec2(flat.WorldToScreenPoint(p)); };
    EXPECT_EQ(NameOf(PickObject(world, flat, flatAt(Vec3(0, 0, 0)))), "Front") << "the 2D box nearer the camera";
    EXPECT_EQ(NameOf(PickObject(world, flat, flatAt(Vec3(2, 0, 0)))), "Back");
    EXPECT_EQ(NameOf(PickObject(world, flat, flatAt(Vec3(4, 0, 0)))), "nothing");
}

TEST_F(EditorViewTest, TheViewShowsTheUnsavedDocumentWithoutHooksAndAPlayTestRunsItAfresh)
{
    const std::filesystem::path file = content.Root() / "scenes/Traced.json";
    auto opened = EditSession::Open(*made.content, file);
    ASSERT_TRUE(opened) << opened.Message();
    EditSession& session = *opened.Value();
    World& world = *made.world;
    // Declared after the session it refers to, so it is destroyed first.
    EditorView view(world, *made.content, session);
    // The trace is shared beyond this test, so entries from earlier tests must go before the first
    // Sync builds the objects.
    TraceComponent::Trace().clear();
    ASSERT_TRUE(view.Sync());
    world.Step();
    // The key comes from the document and stays valid while the view rebuilds its objects, so it
    // is used right to the end, whereas object pointers are fetched again each time.
    const ObjectKey box = session.Outline().Find("Box")->Key();
    ASSERT_EQ(view.ObjectOf(box), world.FindObject("Box"));
    EXPECT_EQ(view.KeyOf(world.FindObject("Box")), box);
    ASSERT_NE(view.SceneCamera(), nullptr);
    EXPECT_FALSE(view.SceneCamera()->IsEnabled()) << "the editor draws through its own camera";

    // Box has no position in the file and starts at 0, so a move of 2 puts it at x = 2. The world
    // does not show this until Sync is called.
    ASSERT_TRUE(session.Move(box, Vec3(2, 0, 0)));
    ASSERT_TRUE(view.Sync());
    world.Step();
    EXPECT_FLOAT_EQ(world.FindObject("Box")->Position().x, 2.0f) << "the view follows the document";
    EXPECT_EQ(TraceComponent::Trace(), std::vector<std::string>{}) << "no hook of the game ran while editing";

    // A play-test: the unsaved state, the game's hooks, a store of its own that starts empty.
    Prefs().SetInt("AvailableClicks", 3);
    // Nothing has been saved, so finding Box at x = 2 during play shows that the game starts from
    // the session's text and not from the file.
    ASSERT_TRUE(view.StartPlay());
    EXPECT_FALSE(world.EditMode());
    // The 3 written just before must not be visible to the game.
    EXPECT_FALSE(Prefs().HasKey("AvailableClicks"));
    world.Step();
    EXPECT_FLOAT_EQ(world.FindObject("Box")->Position().x, 2.0f);
    const std::vector<std::string>& trace = TraceComponent::Trace();
    // A fatal check, because the next line reads the first entry.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0], "Box:OnCreate");
    // While playing, Sync succeeds without touching the world; a rebuild here would throw away the
    // running game.
    EXPECT_TRUE(view.Sync()) << "no rebuild while playing";
    EXPECT_TRUE(view.Playing());
    // Written into the play-test's own store, to be looked for once play has stopped.
    Prefs().SetInt("AvailableClicks", 1);

    view.StopPlay();
    // Cleared after StopPlay, so hooks that run while the game is taken down do not count against
    // the editing that follows.
    TraceComponent::Trace().clear();
    ASSERT_TRUE(view.Sync());
    world.Step();
    EXPECT_TRUE(world.EditMode());
    // Neither the 1 written during play nor the 3 written before it is found afterwards.
    EXPECT_FALSE(Prefs().HasKey("AvailableClicks")) << "what the play-test kept goes with it";
    EXPECT_EQ(view.ObjectOf(box), world.FindObject("Box"));
    EXPECT_EQ(TraceComponent::Trace(), std::vector<std::string>{});
}

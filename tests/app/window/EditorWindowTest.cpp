/*
 * Drives the editor window with synthetic SDL events and checks the outcome in the document, in
 * the view and in the files on disk. Each test copies a content tree into a scratch folder, fills
 * an EditorOptions and calls RunEditor, which calls back through onFrame. That callback is a small
 * state machine: a step checks what the previous step's events did, then pushes events for the
 * next, with a few frames between for the editor to handle them. The steps share locals captured
 * by reference, so their order matters, and the final step count shows whether the script ran to
 * its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/edit/NewFlatLevel.h"
#include "app/edit/window/Editor.h"
#include "app/edit/window/EditorWindow.h"
#include "app/heatmap/TapHeatmap.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchDir.h"

using namespace spy;
using namespace spy::edit;
using nlohmann::json;

namespace {

// The tests that start from this tree copy it first, because their saves write scenes and sprites
// back into the content folder.
const std::filesystem::path kBuilt = SPYGLASS_BUILT_CONTENT;

/// The frame just drawn, top row first.
heatmap::Picture Grab(SdlWindow& window)
{
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    // The GL function is looked up at run time through SDL, which needs a current GL context, so
    // this has to be called while the window's context is current.
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    heatmap::Picture p;
    p.width = window.DrawableWidth();
    p.height = window.DrawableHeight();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    read(0, 0, p.width, p.height, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, rows.data());
    p.rgba.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(p.width) * 4;
    // glReadPixels returns the bottom row first, so the rows are copied in reverse: with a height
    // of 720, output row 0 comes from input row 719. Callers can then index the picture with y
    // counted downwards, as window coordinates are.
    for (int y = 0; y < p.height; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(p.height - 1 - y) * stride, stride,
                    p.rgba.data() + static_cast<std::size_t>(y) * stride);
    return p;
}

// Builds a mouse event at a point in window coordinates, rounded to whole units. A type other than
// SDL_MOUSEMOTION is filled in as a left button event, and of those a type other than
// SDL_MOUSEBUTTONDOWN counts as a release.
SDL_Event Mouse(Uint32 type, const SdlWindow& window, Vec2 at)
{
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the motion and button members share storage. Returning here keeps
    // the button fields from overwriting the motion ones.
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window.Id();
        e.motion.x = static_cast<Sint32>(std::lround(at.x));
        e.motion.y = static_cast<Sint32>(std::lround(at.y));
        return e;
    }
    e.button.windowID = window.Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(at.x));
    e.button.y = static_cast<Sint32>(std::lround(at.y));
    return e;
}

// Builds a key press without a matching release. The modifiers travel inside this event and do not
// change SDL's global modifier state, which is why a Ctrl+click needs SDL_SetModState instead.
SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// SDL copies the event into its queue, so passing the address of the parameter is fine. Events
// pushed in one callback are delivered in the order they were pushed.
void Push(SDL_Event e) { SDL_PushEvent(&e); }

// Reads in binary mode so that comparisons are byte for byte, without newline translation. A file
// that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The position the file gives an object of its root list.
json PositionInFile(const std::filesystem::path& file, const std::string& name)
{
    // The last two arguments make malformed text throw and let the parser skip comments, which
    // plain JSON does not allow.
    json doc = json::parse(Read(file), nullptr, true, true);
    for (const json& o : doc["objects"])
        if (o["name"] == name) return o.value("position", json());
    // Null is the answer both for a name that is not in the root list and for an object that has
    // no position of its own. Children of root objects are not searched.
    return {};
}

} // namespace

// Nine steps, 0 to 8: pick, drag, undo, redo and save, check, play-test, return, duplicate, and
// close with the change discarded. What must hold across the whole run is checked after RunEditor
// returns.
TEST(EditorWindow, APickADragOfTheHandleAnUndoASaveAndAPlayTestAndBack)
{
    spytest::ScratchDir dir("spyglass-editor");
    const std::filesystem::path content = dir.Path() / "content";
    std::filesystem::copy(std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search", content,
                          std::filesystem::copy_options::recursive);
    // A scenario beside the scenes is no content for the checker.
    std::filesystem::remove(content / "play.json");
    const std::filesystem::path file = content / "scenes/Search.json";
    // Kept as raw bytes, because the undo in step 3 has to bring the document back to exactly this
    // text, formatting included.
    const std::string original = Read(file);
    EditorOptions options;
    options.content = content;
    options.scene = file;
    options.checkCommand = {SPYGLASS_BINARY, "check", content.string(), "--no-reachability"};
    options.frameLimit = 400;

    int step = 0;
    long waitUntil = 5;
    // A key rather than a pointer: later steps look the book up again, in the outline or in the
    // view, after edits and a play-test have come between.
    std::optional<ObjectKey> book;
    Vec3 cameraBefore(0.0f);
    float dragged = 0.0f;
    std::string labelInEdit, labelInPlay;
    // Starts as true so that the check after the run fails if the play-test step is never reached.
    // The two labels start out equal for the same reason, as they are expected to differ.
    bool editModeInPlay = true;
    options.onFrame = [&](Editor& editor, SdlWindow& window) {
        const long frame = static_cast<long>(editor.GetWorld().Time().FrameCount());
        // With a frame counter that rises by one, step 0 runs at frame 5, step 1 at frame 8, step
        // 2 at frame 11. The gap gives the pushed events time to be handled before their effect is
        // checked.
        if (frame < waitUntil) return;
        waitUntil = frame + 3;
        EditorView& view = editor.View();
        // The step advances before its body runs. An ASSERT that fails inside the lambda leaves
        // only this callback, not the test, so the script goes on with the next step instead of
        // repeating the failed one.
        switch (step++) {
        case 0: {
            // A click on the book in the view picks it.
            OutlineObject* o = editor.Session().Outline().Find("Book 2");
            ASSERT_NE(o, nullptr);
            book = o->Key();
            // The point comes from the view's object, not from the document's numbers, so the
            // click lands where the book is drawn.
            auto at = editor.WindowPointOfWorld(view.ObjectOf(*book)->Position());
            ASSERT_TRUE(at);
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, *at));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, *at));
            break;
        }
        case 1: {
            ASSERT_EQ(editor.Selection(), std::vector<ObjectKey>{*book}) << "the click picked the book";
            // Its move handle along x, dragged to the right.
            auto handle = editor.WindowPointOf("handle:x");
            ASSERT_TRUE(handle);
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, *handle));
            // Motions at 10, 20 and so on up to 60 pixels, and the release at 60 as well, so the
            // button comes up exactly where the last motion ended.
            for (int i = 1; i <= 6; ++i) Push(Mouse(SDL_MOUSEMOTION, window, *handle + Vec2(10.0f * i, 0.0f)));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, *handle + Vec2(60.0f, 0.0f)));
            break;
        }
        case 2: {
            json position = editor.Session().Outline().ObjectValue(*editor.Session().Outline().Find(*book), "position");
            dragged = position[0].get<float>();
            // The book starts at x = 1, as the check after the undo confirms, so this asks for
            // more than 0.2 units of travel. The exact distance depends on the camera and is kept
            // in `dragged` for the later comparisons.
            EXPECT_GT(dragged, 1.2f) << "the drag moved it right, in the document";
            EXPECT_FLOAT_EQ(position[1].get<float>(), 0.0f) << "and along x only";
            EXPECT_NEAR(view.ObjectOf(*book)->LocalPosition().x, dragged, 1e-4f) << "and in the view";
            Push(Key(SDLK_z, KMOD_LCTRL));
            break;
        }
        case 3:
            // One Ctrl+Z was sent for a drag made of six motions, so the whole drag has to count
            // as a single change for the text to match again.
            EXPECT_EQ(editor.Session().Text(), original) << "undone to the file's bytes";
            EXPECT_NEAR(view.ObjectOf(*book)->LocalPosition().x, 1.0f, 1e-4f);
            // Redo has to come before the save: in the other order the file would be written with
            // the undone position, and step 4 would find 1.0 instead of `dragged`.
            Push(Key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT));
            Push(Key(SDLK_s, KMOD_LCTRL));
            break;
        case 4: {
            EXPECT_NEAR(PositionInFile(file, "Book 2")[0].get<float>(), dragged, 1e-4f) << "redone and saved";
            EXPECT_TRUE(Read(file).starts_with(kEditorMark));
            // The save starts the check command, and its state is read just below, so the test
            // waits for the result first.
            editor.WaitForCheck();
            // The number of findings does not matter here, only that the check reached a result.
            // The singular ending is listed separately because a count of one is worded
            // differently.
            EXPECT_TRUE(editor.CheckState() == "clean" || editor.CheckState().ends_with("findings") ||
                        editor.CheckState().ends_with("finding"))
                << editor.CheckState();
            // Read before F5 so that the same label can be compared once the game has run. The
            // text is copied into a string and does not depend on the world it came from.
            labelInEdit = editor.GetWorld().FindPath("Canvas/RemainingText")->GetComponent<TextLabel>()->Text();
            cameraBefore = editor.EditorCamera()->Owner().Position();
            Push(Key(SDLK_F5));
            // Replaces the usual gap of 3 frames with 10, so that the play-test can start and the
            // game's own code can write the label before step 5 reads it.
            waitUntil = frame + 10;
            break;
        }
        case 5: {
            EXPECT_TRUE(editor.Playing());
            editModeInPlay = editor.GetWorld().EditMode();
            labelInPlay = editor.GetWorld().FindPath("Canvas/RemainingText")->GetComponent<TextLabel>()->Text();
            // Escape is the game's in a play-test: the editor keeps playing.
            Push(Key(SDLK_ESCAPE));
            break;
        }
        case 6:
            EXPECT_TRUE(editor.Playing());
            Push(Key(SDLK_F5));
            break;
        case 7:
            EXPECT_FALSE(editor.Playing());
            EXPECT_TRUE(editor.GetWorld().EditMode());
            EXPECT_EQ(editor.Selection(), std::vector<ObjectKey>{*book}) << "the selection as it was";
            ASSERT_NE(editor.EditorCamera(), nullptr);
            EXPECT_LT(glm::length(editor.EditorCamera()->Owner().Position() - cameraBefore), 1e-4f) << "and the camera";
            // An unsaved change, then the window's close: the editor asks first.
            Push(Key(SDLK_d, KMOD_LCTRL));
            {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                Push(quit);
            }
            break;
        case 8: {
            EXPECT_NE(editor.Question().find("Save the changes"), std::string::npos) << editor.Question();
            EXPECT_FALSE(editor.Done());
            auto discard = editor.WindowPointOf("answer:discard");
            ASSERT_TRUE(discard);
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, *discard));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, *discard));
            break;
        }
        default: break;
        }
    };
    // The drawn frame shows the x handle, red, where the editor says it is.
    bool handleSeen = false;
    // Runs once a frame is drawn and gives up early until something is selected, outside the
    // play-test, and the handle has a place on the screen. After one comparison `handleSeen` stops
    // it from grabbing more frames.
    options.onDrawn = [&](Editor& editor, SdlWindow& window) {
        if (handleSeen || editor.Selection().empty() || editor.Playing()) return;
        auto handle = editor.WindowPointOf("handle:x");
        if (!handle) return;
        heatmap::Picture frame = Grab(window);
        // The handle is given in window units but the picture is in drawable pixels, which differ
        // on a high-density display. With a window 1280 wide and a drawable 2560 wide, x = 400
        // becomes pixel 800.
        const int x = static_cast<int>(handle->x * window.DrawableWidth() / window.Width());
        const int y = static_cast<int>(handle->y * window.DrawableHeight() / window.Height());
        // Four bytes per pixel, rows from the top: the red byte is at i and the green one at i +
        // 1.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + x) * 4;
        EXPECT_GT(frame.rgba[i], 200) << "red";
        EXPECT_LT(frame.rgba[i + 1], 120);
        handleSeen = true;
    };
    LogCapture log;
    // A player's data folder, which neither the editor nor its play-test may touch.
    const std::filesystem::path data = dir.Path() / "player-data";
    // Set before RunEditor so that the editor sees it from its start. The test never creates the
    // folder itself, so finding it afterwards would mean that the run had written there.
    spytest::ScopedEnv dataDir("SPYGLASS_DATA_DIR", data.c_str());
    EXPECT_EQ(RunEditor(options), 0);
    EXPECT_FALSE(std::filesystem::exists(data)) << "the play-test kept its store to itself";
    EXPECT_TRUE(handleSeen);
    // Steps 0 to 8 make nine. A window that stayed open would push the count past nine through the
    // default case, so this also checks that the discard closed it.
    EXPECT_EQ(step, 9) << "every step ran before the window closed";
    // The fixture's level has no finish panel: the game says so when it starts in the play-test,
    // and only then (its hooks do not run while it is edited).
    EXPECT_EQ(log.Count(LogLevel::Error, "GameFinishCanvas не назначен в GameFinishManager!"), 1u);
    EXPECT_FALSE(editModeInPlay) << "the play-test ran the game's hooks";
    EXPECT_NE(labelInPlay, labelInEdit) << "the search controller wrote its count in the play-test";
    EXPECT_NEAR(PositionInFile(file, "Book 2")[0].get<float>(), dragged, 1e-4f) << "the discarded copy was not saved";
    EXPECT_EQ(PositionInFile(file, "Book 2 (1)"), json()) << "the discarded duplicate is not in the file";
}

// Four steps: choose the region tool, drag out a rectangle, type its name and save, then read the
// scene and the new sprite back from disk.
TEST(EditorWindow, ARegionDraggedOutOnTheFlatPictureAndNamedBecomesATargetOfTheLevel)
{
    spytest::ScratchDir dir("spyglass-editor-region");
    const std::filesystem::path content = dir.Path() / "content";
    // The whole tree is copied, not just the scene, because naming a region also writes a sprite
    // file under sprites/Pond.
    std::filesystem::copy(kBuilt, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = content / "scenes/Pond.json";
    EditorOptions options;
    options.content = content;
    options.scene = file;
    options.frameLimit = 200;
    int step = 0;
    long waitUntil = 5;
    Vec2 from(0.0f), to(0.0f);
    options.onFrame = [&](Editor& editor, SdlWindow& window) {
        const long frame = static_cast<long>(editor.GetWorld().Time().FrameCount());
        if (frame < waitUntil) return;
        waitUntil = frame + 3;
        switch (step++) {
        case 0: {
            auto tool = editor.WindowPointOf("tool:region");
            ASSERT_TRUE(tool) << "a flat level has the region tool";
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, *tool));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, *tool));
            break;
        }
        case 1: {
            ASSERT_EQ(editor.CurrentTool(), Editor::Tool::Region);
            // Around the ripple at the pond's bottom: 600..720 x 505..535 of the 1280 x 720 picture.
            FlatPicture picture;
            ASSERT_TRUE(FindFlatPicture(editor.Session(), picture));
            // Turns a picture pixel, counted from the top-left, into a world point. The picture's
            // x and y are its lower-left corner and z and w its size, so y is flipped: pixel (600,
            // 505) lies 600/1280 = 0.469 of the width from the left and 1 - 505/720 = 0.299 of the
            // height from the bottom.
            auto world = [&](float x, float y) {
                return Vec3(picture.world.x + x / 1280.0f * picture.world.z,
                            picture.world.y + (1.0f - y / 720.0f) * picture.world.w, 0.0f);
            };
            auto a = editor.WindowPointOfWorld(world(600.0f, 505.0f));
            auto b = editor.WindowPointOfWorld(world(720.0f, 535.0f));
            ASSERT_TRUE(a && b);
            from = *a;
            to = *b;
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, from));
            // Moves in fifths of the way, so the last motion falls on `to`, where the button is
            // then released.
            for (int i = 1; i <= 5; ++i) Push(Mouse(SDL_MOUSEMOTION, window, from + (to - from) * (i / 5.0f)));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, to));
            break;
        }
        case 2: {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            // SDL's text event holds a small fixed buffer of 32 bytes, terminator included, so a
            // name pushed this way has to be short. Return confirms the name before Ctrl+S saves.
            std::strcpy(text.text.text, "Ripple");
            Push(text);
            Push(Key(SDLK_RETURN));
            Push(Key(SDLK_s, KMOD_LCTRL));
            break;
        }
        case 3: {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // Pushed ahead of the checks so that the run still ends when the missing-object case
            // below breaks out early.
            Push(quit);
            EXPECT_FALSE(editor.Session().IsModified()) << editor.Message();
            json doc = json::parse(Read(file), nullptr, true, true);
            json bench, manager;
            for (const json& o : doc["objects"]) {
                if (o["name"] == "Ripple") bench = o;
                if (o["name"] == "Manager") manager = o["components"][0];
            }
            EXPECT_FALSE(bench.is_null()) << "the region became an object";
            if (bench.is_null()) break;
            EXPECT_EQ(manager["TargetObjs"].back(), "Ripple") << "at the end of the level's targets";
            json icon = json::parse(Read(content / "sprites/Pond/Ripple.json"));
            // The rectangle spans 720 - 600 = 120 across, and its lower edge is 720 - 535 = 185
            // from the bottom. The tolerances allow for mouse positions rounded to whole window
            // units; the width gets more because both of its ends are rounded.
            EXPECT_NEAR(icon["rect"][0].get<float>(), 600.0f, 3.0f);
            EXPECT_NEAR(icon["rect"][2].get<float>(), 120.0f, 4.0f) << icon.dump();
            EXPECT_NEAR(icon["rect"][1].get<float>(), 720.0f - 535.0f, 3.0f) << "texels count from the bottom";
            break;
        }
        default: break;
        }
    };
    EXPECT_EQ(RunEditor(options), 0);
    EXPECT_EQ(step, 4);
}

// Twenty steps on one scene. Steps 0 to 12 edit through the tree, inspector, handles and palette,
// step 13 checks that undo restored the file, and the rest cover findings and a file changed on
// disk.
TEST(EditorWindow, TheTreeTheInspectorAndThePaletteEditInPlaceAndUndoToTheFile)
{
    spytest::ScratchDir dir("spyglass-editor-tree");
    const std::filesystem::path content = dir.Path() / "content";
    std::filesystem::copy(kBuilt, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = content / "scenes/Level1.json";
    const std::string original = Read(file);
    EditorOptions options;
    options.content = content;
    options.scene = file;
    options.height = 1000;
    options.checkCommand = {SPYGLASS_BINARY, "check", content.string(), "--no-reachability"};
    options.frameLimit = 400;
    int step = 0;
    long waitUntil = 5;
    Vec3 before(0.0f);
    float turnedFrom = 0.0f;
    auto click = [](SdlWindow& window, Vec2 at) {
        Push(Mouse(SDL_MOUSEBUTTONDOWN, window, at));
        Push(Mouse(SDL_MOUSEBUTTONUP, window, at));
    };
    // Paths in selection order, which step 3 relies on. A key whose object is no longer in the
    // outline is left out.
    auto selected = [](Editor& editor) {
        std::vector<std::string> paths;
        for (const ObjectKey& k : editor.Selection())
            if (OutlineObject* o = editor.Session().Outline().Find(k))
                paths.push_back(editor.Session().Outline().PathOf(*o));
        return paths;
    };
    // `erase` has to match the length of the value being replaced, for example 5 for "Cup 2", or
    // part of the old text would remain in front of the new. Return then confirms the field.
    auto retype = [](std::size_t erase, const char* text) {
        for (std::size_t i = 0; i < erase; ++i) Push(Key(SDLK_BACKSPACE));
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, text);
        Push(e);
        Push(Key(SDLK_RETURN));
    };
    options.onFrame = [&](Editor& editor, SdlWindow& window) {
        const long frame = static_cast<long>(editor.GetWorld().Time().FrameCount());
        if (frame < waitUntil) return;
        waitUntil = frame + 3;
        SceneOutline& outline = editor.Session().Outline();
        // Finds a control by its id. One that is not on the screen is reported as a failure and
        // answered with a point outside the window, so the step can carry on without clicking
        // something else.
        auto at = [&](const std::string& id) {
            auto p = editor.WindowPointOf(id);
            EXPECT_TRUE(p) << id << " is not on the screen";
            return p.value_or(Vec2(-100.0f));
        };
        switch (step++) {
        case 0:
            // The canvas's rows folded away, the room's objects are all in sight.
            click(window, at("fold:Canvas"));
            break;
        case 1: click(window, at("row:Cup 1")); break;
        case 2:
            // Ctrl+click adds a row to the selection.
            EXPECT_EQ(selected(editor), std::vector<std::string>{"Cup 1"});
            // Mouse events carry no modifiers, so Ctrl has to be held in SDL's global state. It
            // stays set until the next step because the click is handled only after this callback
            // returns.
            SDL_SetModState(KMOD_LCTRL);
            click(window, at("row:Cup 2"));
            break;
        case 3:
            SDL_SetModState(KMOD_NONE);
            EXPECT_EQ(selected(editor), (std::vector<std::string>{"Cup 1", "Cup 2"}));
            // The last selected is the inspector's: its name typed anew.
            click(window, at("value:field:object:0:name:"));
            retype(5, "Mug");
            break;
        case 4:
            EXPECT_NE(outline.Find("Mug"), nullptr) << editor.Message();
            click(window, at("value:field:HiddenObject:0:animationDuration:"));
            retype(3, "0.5");
            break;
        case 5: {
            OutlineObject* mug = outline.Find("Mug");
            ASSERT_NE(mug, nullptr);
            const TypeInfo* hidden = TypeRegistry::Find("HiddenObject");
            // The value is compared as the document holds it, found through the type registry. 0.5
            // has an exact binary form, so plain equality is enough.
            EXPECT_EQ(
                outline.ValueOf(*outline.FindComponent(*mug, *hidden, 0), *hidden->FindField("animationDuration")), 0.5)
                << editor.Message();
            // Dragged in the tree onto the table: under it.
            const Vec2 from = at("row:Mug"), to = at("row:Table");
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, from));
            for (int i = 1; i <= 4; ++i) Push(Mouse(SDL_MOUSEMOTION, window, from + (to - from) * (i / 4.0f)));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, to));
            break;
        }
        case 6: {
            OutlineObject* mug = outline.Find("Table/Mug");
            ASSERT_NE(mug, nullptr) << editor.Message();
            // A position relative to the table, the mug's new parent. Step 7 measures the move
            // against it in the same terms.
            before = outline.LocalPosition(*mug);
            // With snapping on, its square dragged over the ground.
            Push(Key(SDLK_g));
            const Vec2 from = at("handle:plane");
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, from));
            for (int i = 1; i <= 4; ++i) Push(Mouse(SDL_MOUSEMOTION, window, from + Vec2(12.0f, 8.0f) * float(i)));
            Push(Mouse(SDL_MOUSEBUTTONUP, window, from + Vec2(48.0f, 32.0f)));
            break;
        }
        case 7: {
            const Vec3 moved = outline.LocalPosition(*outline.Find("Table/Mug"));
            EXPECT_GT(glm::length(moved - before), 0.2f) << "moved";
            EXPECT_FLOAT_EQ(moved.y, before.y) << "on the ground plane";
            // A multiple of 0.25 times 4 is a whole number: 1.25 gives 5, while 1.3 gives 5.2 and
            // would fail.
            for (float v : {moved.x, moved.z}) EXPECT_FLOAT_EQ(std::round(v * 4.0f), v * 4.0f) << "in steps of 0.25";
            // Snapping off, the view centred on it (F), the rotate tool's ring turned a quarter about up.
            Push(Key(SDLK_g));
            Push(Key(SDLK_f));
            Push(Key(SDLK_e));
            break;
        }
        case 8: {
            auto centre =
                editor.WindowPointOfWorld(editor.View().ObjectOf(outline.Find("Table/Mug")->Key())->Position());
            ASSERT_TRUE(centre);
            turnedFrom = outline.LocalEuler(*outline.Find("Table/Mug")).y;
            // Grabs the ring 70 pixels right of the centre and follows the circle in steps of 15
            // degrees up to 90. Window y grows downwards, so the minus before the sine moves the
            // mouse up, and the release at (0, -70) is where the last motion ended.
            Push(Mouse(SDL_MOUSEBUTTONDOWN, window, *centre + Vec2(70.0f, 0.0f)));
            for (int i = 1; i <= 6; ++i) {
                const float a = glm::radians(15.0f * float(i));
                Push(Mouse(SDL_MOUSEMOTION, window, *centre + Vec2(std::cos(a), -std::sin(a)) * 70.0f));
            }
            Push(Mouse(SDL_MOUSEBUTTONUP, window, *centre + Vec2(0.0f, -70.0f)));
            break;
        }
        case 9: {
            const float turned = outline.LocalEuler(*outline.Find("Table/Mug")).y;
            // The absolute value is taken, so the size of the turn is tested but not its
            // direction.
            EXPECT_NEAR(std::fabs(turned - turnedFrom), 90.0f, 0.5f) << turnedFrom << " -> " << turned;
            Push(Key(SDLK_w));
            click(window, at("palette"));
            break;
        }
        case 10: click(window, at("palette:models/car_red.glb")); break;
        case 11: {
            // Beside the selection (under its parent), at the middle of the view: where F centred it.
            EXPECT_EQ(selected(editor), std::vector<std::string>{"Table/car_red"}) << editor.Message();
            OutlineObject* car = outline.Find("Table/car_red");
            ASSERT_TRUE(car && car->blueprint == "models/car_red.glb");
            ASSERT_NE(editor.View().ObjectOf(car->Key()), nullptr) << "in the view";
            const Vec3 mug = editor.View().ObjectOf(outline.Find("Table/Mug")->Key())->Position();
            EXPECT_LT(glm::length(editor.View().ObjectOf(car->Key())->Position() - mug), 1e-3f);
            click(window, at("palette"));
            Push(Key(SDLK_DELETE));
            break;
        }
        case 12:
            EXPECT_EQ(outline.Find("Table/car_red"), nullptr);
            // One undo for each change so far: the rename, the duration, the move under the table,
            // the snapped drag, the rotation, the placed car and its deletion. A new edit in an
            // earlier step needs one more here.
            for (int i = 0; i < 7; ++i) Push(Key(SDLK_z, KMOD_LCTRL));
            break;
        case 13:
            EXPECT_EQ(editor.Session().Text(), original) << "every change undone";
            click(window, at("row:Cup 1"));
            break;
        case 14:
            // A counter that is not there, saved: the check after the save finds it.
            click(window, at("value:field:HiddenObject:0:uiElementName:"));
            retype(std::strlen("CupCounter"), "Nowhere");
            Push(Key(SDLK_s, KMOD_LCTRL));
            break;
        case 15: editor.WaitForCheck(); break;
        case 16: {
            // Starts at the number of findings, which means "not found", so the ASSERT below stops
            // the step before an index out of range is used.
            std::size_t finding = editor.Findings().size();
            for (std::size_t i = 0; i < editor.Findings().size(); ++i)
                if (editor.Findings()[i].find("\"Nowhere\"") != std::string::npos) finding = i;
            ASSERT_LT(finding, editor.Findings().size()) << editor.CheckState();
            EXPECT_NE(editor.Findings()[finding].find("object \"Cup 1\""), std::string::npos);
            // A click on it selects its object.
            Push(Key(SDLK_ESCAPE));
            click(window, at(fmt::format("finding:{}", finding)));
            break;
        }
        case 17:
            EXPECT_EQ(selected(editor), std::vector<std::string>{"Cup 1"});
            // The file changed by another hand meanwhile: a save asks before it overwrites it.
            std::ofstream(file, std::ios::binary) << original;
            // Duplicating Cup 1 gives the session something unsaved. The copy is named "Cup 4",
            // which the last check looks for in the overwritten file.
            Push(Key(SDLK_d, KMOD_LCTRL));
            Push(Key(SDLK_s, KMOD_LCTRL));
            break;
        case 18:
            EXPECT_NE(editor.Question().find("changed on disk"), std::string::npos) << editor.Question();
            EXPECT_EQ(Read(file), original) << "not overwritten before the answer";
            click(window, at("answer:overwrite"));
            break;
        case 19: {
            EXPECT_FALSE(editor.Session().IsModified()) << editor.Message();
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Push(quit);
            break;
        }
        default: break;
        }
    };
    EXPECT_EQ(RunEditor(options), 0);
    // Steps 0 to 19 make twenty. A question at the close would have kept the window open and let
    // the count run on.
    EXPECT_EQ(step, 20) << "every step ran, and the window closed without asking";
    const std::string saved = Read(file);
    EXPECT_NE(saved.find("\"uiElementName\": \"Nowhere\""), std::string::npos);
    EXPECT_NE(saved.find("\"name\": \"Cup 4\""), std::string::npos) << "the duplicate, saved over the other change";
}

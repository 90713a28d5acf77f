/*
 * Opens a small scene in an edit session, changes it through the session's calls, and checks the
 * resulting text, the list of changes, the undo history and the file on disk. The fixture writes
 * the scene to a scratch folder and keeps its exact text, which most tests compare with after an
 * undo or a refused edit. Objects are addressed by keys looked up from their paths, while
 * references between objects are checked by building real scene objects from the session's text.
 * Edits stay in memory until a save, so opening again brings back the scene as it is on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include "app/edit/EditSession.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using namespace spy::edit;
using nlohmann::json;

namespace {

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A content folder with one scene written as the generator writes scenes, opened for editing
/// in a world in edit mode.
struct EditSessionTest : ::testing::Test {
    // Members are destroyed in reverse order: the session goes first, then the world and content
    // library it was opened on, and the scratch folder last. Keep the declarations in this order.
    spytest::TempContent content;
    HeadlessWorld made;
    std::unique_ptr<EditSession> session;
    // The exact text written to Room.json, newline at the end included. It is the baseline for
    // undo, refused edits and unchanged saves.
    std::string original;

    void SetUp() override
    {
        RegisterEngineContent();
        content.SceneList({"Room"});
        content.Write("Data/Probe.json", R"({"type": "ProbeData"})");
        // Shade exists in the blueprint and not in the scene file. Setting a field on "Lamp
        // 1/Shade" is therefore an override stored with the copy, and renaming it is refused.
        content.Write("blueprints/Lamp.json", R"({"type": "Blueprint", "object": {"name": "Lamp", "children": [
            {"name": "Shade", "position": [0, 1, 0], "components": [{"type": "Probe", "number": 1}]}]}})");
        // The references here are what the tests lean on: Cup targets Book, while Pointer targets
        // Cup, traces Book's TraceComponent and has a listener on Book's Probe. Renaming, deleting
        // or reordering these objects in the fixture changes what several tests prove. The
        // json::array calls are needed because nlohmann reads a braced list of string-first pairs
        // as an object.
        json scene = {
            {"objects",
             json::array(
                 {{{"name", "Shelf"},
                   {"position", {0, 1, 0}},
                   {"children",
                    json::array({{{"name", "Cup"},
                                  {"position", {1, 0, 0}},
                                  {"components",
                                   json::array({{{"type", "Probe"}, {"target", "Shelf/Book"}, {"text", "cup"}}})}},
                                 {{"name", "Book"},
                                  {"components", json::array({{{"type", "TraceComponent"}}, {{"type", "Probe"}}})}}})}},
                  {{"name", "Pointer"},
                   {"components", json::array({{{"type", "Probe"},
                                                {"target", "Shelf/Cup"},
                                                {"trace", "Shelf/Book"},
                                                {"onPoke", json::array({{{"object", "Shelf/Book"},
                                                                         {"component", "Probe"},
                                                                         {"operation", "Poke"}}})}}})}},
                  {{"name", "Lamp 1"}, {"blueprint", "blueprints/Lamp"}}})}};
        // The generator's layout: one space a level.
        original = scene.dump(1) + "\n";
        content.Write("scenes/Room.json", original);
        Open();
    }

    // Starts again from Room.json on disk with a new world and an empty undo history. It does not
    // rewrite the file, so a test that has saved gets its saved scene back and not the fixture's
    // text. A failed ASSERT returns from this method; during SetUp, gtest then skips the test
    // body.
    void Open()
    {
        // The session was opened on the content library held by made, so it has to go before made
        // is cleared.
        session.reset();
        made = {};
        HeadlessConfig config;
        config.content = content.Root();
        auto world = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(world) << world.Message();
        made = std::move(world).Value();
        // Edit mode is switched on before the session opens, so no edit is ever made against a
        // world in play.
        made.world->SetEditMode(true);
        auto opened = EditSession::Open(*made.content, content.Root() / "scenes/Room.json");
        ASSERT_TRUE(opened) << opened.Message();
        session = std::move(opened).Value();
    }

    // Turns a path such as "Shelf/Cup" into the key that the session's edits take. An unknown path
    // records a failure with the outline's own explanation and returns an empty key, so the test
    // carries on. Paths are those of the moment: after Shelf is renamed to Rack, ask for
    // "Rack/Cup".
    ObjectKey Key(const std::string& path)
    {
        std::string problem;
        OutlineObject* o = session->Outline().Find(path, &problem);
        EXPECT_NE(o, nullptr) << problem;
        return o ? o->Key() : ObjectKey{};
    }

    /// The scene built from the session's text, as the game would load it.
    std::vector<std::unique_ptr<SceneObject>> Built()
    {
        // The last argument lets the parser skip comments, which scene text may hold; plain JSON
        // parsing would throw on them.
        auto built = made.content->BuildSceneDocument(json::parse(session->Text(), nullptr, true, true), "Room");
        EXPECT_TRUE(built) << (built ? "" : built.Message());
        return built ? std::move(built).Value() : std::vector<std::unique_ptr<SceneObject>>{};
    }
};

// Splits the path at its first slash: for "Rack/Cup" it looks for a root named Rack and asks that
// root for "Cup". The first root of a name wins, and a later root of the same name is not tried
// even when the rest of the path is missing under the first. An unknown root gives null.
SceneObject* Find(const std::vector<std::unique_ptr<SceneObject>>& roots, const std::string& path)
{
    std::string first = path.substr(0, path.find('/'));
    for (const auto& r : roots)
        if (r->Name() == first)
            return path.find('/') == std::string::npos ? r.get() : r->FindPath(path.substr(path.find('/') + 1));
    return nullptr;
}

} // namespace

// Each case must be one undo step, however many places in the text it touches. Renaming Shelf, for
// example, also has to rewrite the references that pass through it, and a single undo must take
// back both.
TEST_F(EditSessionTest, EveryEditIsUndoneToTheVeryBytesAndRedoneToWhatItMade)
{
    struct Case {
        const char* what;
        // The fixture is passed in so that a key is looked up when the edit runs, after that
        // case's own Open, and not while the table is being built.
        std::function<Result<void>(EditSession&, EditSessionTest&)> edit;
    } cases[] = {
        {"a field set",
         [](EditSession& s, EditSessionTest& t) { return s.Set(t.Key("Shelf/Cup"), "Probe", 0, "number", 8); }},
        {"a move", [](EditSession& s, EditSessionTest& t) { return s.Move(t.Key("Shelf"), Vec3(0.5f, 0, 0)); }},
        {"a rename",
         [](EditSession& s, EditSessionTest& t) { return s.Set(t.Key("Shelf"), "object", 0, "name", "Rack"); }},
        {"a duplicate",
         [](EditSession& s, EditSessionTest& t) {
             // Duplicate and Add return a key with their result. The table needs only success or
             // the error, so the key is dropped and the error passed on.
             auto r = s.Duplicate(t.Key("Shelf"));
             return r ? Result<void>() : Result<void>(r.GetError());
         }},
        {"a delete", [](EditSession& s, EditSessionTest& t) { return s.Delete(t.Key("Shelf/Book")); }},
        {"a copy added",
         [](EditSession& s, EditSessionTest& t) {
             // The parent is passed by pointer because null means the root, so the key needs a
             // local variable to point at.
             ObjectKey shelf = t.Key("Shelf");
             auto r = s.Add(&shelf, "blueprints/Lamp", "Lamp 2", Vec3(1, 2, 3));
             return r ? Result<void>() : Result<void>(r.GetError());
         }},
        {"a re-parent",
         [](EditSession& s, EditSessionTest& t) {
             ObjectKey p = t.Key("Pointer");
             return s.Reparent(t.Key("Shelf/Cup"), &p, 0);
         }},
        {"a re-parent to the root, a level up",
         [](EditSession& s, EditSessionTest& t) { return s.Reparent(t.Key("Shelf/Book"), nullptr, 99); }},
        {"an override inside a copy",
         [](EditSession& s, EditSessionTest& t) { return s.Set(t.Key("Lamp 1/Shade"), "Probe", 0, "text", "lit"); }},
        {"a component added",
         [](EditSession& s, EditSessionTest& t) { return s.AddComponent(t.Key("Pointer"), "TraceComponent"); }},
        {"a component removed",
         [](EditSession& s, EditSessionTest& t) {
             // Pointer's trace refers to this very component, so the trial build below also covers
             // a reference whose component has gone while its object stays.
             return s.RemoveComponent(t.Key("Shelf/Book"), "TraceComponent", 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case its own history and the unedited scene, so the counts from Undo and Redo
        // do not depend on the cases before it.
        Open();
        auto r = c.edit(*session, *this);
        ASSERT_TRUE(r) << r.Message();
        const std::string after = session->Text();
        EXPECT_NE(after, original);
        EXPECT_TRUE(session->TrialBuild()) << "the edited scene loads";
        // Asks for more steps than there are; the return value is how many were really undone. A
        // result of 2 would mean that the edit had been split into two steps.
        EXPECT_EQ(session->Undo(5), 1);
        EXPECT_EQ(session->Text(), original) << "undone to the bytes it was read from";
        // Being unmodified and having no changes must both follow from the undo, not just the
        // matching text.
        EXPECT_FALSE(session->IsModified());
        EXPECT_TRUE(session->Changes().empty());
        EXPECT_EQ(session->Redo(5), 1);
        EXPECT_EQ(session->Text(), after);
    }
}

TEST_F(EditSessionTest, ReferencesFollowAnObjectThatIsRenamedMovedCopiedOrDeleted)
{
    // Cup and Pointer both hold paths that begin with "Shelf/", so each of those references has to
    // be rewritten to "Rack/".
    ASSERT_TRUE(session->Set(Key("Shelf"), "object", 0, "name", "Rack"));
    {
        // The block ends the life of the built objects before the next edit; each stage builds its
        // own from the text of that moment.
        auto roots = Built();
        spytest::Probe* pointer = Find(roots, "Pointer")->GetComponent<spytest::Probe>();
        EXPECT_EQ(pointer->target.Get(), Find(roots, "Rack/Cup")) << "the path follows the rename";
        EXPECT_EQ(Find(roots, "Rack/Cup")->GetComponent<spytest::Probe>()->target.Get(), Find(roots, "Rack/Book"));
    }
    // The copy needs a name of its own beside Rack, and gets "Rack (1)".
    auto copy = session->Duplicate(Key("Rack"));
    ASSERT_TRUE(copy) << copy.Message();
    EXPECT_EQ(session->Outline().PathOf(*session->Outline().Find(copy.Value())), "Rack (1)");
    {
        auto roots = Built();
        EXPECT_EQ(Find(roots, "Rack (1)/Cup")->GetComponent<spytest::Probe>()->target.Get(),
                  Find(roots, "Rack (1)/Book"))
            << "a reference inside the copy points into the copy";
    }
    // Two books exist by now. References to the deleted one must become null and must not slip
    // over to the copy's book.
    ASSERT_TRUE(session->Delete(Key("Rack/Book")));
    {
        auto roots = Built();
        EXPECT_EQ(Find(roots, "Pointer")->GetComponent<spytest::Probe>()->trace.Get(), nullptr);
        EXPECT_EQ(Find(roots, "Rack/Cup")->GetComponent<spytest::Probe>()->target.Get(), nullptr);
    }
    // Starts as false, so the test also fails if no change to onPoke is listed at all. The emptied
    // list has to appear as an empty array.
    bool listenerGone = false;
    for (const Change& c : session->Changes())
        if (c.object == "Pointer" && c.field == "onPoke") listenerGone = c.after == json::array();
    EXPECT_TRUE(listenerGone) << "the listener on the deleted object goes with it";
}

TEST_F(EditSessionTest, ValuesOfTheWrongKindAreRefusedNamingTheObjectComponentAndField)
{
    struct Case {
        const char* path;
        const char* component;
        const char* field;
        json value;
        // A part of the expected message, not the whole of it, so the text around it may change.
        const char* problem;
    } cases[] = {
        {"Shelf/Cup", "Probe", "number", "eight", "field \"number\": expected an integer, got a string"},
        {"Shelf/Cup", "Probe", "number", 1e12, "expected an integer, got a number"},
        {"Shelf/Cup", "Probe", "mood", "Sleepy", "unknown value \"Sleepy\""},
        {"Shelf/Cup", "Probe", "target", "Nowhere", "no object \"Nowhere\" in this file"},
        {"Shelf/Cup", "Probe", "trace", "Shelf/Cup", "object \"Shelf/Cup\" has no TraceComponent"},
        {"Shelf/Cup", "Probe", "data", "Data/Missing", "Missing"},
        {"Shelf/Cup", "Probe", "route", json::array({{{"wait", "long"}}}), "[0]: wait: expected a number"},
        {"Shelf/Cup", "Probe", "calls", json::array(), "no field \"calls\""},
        {"Shelf/Cup", "Probe", "offset", {1, 2}, "expected an array of 3 numbers"},
        {"Shelf/Cup", "Nope", "x", 1, "component \"Nope\", field \"x\": unknown component type"},
        {"Shelf/Cup", "TraceComponent", "label", "x", "object \"Shelf/Cup\" has no component \"TraceComponent\""},
        {"Shelf/Cup", "transform", "scale", "big", "expected an array of 3 numbers or one number"},
        {"Shelf/Cup", "object", "name", "a/b", "cannot hold \"/\""},
        {"Lamp 1/Shade", "object", "name", "Bright", "named by the blueprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        auto r = session->Set(Key(c.path), c.component, 0, c.field, c.value);
        // Stops the test at the first edit that is wrongly accepted. The session is shared by all
        // the cases, so such an edit would upset the ones after it.
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.problem), std::string::npos) << r.Message();
        EXPECT_EQ(session->Text(), original) << "a refused edit changes nothing";
    }
    // Refused edits must not leave empty steps in the undo history either.
    EXPECT_FALSE(session->CanUndo());
}

TEST_F(EditSessionTest, TheSaveIsAtomicLeavesAFileChangedOnDiskAloneAndNeverWritesOneThatWouldNotLoad)
{
    const std::filesystem::path file = content.Root() / "scenes/Room.json";
    ASSERT_TRUE(session->Save());
    EXPECT_EQ(Read(file), original) << "unchanged, saved byte for byte";

    ASSERT_TRUE(session->Set(Key("Shelf/Cup"), "Probe", 0, "number", 8));
    // One added space leaves the JSON meaning the same, yet it must count as a change made on
    // disk.
    content.Write("scenes/Room.json", original + " ");
    auto refused = session->Save();
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Message().find("changed on disk since it was loaded"), std::string::npos) << refused.Message();
    EXPECT_EQ(Read(file), original + " ");
    // Overwrite drops the outside change on purpose and writes the session's own text.
    ASSERT_TRUE(session->Save(OnDiskChange::Overwrite));
    const std::string saved = Read(file);
    EXPECT_TRUE(saved.starts_with(std::string(kEditorMark) + "\n")) << "a changed scene is marked as the editor's";
    EXPECT_NE(saved.find("\"number\": 8"), std::string::npos);
    // Catches a temporary file left behind by any of the saves so far, the refused one included.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "Room.json") << "no file left beside it";

    // A content file the scene needs went away: the text would not load, so it is not written.
    ASSERT_TRUE(session->Set(Key("Shelf/Cup"), "Probe", 0, "data", "Data/Probe"));
    // The field had to be set while Data/Probe still existed, since a value naming missing data is
    // refused. The file goes afterwards, and the library is told to forget it as well, so that the
    // save has to notice the loss.
    std::filesystem::remove(content.Root() / "Data/Probe.json");
    made.content->Forget("Data/Probe");
    auto broken = session->Save();
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.Message().find("would not load"), std::string::npos) << broken.Message();
    EXPECT_EQ(Read(file), saved);

    // A folder that takes no new files: the write fails and the file stays whole.
    content.Write("Data/Probe.json", R"({"type": "ProbeData"})");
    // Without write permission on the folder no file can be created or renamed in it, although
    // Room.json itself could still be written in place. The expected failure therefore shows that
    // the save goes through a new file.
    chmod(file.parent_path().c_str(), 0555);
    auto denied = session->Save();
    // Restored before the checks, because a failing ASSERT would leave the test with a folder that
    // cannot be cleaned up.
    chmod(file.parent_path().c_str(), 0755);
    // Root is not held back by permission bits, so for root the save may succeed and nothing is
    // checked.
    if (geteuid() != 0) {
        ASSERT_FALSE(denied);
        EXPECT_EQ(Read(file), saved);
    }
}

TEST_F(EditSessionTest, ChangesAreTheNetDifferenceFromWhatWasLoaded)
{
    const ObjectKey cup = Key("Shelf/Cup");
    // Move adds to the position: Cup starts at x = 1 and two moves of 1 take it to 3. The list
    // must show one change from 1 to 3, not two.
    ASSERT_TRUE(session->Move(cup, Vec3(1, 0, 0)));
    ASSERT_TRUE(session->Move(cup, Vec3(1, 0, 0)));
    ASSERT_TRUE(session->Set(cup, "Probe", 0, "number", 5));
    ASSERT_TRUE(session->Set(cup, "Probe", 0, "number", 3)) << "back to the default";
    auto added = session->Add(nullptr, "blueprints/Lamp", "Lamp 2", Vec3(0));
    ASSERT_TRUE(added);
    // Lamp 2 is new since the load, so its position is part of the addition and gets no entry of
    // its own.
    ASSERT_TRUE(session->Set(added.Value(), "transform", 0, "position", {1, 1, 1}));
    // Added and deleted again within the session, Lamp 3 must leave no entry.
    auto gone = session->Add(nullptr, "blueprints/Lamp", "Lamp 3", Vec3(0));
    ASSERT_TRUE(gone);
    ASSERT_TRUE(session->Delete(gone.Value()));
    std::vector<json> changes;
    for (const Change& c : session->Changes()) changes.push_back(c.ToJson());
    // The order of the entries counts, as these are arrays. Whole and decimal numbers compare by
    // value, so 3.0 matches 3.
    EXPECT_EQ(json(changes), json::parse(R"([
        {"object": "Shelf/Cup", "component": "transform", "field": "position", "before": [1, 0, 0], "after": [3.0, 0, 0]},
        {"object": "Lamp 2", "added": true}])"));
}

TEST_F(EditSessionTest, ARenameOrMoveThatWouldTurnAReferenceToAnotherObjectIsRefused)
{
    // References name the first object of each name: "Shelf/Cup" is the cup, never a second one.
    struct Case {
        const char* what;
        std::function<Result<void>()> edit;
        const char* problem;
    } cases[] = {
        {"the book renamed after the cup before it",
         [&] { return session->Set(Key("Shelf/Book"), "object", 0, "name", "Cup"); }, "another object"},
        {"the book, renamed, moved to the root after the pointer of that name",
         [&] {
             // This rename is allowed, as nothing else under Shelf is called Pointer. The clash
             // comes with the move, where the path "Pointer" would find the older root first.
             auto r = session->Set(Key("Shelf/Book"), "object", 0, "name", "Pointer");
             if (!r) return r;
             // 99 lies beyond the last root, so the object would go to the end, behind the
             // existing Pointer.
             return session->Reparent(Key("Shelf/Pointer"), nullptr, 99);
         },
         "another object"},
        {"the cup renamed after the book after it, whose references it would take",
         [&] { return session->Set(Key("Shelf/Cup"), "object", 0, "name", "Book"); }, "another object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        auto r = c.edit();
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.problem), std::string::npos) << r.Message();
        // The second case has a rename that succeeded before its move was refused, and this takes
        // it back. In the other cases there is nothing to undo.
        session->Undo(5);
        EXPECT_EQ(session->Text(), original) << "nothing of it stays";
    }
    // A name nothing else has still renames, and the references follow.
    Open();
    ASSERT_TRUE(session->Set(Key("Shelf/Book"), "object", 0, "name", "Tome"));
    auto roots = Built();
    EXPECT_EQ(Find(roots, "Pointer")->GetComponent<spytest::Probe>()->trace.Get(),
              Find(roots, "Shelf/Tome")->GetComponent<spytest::TraceComponent>());
}

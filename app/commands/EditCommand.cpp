/*
 * Opens a scene for editing, in a window or by a script of steps. Options, content folder, script
 * and display are checked before anything is made, so these mistakes end the run with the content
 * untouched. Then a headless world supplies the content library, the scene's file is found or a
 * new flat level is made, and a session is opened on it. A script runs in that session and its
 * report goes to stdout; without one the session served as a test, and the window starts over from
 * the same file.
 */
#include "app/commands/Commands.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "app/edit/EditScript.h"
#include "app/edit/EditSession.h"
#include "app/edit/NewFlatLevel.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonFile.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/edit/window/EditorWindow.h"
#endif

namespace spy::commands {

const char* const kEditUsage = R"(  spyglass edit SCENE [--content DIR] [--script EDITS.json]
  spyglass edit --new-flat PICTURE NAME [--content DIR] [--script EDITS.json]
      Opens a scene of the content in the level editor: the scene as its file describes it,
      the object tree, an inspector of every component's values, picking, handles, a palette
      of blueprints and models, findables, undo and redo (Ctrl+Z, Ctrl+Shift+Z), Ctrl+S to
      save (format kept, `spyglass check` run after), F5 to play-test and back (see
      docs/tools.md). Needs a display, as `play` does.
      SCENE             a scene of the content's scene list, or its file under scenes/
      --content DIR     the content folder (default: the shipped content); edit the source
                        folder (`--content content`) to keep what you make
      --script FILE     applies the edit steps of FILE without a window, prints the JSON
                        report of the changes and exits: 0 when every step was done, 1 when
                        one failed (the line names it; no later step runs), 2 when the scene
                        does not load or the script is malformed
      --new-flat PICTURE NAME
                        makes a framework flat level NAME of the picture (a PNG or JPEG), at
                        the end of scenes.json with a button in the level select, and opens
                        it: drag out each findable's region on the picture, name it, save
)";

namespace {

// For mistakes beyond the syntax ones that Refuse words: one line without the usage, and the same
// status 2.
int Fail(const std::string& line)
{
    std::fprintf(stderr, "spyglass edit: %s\n", line.c_str());
    return 2;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // equivalent compares what the paths lead to, so "content" and "./content" are the same
    // folder. If it cannot compare them, a missing folder for example, the answer is false.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

int Edit(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kEditUsage);
    std::optional<std::string> scene, script, picture, newName;
    std::filesystem::path content = sim::DefaultContentFolder();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--content" || arg == "--script") {
            if (i + 1 >= args.size()) return Refuse("edit", kEditUsage, Mistake::MissingValue, arg);
            if (arg == "--content")
                content = args[++i];
            else
                script = args[++i];
        } else if (arg == "--new-flat") {
            // This option takes two values, so two more arguments must follow; with only PICTURE
            // given it is refused as missing a value.
            if (i + 2 >= args.size()) return Refuse("edit", kEditUsage, Mistake::MissingValue, arg);
            picture = args[++i];
            // Picture and name are set together, so testing picture alone later on is enough
            // before newName is read.
            newName = args[++i];
        } else if (arg.starts_with('-')) {
            return Refuse("edit", kEditUsage, Mistake::UnknownOption, arg);
        } else if (!scene) {
            scene = arg;
        } else {
            return Refuse("edit", kEditUsage, Mistake::ExtraArgument, arg);
        }
    }
    // Tested after the loop because the scene and --new-flat may come in either order.
    if (scene && picture) return Fail("give a scene to edit or --new-flat, not both");
    if (!scene && !picture) return Fail("no scene given");
    std::error_code ec;
    // scenes.json is what marks a content folder; a mistyped --content is caught here with a line
    // that names the folder.
    if (!std::filesystem::is_regular_file(content / "scenes.json", ec))
        return Fail(fmt::format("{} is not a content folder (it has no scenes.json)", content.string()));
    std::optional<nlohmann::json> steps;
    if (script) {
        // Read and checked before the world exists and before --new-flat makes a level, so a
        // malformed script leaves no half-finished level behind.
        auto parsed = ParseJsonFile(*script, *script);
        if (!parsed) return Fail(parsed.Message());
        if (std::string problem = edit::CheckScript(parsed.Value()); !problem.empty())
            return Fail(fmt::format("{}: {}", *script, problem));
        steps = std::move(parsed).Value();
    }
#ifndef SPYGLASS_WITH_FRONTEND
    // A script needs no window, so it is the one way to edit in this build.
    if (!script) return Fail("this build has no window front end; --script edits without one");
#else
    // A chosen SDL video driver counts as well, since an offscreen one works without a display.
    if (!script && !HasDisplay() && !VideoDriverChosen())
        return Fail("no display to open the editor on (DISPLAY and WAYLAND_DISPLAY are not set); --script edits "
                    "without one");
#endif

    // Comes before the world is created, so the engine's content types are known when content is
    // loaded.
    RegisterEngineContent();
    HeadlessConfig config;
    config.content = content;
    auto made = CreateHeadlessWorld(std::move(config));
    if (!made) return Fail(made.Message());
    // Both references point into made, which therefore has to outlive the session opened below.
    World& world = *made.Value().world;
    ContentLibrary& library = *made.Value().content;
    // Set before the session opens the scene, so the world is in edit mode from the start.
    world.SetEditMode(true);
    // A source folder lacks the sounds and pictures the build makes: take them from the built one.
    const std::filesystem::path built = sim::DefaultContentFolder();
    // When both paths are the same folder there is nothing to borrow. SameFolder also says no if
    // the built folder is missing, hence the separate test that it exists.
    if (!SameFolder(content, built) && std::filesystem::is_directory(built, ec)) library.SetGeneratedFolder(built);

    std::filesystem::path file;
    if (picture) {
        // The level is made before any script step runs, so it stays in the content even when a
        // step fails later.
        auto level = edit::MakeFlatLevel(library, *picture, *newName);
        if (!level) return Fail(level.Message());
        file = level.Value();
        // Goes to stderr because stdout belongs to the script's JSON report, which another program
        // may be reading.
        std::fprintf(stderr,
                     "spyglass edit: made the flat level %s (%s), at the end of the scene list with a button "
                     "in the level select\n",
                     newName->c_str(), file.string().c_str());
    } else {
        auto found = edit::SceneFile(library, *scene);
        if (!found) return Fail(found.Message());
        file = found.Value();
    }
    // Opened for the window as well: a scene that does not load is then one line in the terminal
    // before any window appears.
    auto session = edit::EditSession::Open(library, file);
    if (!session) return Fail(session.Message());

    if (steps) {
        edit::ScriptOutcome outcome = edit::RunScript(*session.Value(), *steps, file.string());
        // Printed for a failed script too, since the report tells what was changed up to that
        // point; the error line and the status follow it.
        std::cout << outcome.report.dump(2) << "\n" << std::flush;
        if (outcome.exitCode != 0) std::fprintf(stderr, "spyglass edit: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
#ifdef SPYGLASS_WITH_FRONTEND
    // The editor's window builds a world of its own; this one only checked what it opens.
    session.Value().reset();
    // The session goes first and the world after it, so the session never outlives the world it
    // was opened beside.
    made.Value().world.reset();
    edit::EditorOptions options;
    options.content = content;
    // The window gets the file found or made above, not the name the user typed, so a new flat
    // level opens the same way as an existing scene.
    options.scene = file;
    // One entry per argument, so a content folder with spaces in its path stays one argument.
    options.checkCommand = {"spyglass", "check", content.string()};
    return edit::RunEditor(options);
#else
    return 2;
#endif
}

} // namespace spy::commands

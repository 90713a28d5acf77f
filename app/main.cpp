/*
 * Turns the command line into one function call: the first argument is looked up in a table, the
 * arguments after it go to that entry's function, and what it returns becomes the exit status. The
 * same table supplies the usage text, so an entry added there is both found and listed. Requests
 * for help or the version are answered before a command runs, and a name the table lacks is tried
 * as a global option before it is refused with status 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/check/CheckCommand.h"
#include "app/commands/Commands.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/window/DifficultyCapture.h"
#endif

namespace {

using spy::commands::Arguments;

/// One `spyglass` command: its name, its usage lines and its run.
struct Command {
    const char* name;
    // FullUsage joins these texts with nothing between them, so each has to bring its own final
    // newline.
    const char* usage;
    int (*run)(const Arguments& args);
};

// The table holds plain functions of one argument, so this wrapper supplies the second one
// CheckCommand takes; a factory is assigned only where the front end is built in.
int Check(const Arguments& args)
{
    spy::check::DifficultyRendererFactory difficulty;
#ifdef SPYGLASS_WITH_FRONTEND
    difficulty = &spy::MakeDifficultyCapture;
#endif
    return spy::check::CheckCommand(args, difficulty);
}

/// Every command, in the order the usage lists them.
const Command kCommands[] = {
#ifndef SPYGLASS_WITHOUT_WINDOW_COMMANDS
    {"play", spy::commands::kPlayUsage, &spy::commands::Play},
    {"cloud-emulator", spy::commands::kCloudEmulatorUsage, &spy::commands::CloudEmulator},
#endif
    {"sim", spy::commands::kSimUsage, &spy::commands::Sim},
    {"heatmap", spy::commands::kHeatmapUsage, &spy::commands::Heatmap},
    {"demo", spy::commands::kDemoUsage, &spy::commands::Demo},
    {"check", spy::check::kCheckUsage, &Check},
    {"edit", spy::commands::kEditUsage, &spy::commands::Edit},
};

const char* const kFooter = R"(  spyglass --help       shows this text (`spyglass COMMAND --help`: that command's)
  spyglass --version    shows the version (`spyglass COMMAND --version` too)

Exit status: 0 after a complete run; 2 for a bad command line, a bad scenario or bad
content (the error goes to stderr and no report is written); 1 if the report cannot be written,
or when a scenario with "expect" (a recorded session) ends differently (the report is written).
See docs/scenarios.md for the scenario and report formats, docs/tools.md for the tools.
)";

/// The usage of every command.
std::string FullUsage()
{
    std::string usage = "Usage:\n";
    for (const Command& command : kCommands) usage += command.usage;
    return usage + kFooter;
}

// Compares whole names, case included. The pointer leads into the static table, so it stays valid;
// null tells main to go on to the global options.
const Command* FindCommand(const std::string& name)
{
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

int ShowVersion()
{
    std::printf("spyglass %s\n", SPYGLASS_VERSION);
    return 0;
}

bool AsksForVersion(const Arguments& args)
{
    for (const std::string& arg : args)
        if (arg == "--version") return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come first: without a command argv[1] is null, and a std::string cannot be made from
    // that.
    if (argc < 2) {
        std::fprintf(stderr, "spyglass: no command given\n%s", FullUsage().c_str());
        return 2;
    }
    const std::string name = argv[1];
    // For `spyglass sim a.json` the name is "sim" and args holds just "a.json"; with no further
    // words the range is empty.
    const Arguments args(argv + 2, argv + argc);
    if (const Command* command = FindCommand(name)) {
        // Help wins over the version, and both over everything else the line holds, so that
        // they answer even on a line that would be refused.
        if (spy::commands::AsksForHelp(args)) return spy::commands::ShowHelp(command->usage);
        if (AsksForVersion(args)) return ShowVersion();
        return command->run(args);
    }
    if (name == "--version") return ShowVersion();
    if (spy::commands::IsHelp(name) || name == "help") {
        // `spyglass help play` is `spyglass play --help`.
        if (name == "help" && argc >= 3) {
            const std::string topic = argv[2];
            if (const Command* command = FindCommand(topic)) return spy::commands::ShowHelp(command->usage);
            std::fprintf(stderr, "spyglass: unknown command \"%s\"\n%s", topic.c_str(), FullUsage().c_str());
            return 2;
        }
        std::fputs(FullUsage().c_str(), stdout);
        return 0;
    }
    if (name.starts_with('-'))
        std::fprintf(stderr, "spyglass: unknown option %s\n%s", name.c_str(), FullUsage().c_str());
    else
        std::fprintf(stderr, "spyglass: unknown command \"%s\"\n%s", name.c_str(), FullUsage().c_str());
    return 2;
}

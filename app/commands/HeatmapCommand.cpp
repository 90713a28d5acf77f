/*
 * Replays scenarios and draws where they were tapped on one level. A single collector is shared by
 * the runs: the options point to it, each run adds its taps, and the picture is rendered from the
 * sum. The output path and the renderer are checked before the first run, because the runs are the
 * long part. If the taps fall in one level that one is drawn; with several the user has to choose.
 */
#include "app/commands/Commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/heatmap/TapHeatmap.h"

namespace spy::commands {

const char* const kHeatmapUsage = R"(  spyglass heatmap SCENARIO.json... --out PNG [--level NAME]
      Runs the scenarios (recorded sessions, say) and merges their taps on one level into PNG,
      over the level's last screenshot. --level names the level when taps fall in several.
)";

int Heatmap(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kHeatmapUsage);
    std::vector<std::string> scenarios;
    std::optional<std::string> out, level;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--out" || arg == "--level") {
            // The conditional picks which of the two optionals receives the next argument, so both
            // options share one branch.
            if (i + 1 >= args.size()) return Refuse("heatmap", kHeatmapUsage, Mistake::MissingValue, arg);
            (arg == "--out" ? out : level) = args[++i];
        } else if (arg.starts_with('-')) {
            return Refuse("heatmap", kHeatmapUsage, Mistake::UnknownOption, arg);
        } else {
            scenarios.push_back(arg);
        }
    }
    if (scenarios.empty() || !out) {
        std::fprintf(stderr, "spyglass heatmap: give one or more scenarios and --out PNG\n");
        return 2;
    }
    const std::filesystem::path outFile(*out);
    std::error_code ec;
    // A bare file name has an empty parent path, which means the current folder and needs no
    // check. For "maps/a.png" the folder maps must already exist, as it is not made here.
    if (std::filesystem::is_directory(outFile, ec) ||
        (!outFile.parent_path().empty() && !std::filesystem::is_directory(outFile.parent_path(), ec))) {
        std::fprintf(stderr, "spyglass heatmap: --out %s is not a file in an existing folder\n", out->c_str());
        return 2;
    }
    spy::sim::Options options = ScenarioOptions(std::nullopt);
    // ScenarioOptions sets this function only in a build with the front end, so an empty one tells
    // that nothing can be drawn.
    if (!options.makeCapture) {
        std::fprintf(stderr, "spyglass heatmap: heat maps need the offscreen renderer, which this build lacks\n");
        return 2;
    }
    spy::heatmap::TapHeatmap taps;
    // The options hold a plain pointer, so taps must stay in place until the last run is over.
    options.heatmap = &taps;
    for (const std::string& scenario : scenarios) {
        // Called before each scenario so that the collector can tell one run's taps from the next
        // one's.
        taps.BeginRun();
        spy::sim::Outcome outcome = spy::sim::RunScenarioFile(scenario, options);
        // One failed scenario ends the whole command, so a picture never silently leaves out some
        // of the sessions that were asked for.
        if (outcome.exitCode != 0) {
            std::fprintf(stderr, "spyglass heatmap: %s\n", outcome.error.c_str());
            return 2;
        }
    }
    const std::vector<std::string>& levels = taps.Levels();
    // A level that was not tapped gives status 1: the command line was well formed but there is
    // nothing to draw. Mistakes and failures give 2.
    if (level && std::find(levels.begin(), levels.end(), *level) == levels.end()) {
        std::fprintf(stderr, "spyglass heatmap: no taps in the level \"%s\"\n", level->c_str());
        return 1;
    }
    if (!level) {
        if (levels.empty()) {
            std::fprintf(stderr, "spyglass heatmap: the runs tapped no level\n");
            return 1;
        }
        // The names are listed so that the user can copy one: taps in Level_1 and Level_2 read
        // "(Level_1, Level_2)".
        if (levels.size() > 1) {
            std::string names;
            for (const std::string& l : levels) names += (names.empty() ? "" : ", ") + l;
            std::fprintf(stderr, "spyglass heatmap: taps in several levels (%s): choose one with --level\n",
                         names.c_str());
            return 2;
        }
        // From here on level holds a value, whether it was named or was the only one tapped.
        level = levels.front();
    }
    auto picture = taps.Render(*level);
    if (picture) {
        // A failed write replaces the picture with its error, so rendering and writing share the
        // one report below.
        if (auto written = spy::heatmap::WritePng(outFile, picture.Value()); !written) picture = written.GetError();
    }
    if (!picture) {
        std::fprintf(stderr, "spyglass heatmap: %s\n", picture.Message().c_str());
        return 2;
    }
    std::printf("%s: %zu taps on %s from %zu run%s\n", out->c_str(), taps.TapsOf(*level).size(), level->c_str(),
                scenarios.size(), scenarios.size() == 1 ? "" : "s");
    return 0;
}

} // namespace spy::commands

/*
 * Shows the game off in one of two ways: it hands over to the play command when there is a display
 * and headless was not asked for, or it runs the shipped scenario and reports on it. In the second
 * case the scenario runner does the playing and returns a JSON report. The command writes that
 * report to a file and draws a short summary from the preferences stored in it, so the summary
 * shows what the game itself saved.
 */
#include "app/commands/Commands.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace spy::commands {

const char* const kDemoUsage = R"(  spyglass demo [--headless] [--report FILE] [--screenshots DIR]
      With a display (DISPLAY or WAYLAND_DISPLAY set) and without --headless, opens the game
      window on the first scene. Otherwise plays the shipped demo scenario headless (from the
      title to the level menu, level 1 with a miss, a combo, a zoom and a magnifier hint, then
      level 2 and the garden, each to its finish panel), renders its screenshots offscreen into
      DIR (default: spyglass-demo-screenshots), writes the report to FILE (default:
      spyglass-demo-report.json) and prints a short summary.
)";

namespace {

/// "Level 1: 00:41, 3 stars" lines and the stocks left, from a report's preferences.
std::string Summary(const nlohmann::json& report)
{
    // The report is const, so [] cannot add a missing key; prefs, scene and frames have to be in
    // every report that gets here.
    const nlohmann::json& prefs = report["prefs"];
    std::string out = "Spyglass demo (headless)\n";
    for (int level = 1; level < 100; ++level) {
        std::string timeKey = fmt::format("Level_{}_BestTime", level);
        // Levels are taken in order and the first one without a best time ends the list, so a
        // later level finished after a gap would not be shown.
        if (!prefs.contains(timeKey)) break;
        // The time is in seconds: 101.5 gives 101.5 / 60 cut to 1 and a remainder cut to 41,
        // printed as 01:41.
        double t = prefs[timeKey].get<double>();
        int stars = prefs.value(fmt::format("Level_{}_Stars", level), 0);
        out += fmt::format("  Level {}: time {:02d}:{:02d}, {} star{}\n", level, static_cast<int>(t / 60),
                           static_cast<int>(std::fmod(t, 60.0)), stars, stars == 1 ? "" : "s");
    }
    // The second argument of value() is what is printed when the preferences do not hold the key,
    // as for a stock that was never stored.
    out += fmt::format("  Clicks left: {}, magnifiers left: {}\n", prefs.value("AvailableClicks", 10),
                       prefs.value("MagnifierUses", 5));
    out += fmt::format("  Ended in scene \"{}\" after {} frames\n", report["scene"]["name"].get<std::string>(),
                       report["frames"].get<long>());
    return out;
}

} // namespace

int Demo(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kDemoUsage);
    std::optional<std::string> reportFile, screenshots;
    bool headless = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--report" || arg == "--screenshots") {
            if (i + 1 >= args.size()) return Refuse("demo", kDemoUsage, Mistake::MissingValue, arg);
            (arg == "--report" ? reportFile : screenshots) = args[++i];
        } else {
            return Refuse("demo", kDemoUsage, arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument,
                          arg);
        }
    }
#ifdef SPYGLASS_WITH_FRONTEND
    // Play gets an empty argument list and so runs with its defaults; --report and --screenshots
    // have no effect on this path.
    if (!headless && HasDisplay()) return Play({});
    // Only a build with the renderer gets a default folder. Without it, screenshots are requested
    // only if the user named a folder.
    if (!screenshots) screenshots = "spyglass-demo-screenshots";
#else
    (void)headless;
#endif
    std::filesystem::path scenario = spy::sim::DefaultContentFolder() / "scenarios" / "demo.json";
    spy::sim::Options options = ScenarioOptions(screenshots);
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(scenario, options);
    // The runner's status is passed on as it is, and no report file is written for a failed run.
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass demo: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    std::string path = reportFile.value_or("spyglass-demo-report.json");
    // The result is kept and judged further down, so the summary of a finished run still appears
    // when its report cannot be written; the status is then 2.
    auto written = WriteReport(path, outcome.report.dump(2) + "\n");
    std::fputs(Summary(outcome.report).c_str(), stdout);
    if (outcome.report.contains("screenshots"))
        std::printf("  Screenshots (%zu): %s\n", outcome.report["screenshots"].size(), screenshots->c_str());
    if (!written) {
        std::fprintf(stderr, "spyglass demo: %s\n", written.Message().c_str());
        return 2;
    }
    std::printf("  Report: %s\n", path.c_str());
    return 0;
}

} // namespace spy::commands

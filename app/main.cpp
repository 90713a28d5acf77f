#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/window/OffscreenFrameCapture.h"
#include "app/window/WindowedRun.h"
#endif

namespace {

const char* kUsage = R"(Usage:
  spyglass play [--content DIR] [--scene NAME] [--data-dir DIR] [--frames N]
      Opens the game in a window (mouse, wheel and touch input, sound when a device exists).
      --content DIR   the content folder (default: the shipped content)
      --scene NAME    the scene to start in (default: the first of the scene list)
      --data-dir DIR  where the preferences store lives (default: $SPYGLASS_DATA_DIR,
                      else $XDG_DATA_HOME/spyglass, else ~/.local/share/spyglass)
      --frames N      closes the window after N frames
  spyglass sim SCENARIO.json [--report FILE] [--screenshots DIR]
      Runs a scenario headless (no window, no GPU, no sound device), deterministically,
      and prints its report as JSON on stdout (or writes it to FILE).
      --report FILE       write the report to FILE instead of stdout
      --screenshots DIR   write the PNG screenshots the scenario asks for into DIR
  spyglass demo [--headless] [--report FILE] [--screenshots DIR]
      With a display (DISPLAY or WAYLAND_DISPLAY set) and without --headless, opens the game
      window on the first scene. Otherwise plays the shipped demo scenario headless (the menu,
      level 1 with a miss, a combo, a zoom and a magnifier hint, then level 2), renders its
      screenshots offscreen into DIR (default: spyglass-demo-screenshots), writes the report
      to FILE (default: spyglass-demo-report.json) and prints a short summary.
  spyglass --help
      Shows this text.

Exit status: 0 after a complete run; 2 for a bad command line, a bad scenario or bad
content (the error goes to stderr and no report is written); 1 if the report cannot be written.
See docs/scenarios.md for the scenario and report formats.
)";

/// Scenario options, with the offscreen renderer for screenshots where the front end is built.
spy::sim::Options ScenarioOptions(const std::optional<std::string>& screenshots)
{
    spy::sim::Options options;
    if (screenshots) options.screenshots = *screenshots;
#ifdef SPYGLASS_WITH_FRONTEND
    options.makeCapture = &spy::MakeOffscreenCapture;
#endif
    return options;
}

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int Play(int argc, char** argv, int first)
{
#ifdef SPYGLASS_WITH_FRONTEND
    spy::WindowedOptions options;
    options.content = spy::sim::DefaultContentFolder();
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc || (arg != "--content" && arg != "--scene" && arg != "--data-dir" && arg != "--frames")) {
            std::fprintf(stderr, "spyglass play: unknown or incomplete argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        std::string value = argv[++i];
        if (arg == "--content")
            options.content = value;
        else if (arg == "--scene")
            options.scene = value;
        else if (arg == "--data-dir")
            options.dataFolder = value;
        else {
            char* end = nullptr;
            long frames = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || frames < 1) {
                std::fprintf(stderr, "spyglass play: --frames takes a positive number\n");
                return 2;
            }
            options.frameLimit = frames;
        }
    }
    return spy::RunWindowed(options);
#else
    (void)argc;
    (void)argv;
    (void)first;
    std::fprintf(stderr, "spyglass play: this build has no window front end\n");
    return 2;
#endif
}

int Sim(int argc, char** argv)
{
    std::optional<std::string> scenario, reportFile, screenshots;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--report" || arg == "--screenshots") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "spyglass sim: %s needs a value\n", arg.c_str());
                return 2;
            }
            (arg == "--report" ? reportFile : screenshots) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "spyglass sim: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (!scenario) {
            scenario = arg;
        } else {
            std::fprintf(stderr, "spyglass sim: one scenario at a time\n");
            return 2;
        }
    }
    if (!scenario) {
        std::fprintf(stderr, "spyglass sim: no scenario given\n%s", kUsage);
        return 2;
    }
    spy::sim::Options options = ScenarioOptions(screenshots);
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(*scenario, options);
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass sim: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    std::string text = outcome.report.dump(2) + "\n";
    if (reportFile) {
        std::ofstream out(*reportFile, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "spyglass sim: cannot write the report to %s\n", reportFile->c_str());
            return 1;
        }
    } else {
        std::cout << text;
    }
    return 0;
}

/// "Level 1: 00:41, 3 stars" lines and the stocks left, from a report's preferences.
std::string Summary(const nlohmann::json& report)
{
    const nlohmann::json& prefs = report["prefs"];
    std::string out = "Spyglass demo (headless)\n";
    for (int level = 1; level < 100; ++level) {
        std::string timeKey = fmt::format("Level_{}_BestTime", level);
        if (!prefs.contains(timeKey)) break;
        double t = prefs[timeKey].get<double>();
        int stars = prefs.value(fmt::format("Level_{}_Stars", level), 0);
        out += fmt::format("  Level {}: time {:02d}:{:02d}, {} star{}\n", level, static_cast<int>(t / 60),
                           static_cast<int>(std::fmod(t, 60.0)), stars, stars == 1 ? "" : "s");
    }
    out += fmt::format("  Clicks left: {}, magnifiers left: {}\n", prefs.value("AvailableClicks", 10),
                       prefs.value("MagnifierUses", 5));
    out += fmt::format("  Ended in scene \"{}\" after {} frames\n", report["scene"]["name"].get<std::string>(),
                       report["frames"].get<long>());
    return out;
}

int Demo(int argc, char** argv)
{
    std::optional<std::string> reportFile, screenshots;
    bool headless = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            headless = true;
        } else if ((arg == "--report" || arg == "--screenshots") && i + 1 < argc) {
            (arg == "--report" ? reportFile : screenshots) = argv[++i];
        } else {
            std::fprintf(stderr, "spyglass demo: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
#ifdef SPYGLASS_WITH_FRONTEND
    if (!headless && HasDisplay()) return Play(argc, argv, argc);
    if (!screenshots) screenshots = "spyglass-demo-screenshots";
#endif
    std::filesystem::path scenario = spy::sim::DefaultContentFolder() / "scenarios" / "demo.json";
    spy::sim::Options options = ScenarioOptions(screenshots);
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(scenario, options);
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass demo: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    std::string path = reportFile.value_or("spyglass-demo-report.json");
    std::ofstream out(path, std::ios::binary);
    out << outcome.report.dump(2) << "\n";
    std::fputs(Summary(outcome.report).c_str(), stdout);
    if (outcome.report.contains("screenshots"))
        std::printf("  Screenshots (%zu): %s\n", outcome.report["screenshots"].size(), screenshots->c_str());
    if (out)
        std::printf("  Report: %s\n", path.c_str());
    else
        std::fprintf(stderr, "spyglass demo: cannot write the report to %s\n", path.c_str());
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 &&
        (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return Sim(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return Demo(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return Play(argc, argv, 2);
    std::fputs(kUsage, stderr);
    return 2;
}

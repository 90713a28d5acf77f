#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"

namespace {

const char* kUsage = R"(Usage:
  spyglass sim SCENARIO.json [--report FILE] [--screenshots DIR]
      Runs a scenario headless (no window, no GPU, no sound device), deterministically,
      and prints its report as JSON on stdout (or writes it to FILE).
      --report FILE       write the report to FILE instead of stdout
      --screenshots DIR   write the PNG screenshots the scenario asks for into DIR
  spyglass demo [--report FILE] [--screenshots DIR]
      Plays the shipped demo scenario headless (the menu, level 1 with misses, a combo, a
      magnifier hint and a zoom, then level 2) and prints a short summary.
  spyglass --help
      Shows this text.

Exit status: 0 after a complete run; 2 for a bad command line, a bad scenario or bad
content (the error goes to stderr and no report is written); 1 if the report cannot be written.
See docs/scenarios.md for the scenario and report formats.
)";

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
    spy::sim::Options options;
    if (screenshots) options.screenshots = *screenshots;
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
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--report" || arg == "--screenshots") && i + 1 < argc) {
            (arg == "--report" ? reportFile : screenshots) = argv[++i];
        } else {
            std::fprintf(stderr, "spyglass demo: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    std::filesystem::path scenario = spy::sim::DefaultContentFolder() / "scenarios" / "demo.json";
    spy::sim::Options options;
    if (screenshots) options.screenshots = *screenshots;
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(scenario, options);
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass demo: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    std::string path = reportFile.value_or("spyglass-demo-report.json");
    std::ofstream out(path, std::ios::binary);
    out << outcome.report.dump(2) << "\n";
    std::fputs(Summary(outcome.report).c_str(), stdout);
    if (out)
        std::printf("  Report: %s\n", path.c_str());
    else
        std::fprintf(stderr, "spyglass demo: cannot write the report to %s\n", path.c_str());
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return Sim(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return Demo(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}

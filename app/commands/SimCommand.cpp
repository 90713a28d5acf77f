/*
 * Plays one scenario file and reports how it ended. Sim sorts its arguments into four optional
 * strings, settles whatever could rule out a heatmap before the run starts, passes the options to
 * RunScenarioFile and adds the heatmap files to the report before writing it. The errors printed
 * here go to stderr, which leaves stdout to the JSON report. An output that cannot be written
 * exits with 2, a failed run with the status the run gave.
 */
#include "app/commands/Commands.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/heatmap/TapHeatmap.h"

namespace spy::commands {

const char* const kSimUsage = R"(  spyglass sim SCENARIO.json [--report FILE] [--screenshots DIR] [--heatmap DIR]
      Runs a scenario headless (no window, no GPU, no sound device), deterministically,
      and prints its report as JSON on stdout (or writes it to FILE). A scenario with
      "expect" (a recorded session) that ends otherwise exits with 1 after its report.
      --report FILE       write the report to FILE instead of stdout
      --screenshots DIR   write the PNG screenshots the scenario asks for into DIR
      --heatmap DIR       write DIR/LEVEL.png for each level tapped: every tap over the level's
                          last screenshot (hits green, misses red, taps on nothing blue) with
                          their density as heat; the report lists the taps
)";

int Sim(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kSimUsage);
    std::optional<std::string> scenario, reportFile, screenshots, heatmaps;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--report" || arg == "--screenshots" || arg == "--heatmap") {
            // The value is whatever argument comes next, even one that starts with a dash, so only
            // an option in last place lacks its value.
            if (i + 1 >= args.size()) return Refuse("sim", kSimUsage, Mistake::MissingValue, arg);
            (arg == "--report" ? reportFile : arg == "--heatmap" ? heatmaps : screenshots) = args[++i];
        } else if (arg.starts_with('-')) {
            return Refuse("sim", kSimUsage, Mistake::UnknownOption, arg);
        } else if (!scenario) {
            scenario = arg;
        } else {
            return Refuse("sim", kSimUsage, Mistake::ExtraArgument, arg);
        }
    }
    if (!scenario) return Refuse("sim", kSimUsage, Mistake::MissingScenario);
    spy::sim::Options options = ScenarioOptions(screenshots);
    spy::heatmap::TapHeatmap taps;
    // Both heatmap checks come before the run, so no scenario is played for pictures that could
    // not be written.
    if (heatmaps) {
        if (std::string problem = DataFolderProblem(*heatmaps); !problem.empty()) {
            std::fprintf(stderr, "spyglass sim: --heatmap %s %s\n", heatmaps->c_str(), problem.c_str());
            return 2;
        }
        if (!options.makeCapture) {
            std::fprintf(stderr, "spyglass sim: --heatmap needs the offscreen renderer, which this build lacks\n");
            return 2;
        }
        // The run fills taps through this pointer, so taps has to outlive the call below; WriteAll
        // reads it afterwards.
        options.heatmap = &taps;
    }
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(*scenario, options);
    // A failed run without a report has nothing to write and ends here. One that has a report goes
    // on, writes it and returns its status at the end.
    if (outcome.exitCode != 0 && outcome.report.is_null()) {
        std::fprintf(stderr, "spyglass sim: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    if (heatmaps) {
        auto written = taps.WriteAll(*heatmaps);
        if (!written) {
            std::fprintf(stderr, "spyglass sim: %s\n", written.Message().c_str());
            return 2;
        }
        nlohmann::json files = nlohmann::json::array();
        for (const auto& file : written.Value()) files.push_back(file.string());
        outcome.report["heatmaps"] = std::move(files);
    }
    std::string text = outcome.report.dump(2) + "\n";
    if (auto written = WriteReport(reportFile, text); !written) {
        std::fprintf(stderr, "spyglass sim: %s\n", written.Message().c_str());
        return 2;
    }
    // A recorded session that no longer plays as it did: the report is there to compare.
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass sim: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    return 0;
}

} // namespace spy::commands

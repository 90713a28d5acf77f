#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/sim/ScenarioRunner.h"

namespace {

const char* kUsage = R"(Usage:
  spyglass sim SCENARIO.json [--report FILE] [--screenshots DIR]
      Runs a scenario headless (no window, no GPU, no sound device), deterministically,
      and prints its report as JSON on stdout (or writes it to FILE).
      --report FILE       write the report to FILE instead of stdout
      --screenshots DIR   write the PNG screenshots the scenario asks for into DIR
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

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return Sim(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "app/check/CheckCommand.h"
#include "app/cloud/CloudEmulator.h"
#include "app/heatmap/TapHeatmap.h"
#include "app/record/SessionRecorder.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/DateTime.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/window/DifficultyCapture.h"
#include "app/window/OffscreenFrameCapture.h"
#include "app/window/WindowedRun.h"
#endif

namespace {

/// Largest --frames the play command takes: about 190 days at 60 frames a second.
constexpr long kMaxPlayFrames = 1'000'000'000;

const char* kPlayUsage = R"(  spyglass play [--content DIR] [--scene NAME] [--data-dir DIR] [--frames N]
                [--cloud URL [--cloud-ca FILE] | --cloud-emulator | --record FILE] [--watch]
      Opens the game in a window (mouse, wheel and touch input, sound when a device exists).
      Needs a display (DISPLAY or WAYLAND_DISPLAY); without one, `spyglass demo --headless`
      plays the demo.
      --content DIR    the content folder (default: the shipped content)
      --scene NAME     the scene to start in (default: the first of the scene list)
      --data-dir DIR   where the preferences store and the analytics log live (default:
                       $SPYGLASS_DATA_DIR, else $XDG_DATA_HOME/spyglass, else ~/.local/share/spyglass)
      --frames N       closes the window after N frames (1 to 1000000000)
      --cloud URL      the cloud database the trusted clock reads (an https address; default:
                       the content's Settings/Cloud)
      --cloud-ca FILE  the PEM certificate authorities to trust for it (default: the system's)
      --cloud-emulator starts a local cloud emulator in this process and plays against it
      --record FILE    records the session into FILE, a scenario that `spyglass sim FILE`
                       replays exactly (input, frame lengths, seed, device clock, start scene,
                       the store at the start); the session plays offline, against the
                       scenario runner's scripted cloud and HTTP (see docs/tools.md)
      --watch          reloads the scene in place when one of its content files changes,
                       keeping the camera's pose and the store; a file that does not load is
                       shown as one line (over the game, title bar, terminal) and the
                       scene stays
      Escape opens and closes a level's pause panel. The window also closes cleanly on SIGTERM or
      SIGINT (Ctrl+C), or when the display goes away, with status 0.
)";

const char* kCloudUsage = R"(  spyglass cloud-emulator [--port N] [--dir DIR] [--start UTC] [--days-ahead N]
      Serves the cloud protocol (docs/cloud-protocol.md) over HTTPS on 127.0.0.1 until stopped
      (Ctrl+C), with a server clock of its own, for `spyglass play --cloud`.
      --port N         the port (default 9443, the shipped content's)
      --dir DIR        where the development certificate is kept: DIR/cert.pem, DIR/key.pem
                       (default: the data directory's cloud-emulator folder); made if missing
      --start UTC      the server clock's start, ISO 8601 (default: now)
      --days-ahead N   starts the server clock N days ahead (negative: behind)
)";

const char* kSimUsage = R"(  spyglass sim SCENARIO.json [--report FILE] [--screenshots DIR] [--heatmap DIR]
      Runs a scenario headless (no window, no GPU, no sound device), deterministically,
      and prints its report as JSON on stdout (or writes it to FILE). A scenario with
      "expect" (a recorded session) that ends otherwise exits with 1 after its report.
      --report FILE       write the report to FILE instead of stdout
      --screenshots DIR   write the PNG screenshots the scenario asks for into DIR
      --heatmap DIR       write DIR/LEVEL.png for each level tapped: every tap over the level's
                          last screenshot (hits green, misses red, taps on nothing blue) with
                          their density as heat; the report lists the taps
)";

const char* kHeatmapUsage = R"(  spyglass heatmap SCENARIO.json... --out PNG [--level NAME]
      Runs the scenarios (recorded sessions, say) and merges their taps on one level into PNG,
      over the level's last screenshot. --level names the level when taps fall in several.
)";

const char* kDemoUsage = R"(  spyglass demo [--headless] [--report FILE] [--screenshots DIR]
      With a display (DISPLAY or WAYLAND_DISPLAY set) and without --headless, opens the game
      window on the first scene. Otherwise plays the shipped demo scenario headless (from the
      title to the level menu, level 1 with a miss, a combo, a zoom and a magnifier hint, then
      level 2 and the garden, each to its finish panel), renders its screenshots offscreen into
      DIR (default: spyglass-demo-screenshots), writes the report to FILE (default:
      spyglass-demo-report.json) and prints a short summary.
)";

const char* kFooter = R"(  spyglass --help       shows this text (`spyglass COMMAND --help`: that command's)
  spyglass --version    shows the version

Exit status: 0 after a complete run; 2 for a bad command line, a bad scenario or bad
content (the error goes to stderr and no report is written); 1 if the report cannot be written,
or when a scenario with "expect" (a recorded session) ends differently (the report is written).
See docs/scenarios.md for the scenario and report formats, docs/tools.md for the tools.
)";

/// The usage of every command.
std::string FullUsage()
{
    return std::string("Usage:\n") + kPlayUsage + kCloudUsage + kSimUsage + kHeatmapUsage + kDemoUsage +
           spy::check::kCheckUsage + kFooter;
}

/// The usage of one command, as its --help shows it.
std::string CommandUsage(const char* usage) { return std::string("Usage:\n") + usage; }

/// The command line's syntax mistakes, one wording each: the line names the command and what is
/// wrong, and the command's usage follows on stderr. Returns the exit status 2.
enum class Mistake { UnknownOption, MissingValue, ExtraArgument, MissingScenario };

int Refuse(const char* command, const char* usage, Mistake mistake, const std::string& what = "")
{
    std::string line;
    switch (mistake) {
    case Mistake::UnknownOption: line = fmt::format("unknown option {}", what); break;
    case Mistake::MissingValue: line = fmt::format("{} needs a value", what); break;
    case Mistake::ExtraArgument: line = fmt::format("unexpected argument {}", what); break;
    case Mistake::MissingScenario: line = "no scenario given"; break;
    }
    std::fprintf(stderr, "spyglass %s: %s\n%s", command, line.c_str(), CommandUsage(usage).c_str());
    return 2;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

int ShowHelp(const char* usage)
{
    std::fputs(CommandUsage(usage).c_str(), stdout);
    return 0;
}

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

/// A whole number in [1, most] written as plain decimal digits (no sign, no spaces).
std::optional<long> ReadCount(const std::string& text, long most)
{
    if (text.empty() || text.size() > 18) return std::nullopt;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > most) return std::nullopt;
    return value;
}

/// Why `folder` cannot hold the preferences store, or empty: a file in the way of the folder or
/// of one of its parents.
std::string DataFolderProblem(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        auto status = std::filesystem::status(p, ec);
        if (std::filesystem::exists(status)) {
            if (std::filesystem::is_directory(status)) return "";
            return p == folder ? "is not a folder" : fmt::format("cannot be made: {} is not a folder", p.string());
        }
        if (p == p.parent_path()) break;
    }
    return "";
}

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool ReadableFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::ifstream(path, std::ios::binary).good();
}

/// Whether SDL was told which video driver to use (an offscreen one needs no display).
bool VideoDriverChosen()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

/// Whether any of `args` from `first` on asks for help.
bool AsksForHelp(int argc, char** argv, int first)
{
    for (int i = first; i < argc; ++i)
        if (IsHelp(argv[i])) return true;
    return false;
}

int Play(int argc, char** argv, int first)
{
    if (AsksForHelp(argc, argv, first)) return ShowHelp(kPlayUsage);
#ifdef SPYGLASS_WITH_FRONTEND
    spy::WindowedOptions options;
    options.content = spy::sim::DefaultContentFolder();
    bool startEmulator = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--cloud-emulator") {
            startEmulator = true;
            continue;
        }
        if (arg == "--watch") {
            options.watch = true;
            continue;
        }
        if (arg != "--content" && arg != "--scene" && arg != "--data-dir" && arg != "--frames" && arg != "--cloud" &&
            arg != "--cloud-ca" && arg != "--record")
            return Refuse("play", kPlayUsage, arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument,
                          arg);
        if (i + 1 >= argc) return Refuse("play", kPlayUsage, Mistake::MissingValue, arg);
        std::string value = argv[++i];
        if (arg == "--content")
            options.content = value;
        else if (arg == "--scene")
            options.scene = value;
        else if (arg == "--data-dir")
            options.dataFolder = value;
        else if (arg == "--cloud")
            options.cloudUrl = value;
        else if (arg == "--cloud-ca")
            options.cloudCaBundle = value;
        else if (arg == "--record")
            options.recordFile = value;
        else if (std::optional<long> frames = ReadCount(value, kMaxPlayFrames))
            options.frameLimit = *frames;
        else {
            std::fprintf(stderr, "spyglass play: --frames takes a whole number from 1 to %ld, got \"%s\"\n",
                         kMaxPlayFrames, value.c_str());
            return 2;
        }
    }
    if (!options.dataFolder.empty()) {
        if (std::string problem = DataFolderProblem(options.dataFolder); !problem.empty()) {
            std::fprintf(stderr, "spyglass play: --data-dir %s %s\n", options.dataFolder.string().c_str(),
                         problem.c_str());
            return 2;
        }
    }
    if (!options.recordFile.empty()) {
        if (options.watch) {
            std::fprintf(stderr, "spyglass play: --record and --watch do not go together: a reload is not part of "
                                 "a session that replays\n");
            return 2;
        }
        if (startEmulator || !options.cloudUrl.empty() || !options.cloudCaBundle.empty()) {
            std::fprintf(stderr, "spyglass play: --record plays offline, so that the session replays; it takes no "
                                 "--cloud, --cloud-ca or --cloud-emulator\n");
            return 2;
        }
        if (std::string problem = spy::record::SessionRecorder::FileProblem(options.recordFile); !problem.empty()) {
            std::fprintf(stderr, "spyglass play: --record %s %s\n", options.recordFile.string().c_str(),
                         problem.c_str());
            return 2;
        }
    }
    if (startEmulator && (!options.cloudUrl.empty() || !options.cloudCaBundle.empty())) {
        std::fprintf(stderr, "spyglass play: --cloud-emulator replaces --cloud and --cloud-ca\n");
        return 2;
    }
    if (!options.cloudUrl.empty() && !spy::CloudBackend::IsAbsoluteHttps(options.cloudUrl)) {
        std::fprintf(stderr, "spyglass play: --cloud takes an absolute https address, not %s\n",
                     options.cloudUrl.c_str());
        return 2;
    }
    if (!options.cloudCaBundle.empty() && !ReadableFile(options.cloudCaBundle)) {
        std::fprintf(stderr, "spyglass play: --cloud-ca: cannot read %s\n", options.cloudCaBundle.c_str());
        return 2;
    }
    // Without a display SDL would fall back to a driver that shows nothing, and the run would go
    // on unseen until killed.
    if (!HasDisplay() && !VideoDriverChosen()) {
        std::fprintf(stderr, "spyglass play: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                             "set); `spyglass demo --headless` plays the demo without one\n");
        return 2;
    }
    std::unique_ptr<spy::cloud::CloudEmulator> emulator;
    if (startEmulator) {
        std::filesystem::path folder =
            (options.dataFolder.empty() ? spy::DefaultDataDirectory() : options.dataFolder) / "cloud-emulator";
        auto cert = spy::cloud::LoadOrMakeDevCertificate(folder);
        if (!cert) {
            std::fprintf(stderr, "spyglass play: %s\n", cert.Message().c_str());
            return 1;
        }
        spy::cloud::CloudEmulator::Options emulatorOptions;
        emulatorOptions.certificate = cert.Value();
        auto started = spy::cloud::CloudEmulator::Start(std::move(emulatorOptions));
        if (!started) {
            std::fprintf(stderr, "spyglass play: %s\n", started.Message().c_str());
            return 1;
        }
        emulator = std::move(started).Value();
        options.cloudUrl = emulator->Url();
        options.cloudCaBundle = (folder / "cert.pem").string();
    }
    return spy::RunWindowed(options);
#else
    (void)argc;
    (void)argv;
    (void)first;
    std::fprintf(stderr, "spyglass play: this build has no window front end; `spyglass demo --headless` plays the "
                         "demo without one\n");
    return 2;
#endif
}

std::atomic<bool> g_stopEmulator{false};
extern "C" void StopEmulator(int) { g_stopEmulator = true; }

int CloudEmulatorCommand(int argc, char** argv)
{
    if (AsksForHelp(argc, argv, 2)) return ShowHelp(kCloudUsage);
    spy::cloud::CloudEmulator::Options options;
    options.port = 9443;
    std::filesystem::path folder;
    std::int64_t daysAhead = 0;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg != "--port" && arg != "--dir" && arg != "--start" && arg != "--days-ahead")
            return Refuse("cloud-emulator", kCloudUsage,
                          arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument, arg);
        if (i + 1 >= argc) return Refuse("cloud-emulator", kCloudUsage, Mistake::MissingValue, arg);
        std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--port") {
            long port = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || port < 1 || port > 65535) {
                std::fprintf(stderr, "spyglass cloud-emulator: --port takes a port number 1..65535\n");
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--dir") {
            folder = value;
        } else if (arg == "--start") {
            auto start = spy::ParseIsoDateTime(value);
            if (!start) {
                std::fprintf(stderr, "spyglass cloud-emulator: --start takes an ISO 8601 UTC time such as "
                                     "2026-12-23T10:00:00Z\n");
                return 2;
            }
            options.serverStartUtcMilliseconds = start->milliseconds;
        } else {
            long long days = std::strtoll(value.c_str(), &end, 10);
            if (!end || *end || days < -36500 || days > 36500) {
                std::fprintf(stderr, "spyglass cloud-emulator: --days-ahead takes a whole number of days\n");
                return 2;
            }
            daysAhead = days;
        }
    }
    if (folder.empty()) folder = spy::DefaultDataDirectory() / "cloud-emulator";
    auto cert = spy::cloud::LoadOrMakeDevCertificate(folder);
    if (!cert) {
        std::fprintf(stderr, "spyglass cloud-emulator: %s\n", cert.Message().c_str());
        return 1;
    }
    options.certificate = cert.Value();
    options.requestLog = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    auto started = spy::cloud::CloudEmulator::Start(std::move(options));
    if (!started) {
        std::fprintf(stderr, "spyglass cloud-emulator: %s\n", started.Message().c_str());
        return 1;
    }
    auto& emulator = *started.Value();
    emulator.MoveClock(daysAhead * 86'400'000);
    std::string certFile = (folder / "cert.pem").string();
    std::printf("Cloud emulator on %s, server clock %s\nCertificate authority: %s\n"
                "Play against it: spyglass play --cloud %s --cloud-ca %s\n",
                emulator.Url().c_str(), spy::FormatIsoDateTime(spy::DateTime{emulator.ServerUtcMilliseconds()}).c_str(),
                certFile.c_str(), emulator.Url().c_str(), certFile.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, StopEmulator);
    std::signal(SIGTERM, StopEmulator);
    while (!g_stopEmulator) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

int Sim(int argc, char** argv)
{
    if (AsksForHelp(argc, argv, 2)) return ShowHelp(kSimUsage);
    std::optional<std::string> scenario, reportFile, screenshots, heatmaps;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--report" || arg == "--screenshots" || arg == "--heatmap") {
            if (i + 1 >= argc) return Refuse("sim", kSimUsage, Mistake::MissingValue, arg);
            (arg == "--report" ? reportFile : arg == "--heatmap" ? heatmaps : screenshots) = argv[++i];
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
    if (heatmaps) {
        if (std::string problem = DataFolderProblem(*heatmaps); !problem.empty()) {
            std::fprintf(stderr, "spyglass sim: --heatmap %s %s\n", heatmaps->c_str(), problem.c_str());
            return 2;
        }
        if (!options.makeCapture) {
            std::fprintf(stderr, "spyglass sim: --heatmap needs the offscreen renderer, which this build lacks\n");
            return 2;
        }
        options.heatmap = &taps;
    }
    spy::sim::Outcome outcome = spy::sim::RunScenarioFile(*scenario, options);
    if (outcome.exitCode != 0 && outcome.report.is_null()) {
        std::fprintf(stderr, "spyglass sim: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    if (heatmaps) {
        auto written = taps.WriteAll(*heatmaps);
        if (!written) {
            std::fprintf(stderr, "spyglass sim: %s\n", written.Message().c_str());
            return 1;
        }
        nlohmann::json files = nlohmann::json::array();
        for (const auto& file : written.Value()) files.push_back(file.string());
        outcome.report["heatmaps"] = std::move(files);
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
    // A recorded session that no longer plays as it did: the report is there to compare.
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "spyglass sim: %s\n", outcome.error.c_str());
        return outcome.exitCode;
    }
    return 0;
}

int HeatmapCommand(int argc, char** argv)
{
    if (AsksForHelp(argc, argv, 2)) return ShowHelp(kHeatmapUsage);
    std::vector<std::string> scenarios;
    std::optional<std::string> out, level;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" || arg == "--level") {
            if (i + 1 >= argc) return Refuse("heatmap", kHeatmapUsage, Mistake::MissingValue, arg);
            (arg == "--out" ? out : level) = argv[++i];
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
    if (std::filesystem::is_directory(outFile, ec) ||
        (!outFile.parent_path().empty() && !std::filesystem::is_directory(outFile.parent_path(), ec))) {
        std::fprintf(stderr, "spyglass heatmap: --out %s is not a file in an existing folder\n", out->c_str());
        return 2;
    }
    spy::sim::Options options = ScenarioOptions(std::nullopt);
    if (!options.makeCapture) {
        std::fprintf(stderr, "spyglass heatmap: heat maps need the offscreen renderer, which this build lacks\n");
        return 2;
    }
    spy::heatmap::TapHeatmap taps;
    options.heatmap = &taps;
    for (const std::string& scenario : scenarios) {
        taps.BeginRun();
        spy::sim::Outcome outcome = spy::sim::RunScenarioFile(scenario, options);
        if (outcome.exitCode != 0) {
            std::fprintf(stderr, "spyglass heatmap: %s\n", outcome.error.c_str());
            return 2;
        }
    }
    const std::vector<std::string>& levels = taps.Levels();
    if (level && std::find(levels.begin(), levels.end(), *level) == levels.end()) {
        std::fprintf(stderr, "spyglass heatmap: no taps in the level \"%s\"\n", level->c_str());
        return 1;
    }
    if (!level) {
        if (levels.empty()) {
            std::fprintf(stderr, "spyglass heatmap: the runs tapped no level\n");
            return 1;
        }
        if (levels.size() > 1) {
            std::string names;
            for (const std::string& l : levels) names += (names.empty() ? "" : ", ") + l;
            std::fprintf(stderr, "spyglass heatmap: taps in several levels (%s): choose one with --level\n",
                         names.c_str());
            return 2;
        }
        level = levels.front();
    }
    auto picture = taps.Render(*level);
    if (picture) {
        if (auto written = spy::heatmap::WritePng(outFile, picture.Value()); !written) picture = written.GetError();
    }
    if (!picture) {
        std::fprintf(stderr, "spyglass heatmap: %s\n", picture.Message().c_str());
        return 1;
    }
    std::printf("%s: %zu taps on %s from %zu run%s\n", out->c_str(), taps.TapsOf(*level).size(), level->c_str(),
                scenarios.size(), scenarios.size() == 1 ? "" : "s");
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
    if (AsksForHelp(argc, argv, 2)) return ShowHelp(kDemoUsage);
    std::optional<std::string> reportFile, screenshots;
    bool headless = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--report" || arg == "--screenshots") {
            if (i + 1 >= argc) return Refuse("demo", kDemoUsage, Mistake::MissingValue, arg);
            (arg == "--report" ? reportFile : screenshots) = argv[++i];
        } else {
            return Refuse("demo", kDemoUsage, arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument,
                          arg);
        }
    }
#ifdef SPYGLASS_WITH_FRONTEND
    if (!headless && HasDisplay()) return Play(argc, argv, argc);
    if (!screenshots) screenshots = "spyglass-demo-screenshots";
#else
    (void)headless;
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
    if (argc < 2) {
        std::fprintf(stderr, "spyglass: no command given\n%s", FullUsage().c_str());
        return 2;
    }
    const std::string command = argv[1];
    if (command == "sim") return Sim(argc, argv);
    if (command == "heatmap") return HeatmapCommand(argc, argv);
    if (command == "check") {
        spy::check::DifficultyRendererFactory difficulty;
#ifdef SPYGLASS_WITH_FRONTEND
        difficulty = &spy::MakeDifficultyCapture;
#endif
        return spy::check::CheckCommand(std::vector<std::string>(argv + 2, argv + argc), difficulty);
    }
    if (command == "demo") return Demo(argc, argv);
    if (command == "play") return Play(argc, argv, 2);
    if (command == "cloud-emulator") return CloudEmulatorCommand(argc, argv);
    if (command == "--version") {
        std::printf("spyglass %s\n", SPYGLASS_VERSION);
        return 0;
    }
    if (IsHelp(command) || command == "help") {
        // `spyglass help play` is `spyglass play --help`.
        if (command == "help" && argc >= 3) {
            const std::string topic = argv[2];
            if (topic == "play") return ShowHelp(kPlayUsage);
            if (topic == "sim") return ShowHelp(kSimUsage);
            if (topic == "demo") return ShowHelp(kDemoUsage);
            if (topic == "cloud-emulator") return ShowHelp(kCloudUsage);
            if (topic == "heatmap") return ShowHelp(kHeatmapUsage);
            if (topic == "check") return ShowHelp(spy::check::kCheckUsage);
            std::fprintf(stderr, "spyglass: unknown command \"%s\"\n%s", topic.c_str(), FullUsage().c_str());
            return 2;
        }
        std::fputs(FullUsage().c_str(), stdout);
        return 0;
    }
    if (command.starts_with('-'))
        std::fprintf(stderr, "spyglass: unknown option %s\n%s", command.c_str(), FullUsage().c_str());
    else
        std::fprintf(stderr, "spyglass: unknown command \"%s\"\n%s", command.c_str(), FullUsage().c_str());
    return 2;
}

/*
 * Turns the command line into options for the windowed game and runs it. The options are read
 * first and checked against each other afterwards, so their order on the line does not matter. The
 * content, the start scene and the display come next, then the lock on the data folder, and last
 * the local emulator if one was asked for, which fills in the cloud address and authority itself.
 * A session whose clock the player could set is sent to a separate store before the game starts.
 * Lock and emulator are locals of the run and so last until the window has closed.
 */
#include "app/commands/Commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/EmulatorModule.h"
#include "app/record/SessionRecorder.h"
#include "engine/content/ContentLibrary.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/DataFolderLock.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/window/WindowedRun.h"
#endif

namespace spy::commands {

namespace {

/// Largest --frames the play command takes: about 190 days at 60 frames a second.
constexpr long kMaxPlayFrames = 1'000'000'000;
/// Smallest and largest side of a --window size, in window coordinates.
constexpr long kMinWindowSide = 32;
constexpr long kMaxWindowSide = 16384;

/// WIDTHxHEIGHT, each side a whole number from kMinWindowSide to kMaxWindowSide.
bool ReadWindowSize(const std::string& text, int& width, int& height)
{
    // Splits at the first x: "720x1280" gives 720 and 1280. A second x, a sign or a space ends up
    // in one of the halves, where ReadCount refuses it, as it does an empty half like that of
    // "720x".
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::optional<long> w = ReadCount(text.substr(0, x), kMaxWindowSide);
    std::optional<long> h = ReadCount(text.substr(x + 1), kMaxWindowSide);
    // ReadCount checks the upper bound but starts at 1, so the lower bound is tested here. Width
    // and height are written only when both sides are good, so a refused text leaves the caller's
    // values alone.
    if (!w || !h || *w < kMinWindowSide || *h < kMinWindowSide) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

} // namespace

const char* const kPlayUsage =
    R"(  spyglass play [--content DIR] [--scene NAME] [--window WxH] [--data-dir DIR] [--frames N]
                [--cloud URL [--cloud-ca FILE] | --cloud-emulator | --record FILE] [--watch]
                [--quality low|high]
      Opens the game in a window (mouse, wheel and touch input, sound when a device exists).
      Needs a display (DISPLAY or WAYLAND_DISPLAY); without one, `spyglass demo --headless`
      plays the demo.
      --content DIR    the content folder (default: the shipped content)
      --scene NAME     the scene to start in (default: the first of the scene list)
      --window WxH     the window's size, e.g. 720x1280 for a phone held upright (each side 32
                       to 16384; default: 1280x720, smaller where the desktop is); the window
                       is placed on the desktop, and the game lays out for the window as it is
                       resized
      --data-dir DIR   where the preferences store and the analytics log live (default:
                       $SPYGLASS_DATA_DIR, else $XDG_DATA_HOME/spyglass, else ~/.local/share/spyglass);
                       one running game at a time uses it. With --record, --cloud-emulator or
                       --cloud-ca the session's clock is not the trusted one, so its store is
                       DIR/untrusted/preferences.db, never the player's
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
      --quality Q      low leaves the 3D levels' shadows out, high (the default) draws them
      Escape opens and closes a level's pause panel. The window also closes cleanly on SIGTERM or
      SIGINT (Ctrl+C), or when the display goes away, with status 0.
)";

int Play(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kPlayUsage);
#ifdef SPYGLASS_WITH_FRONTEND
    spy::WindowedOptions options;
    // Set before the loop so that --content simply overwrites it.
    options.content = spy::sim::DefaultContentFolder();
    bool startEmulator = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The two options without a value are dealt with first; everything after them may count on
        // a value following.
        if (arg == "--cloud-emulator") {
            startEmulator = true;
            continue;
        }
        if (arg == "--watch") {
            options.watch = true;
            continue;
        }
        // Checked before the value is looked for, so a mistyped last option is called unknown. A
        // new option with a value has to be added here and get a branch below, or it would be read
        // as --frames.
        if (arg != "--content" && arg != "--scene" && arg != "--data-dir" && arg != "--frames" && arg != "--cloud" &&
            arg != "--cloud-ca" && arg != "--record" && arg != "--window" && arg != "--quality")
            return Refuse("play", kPlayUsage, arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument,
                          arg);
        if (i + 1 >= args.size()) return Refuse("play", kPlayUsage, Mistake::MissingValue, arg);
        const std::string& value = args[++i];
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
        else if (arg == "--quality") {
            // Refused when it is neither word, so a misspelling such as "hi" does not quietly
            // switch the shadows off.
            if (value != "low" && value != "high") {
                std::fprintf(stderr, "spyglass play: --quality takes low or high, got \"%s\"\n", value.c_str());
                return 2;
            }
            options.shadows = value == "high";
        } else if (arg == "--window") {
            if (!ReadWindowSize(value, options.width, options.height)) {
                std::fprintf(stderr,
                             "spyglass play: --window takes WIDTHxHEIGHT, each a whole number from %ld to %ld, got "
                             "\"%s\"\n",
                             kMinWindowSide, kMaxWindowSide, value.c_str());
                return 2;
            }
        } else if (std::optional<long> frames = ReadCount(value, kMaxPlayFrames))
            options.frameLimit = *frames;
        else {
            // Only --frames gets this far, since the other accepted names have branches of their
            // own.
            std::fprintf(stderr, "spyglass play: --frames takes a whole number from 1 to %ld, got \"%s\"\n",
                         kMaxPlayFrames, value.c_str());
            return 2;
        }
    }
    // An empty path stands for no --data-dir, and the default folder is then chosen further down.
    if (!options.dataFolder.empty()) {
        // The problem text is worded to follow the path, as in "--data-dir /a/b is not a folder".
        if (std::string problem = DataFolderProblem(options.dataFolder); !problem.empty()) {
            std::fprintf(stderr, "spyglass play: --data-dir %s %s\n", options.dataFolder.string().c_str(),
                         problem.c_str());
            return 2;
        }
    }
    // The recording rules come before the general cloud checks, so --record with a bad --cloud
    // address is told that the two do not combine and not that the address is wrong.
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
        // Asked before the game starts, so a file that cannot take the recording is noticed before
        // the player has spent a session on it.
        if (std::string problem = spy::record::SessionRecorder::FileProblem(options.recordFile); !problem.empty()) {
            std::fprintf(stderr, "spyglass play: --record %s %s\n", options.recordFile.string().c_str(),
                         problem.c_str());
            return 2;
        }
    }
    // The emulator sets both values itself later on. As they must be empty here, nothing the user
    // gave is overwritten.
    if (startEmulator && (!options.cloudUrl.empty() || !options.cloudCaBundle.empty())) {
        std::fprintf(stderr, "spyglass play: --cloud-emulator replaces --cloud and --cloud-ca\n");
        return 2;
    }
    if (!options.cloudUrl.empty() && !spy::CloudBackend::IsAbsoluteHttps(options.cloudUrl)) {
        std::fprintf(stderr, "spyglass play: --cloud takes an absolute https address, not %s\n",
                     options.cloudUrl.c_str());
        return 2;
    }
    // An unreadable file is reported now with its path; otherwise it would first show up as a
    // failing connection during the game.
    if (!options.cloudCaBundle.empty() && !ReadableFile(options.cloudCaBundle)) {
        std::fprintf(stderr, "spyglass play: --cloud-ca: cannot read %s\n", options.cloudCaBundle.c_str());
        return 2;
    }
    // The content and the start scene are known before a window opens: a mistake in either is
    // one line, not a window that comes and goes.
    {
        // Opened only for this check: the library is gone at the end of the block, and the window
        // is given the folder, not this object.
        auto library = spy::ContentLibrary::Open(options.content);
        if (!library) {
            std::fprintf(stderr, "spyglass play: %s\n", library.Message().c_str());
            return 2;
        }
        const std::vector<std::string>& scenes = library.Value()->SceneList();
        // No --scene leaves the name empty, and the test is skipped so that the game starts with
        // its default.
        if (!options.scene.empty() && std::find(scenes.begin(), scenes.end(), options.scene) == scenes.end()) {
            std::string names;
            // Joined with commas, the first name without one, so two scenes read "Title, Garden".
            for (const std::string& name : scenes) names += (names.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "spyglass play: --scene %s: %s has no scene of that name (it has %s)\n",
                         options.scene.c_str(), (options.content / "scenes.json").string().c_str(), names.c_str());
            return 2;
        }
    }
    // Without a display SDL would fall back to a driver that shows nothing, and the run would go
    // on unseen until killed.
    if (!HasDisplay() && !VideoDriverChosen()) {
        std::fprintf(stderr, "spyglass play: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                             "set); `spyglass demo --headless` plays the demo without one\n");
        return 2;
    }
    // One data folder, one running game: a second one would pay the day's reward again.
    const std::filesystem::path dataFolder =
        options.dataFolder.empty() ? spy::DefaultDataDirectory() : options.dataFolder;
    // Taken before the certificate is made and the store is opened, and kept in this local until
    // Play returns, so the folder stays claimed for the whole session. It is declared ahead of the
    // emulator and therefore released after it.
    auto lock = spy::DataFolderLock::Take(dataFolder);
    if (!lock) {
        std::fprintf(stderr, "spyglass play: %s\n", lock.Message().c_str());
        return 2;
    }
    // A clock the player can set must not pay into the player's own store.
    const char* untrustedBy = !options.recordFile.empty() ? "--record plays on the device clock"
                              : startEmulator             ? "--cloud-emulator serves a clock of this machine"
                              : !options.cloudCaBundle.empty()
                                  ? "--cloud-ca trusts a private certificate authority for the clock"
                                  : nullptr;
    // When several reasons hold, the first one in the list above is named. --cloud on its own is
    // not among them, so such a session still uses the player's store.
    if (untrustedBy) {
        // Only the store moves. The lock stays on the data folder itself, so a trusted and an
        // untrusted session cannot run side by side in it.
        options.preferencesFile = dataFolder / "untrusted" / "preferences.db";
        std::fprintf(stderr, "spyglass play: %s, so this session keeps its progress in %s, not in the player's store\n",
                     untrustedBy, options.preferencesFile.string().c_str());
    }
    // Declared outside the block because the server has to run as long as the game does; inside it
    // would stop before the window opened.
    std::unique_ptr<spy::cloud::RunningEmulator> emulator;
    if (startEmulator) {
        // The module is loaded only on this path, so a missing one does not trouble a session
        // without the emulator.
        const auto& module = spy::cloud::LoadEmulatorModule();
        if (!module) {
            std::fprintf(stderr, "spyglass play: %s\n", module.Message().c_str());
            return 1;
        }
        // Without --data-dir this is the folder the cloud-emulator command uses by default, so
        // both serve with the same certificate.
        std::filesystem::path folder = dataFolder / "cloud-emulator";
        auto cert = module.Value()->loadOrMakeDevCertificate(folder);
        if (!cert) {
            std::fprintf(stderr, "spyglass play: %s\n", cert.Message().c_str());
            return 1;
        }
        // Only the certificate is set. The port keeps the default of the options, no web folder is
        // served and no request log is printed.
        spy::cloud::CloudEmulator::Options emulatorOptions;
        emulatorOptions.certificate = cert.Value();
        auto started = module.Value()->start(std::move(emulatorOptions));
        if (!started) {
            std::fprintf(stderr, "spyglass play: %s\n", started.Message().c_str());
            return 1;
        }
        emulator = std::move(started).Value();
        // The address is asked of the running server, so it is right whichever port that default
        // gave.
        options.cloudUrl = emulator->Url();
        // The certificate file doubles as the authority to trust, which lets the game accept this
        // server without touching the system's list.
        options.cloudCaBundle = (folder / "cert.pem").string();
    }
    // Blocks until the window closes, and its result becomes the exit status; the emulator is
    // destroyed after it and the lock last.
    return spy::RunWindowed(options);
#else
    (void)args;
    // Help was already answered above, so only an actual attempt to play ends here.
    std::fprintf(stderr, "spyglass play: this build has no window front end; `spyglass demo --headless` plays the "
                         "demo without one\n");
    return 2;
#endif
}

} // namespace spy::commands

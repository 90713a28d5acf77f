/*
 * Runs the program's `play` command as a child process and judges it by its exit status, its error
 * output and the files it leaves in the data folder. Refusals must give status 2 and a single
 * line, while a run that reaches its frame limit or gets a termination signal must give status 0.
 * The tests hand the program temporary data folders, so no real player's store is touched. Where a
 * test has to act on a game already running, it first waits for the store's write-ahead log to
 * appear.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/PreferencesStore.h"
#include "tests/support/Command.h"
#include "tests/support/TestTypes.h"

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
/// Stands for a FIFO in place of a file's text.
const std::string kFifo = "<fifo>";

std::vector<std::string> Play(std::vector<std::string> args)
{
    // The vector is taken by value, so the caller's list stays as it was and can be used for
    // several runs, as the test with two games does.
    args.insert(args.begin(), {SPYGLASS_BINARY, "play"});
    return args;
}

/// The 28-byte WAV file whose one chunk claims 0xFFFFFFF8 bytes.
std::string WrappingWav()
{
    // The RIFF size is 20, the file's 28 bytes less the 8 of its header. The one chunk starts at
    // offset 12 and its data at 20, so a walk in 32 bits computes 20 + 0xFFFFFFF8 = 12 and lands
    // on the same chunk again, without end.
    const unsigned char bytes[] = {'R', 'I', 'F',  'F',  20,   0,    0, 0, 'W', 'A', 'V', 'E', 'j', 'u',
                                   'n', 'k', 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0,   0,   0,   0,   0,   0};
    // The length is given because the bytes hold zeros: read as a C string, the file would stop
    // after its fifth byte.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

TEST(PlayCommand, BadContentAndBadArgumentsExitWithStatusTwoAndOneLine)
{
    spytest::TempContent data;
    // A regular file where a folder is expected. The last two cases name it as the data folder
    // itself and as the parent of one.
    data.Write("blocker", "a file");
    // A case has either broken content or a bad argument, so that only one thing can be refused.
    // `message` is the part of the error line that does not depend on where the temporary folder
    // lies.
    struct Case {
        const char* what;
        std::map<std::string, std::string> content; // empty: the search fixture
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"a number too large for a double in a scene file",
         {{"scenes/Main.json", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})"}},
         {},
         "Main.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"a number too large for a double in a data asset",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "M", "components": [{"type": "HiddenObjectManager", "clickData": "Data/Clicks"}]}]})"},
          {"Data/Clicks.json", R"({"type": "ClickData", "availableClicks": 1e400})"}},
         {},
         "Clicks.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"a scene name that leaves the content folder",
         {{"scenes.json", R"({"scenes": ["../../outside_scene"]})"}},
         {},
         "scene name \"../../outside_scene\" leaves the content folder"},
        {"a WAV file whose chunk size wraps a 32-bit walk",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "sounds/bad.wav"}]}]})"},
          {"sounds/bad.wav", WrappingWav()}},
         {},
         "bad.wav: a WAVE chunk runs past the end of the file"},
        {"a scene file that is a FIFO, which the first load once waited on for good",
         {{"scenes/Main.json", kFifo}},
         {},
         "Main.json: not a regular file"},
        {"more frames than a long holds", {}, {"--frames", "99999999999999999999"}, "--frames takes a whole number"},
        {"more frames than the documented most", {}, {"--frames", "1000000001"}, "from 1 to 1000000000"},
        {"no frames", {}, {"--frames", "0"}, "--frames takes a whole number"},
        {"a negative frame count", {}, {"--frames", "-5"}, "--frames takes a whole number"},
        {"a frame count with a sign", {}, {"--frames", "+5"}, "--frames takes a whole number"},
        {"a frame count after a space", {}, {"--frames", " 5"}, "--frames takes a whole number"},
        {"a frame count in exponent form", {}, {"--frames", "1e3"}, "--frames takes a whole number"},
        {"a window size without its height", {}, {"--window", "720"}, "--window takes WIDTHxHEIGHT"},
        {"a window size with a side of 0", {}, {"--window", "0x1280"}, "--window takes WIDTHxHEIGHT"},
        {"a window side below the least", {}, {"--window", "720x31"}, "from 32 to 16384, got \"720x31\""},
        {"a window side above the most", {}, {"--window", "16385x720"}, "from 32 to 16384"},
        {"a window size with a sign", {}, {"--window", "720x-1280"}, "--window takes WIDTHxHEIGHT"},
        {"a window size with spaces", {}, {"--window", "720 x 1280"}, "--window takes WIDTHxHEIGHT"},
        {"a window size with three sides", {}, {"--window", "720x1280x2"}, "--window takes WIDTHxHEIGHT"},
        {"a data folder that is a regular file",
         {},
         {"--data-dir", (data.Root() / "blocker").string()},
         "blocker is not a folder"},
        {"a data folder below a regular file",
         {},
         {"--data-dir", (data.Root() / "blocker/store").string()},
         "blocker is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::TempContent content;
        std::vector<std::string> args = c.args;
        // Cases about arguments run on the good fixture, which leaves the argument as the only
        // reason to refuse.
        if (c.content.empty()) {
            args.insert(args.end(), {"--content", kFixture.string(), "--scene", "Search"});
        } else {
            // Written before the case's own files, so that a case with a scenes.json of its own,
            // such as the one whose scene name leaves the folder, has the last word.
            content.Write("scenes.json", R"({"scenes": ["Main"]})");
            for (const auto& [path, text] : c.content) {
                if (text != kFifo) {
                    content.Write(path, text);
                    continue;
                }
                // mkfifo does not make parent folders, so they have to exist first.
                std::filesystem::create_directories((content.Root() / path).parent_path());
                // Nothing ever opens the other end of this FIFO, so a plain blocking open for
                // reading would wait for good. The run's time limit turns such a wait into a test
                // failure.
                ASSERT_EQ(mkfifo((content.Root() / path).c_str(), 0600), 0);
            }
            args.insert(args.end(), {"--content", content.Root().string()});
        }
        // The defaults here and below are added only where the case does not give the option
        // itself, so the value under test is the only one on the command line.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            args.insert(args.end(), {"--data-dir", (data.Root() / "store").string()});
        // One frame lets a run that is wrongly accepted end soon by itself, so it fails on its
        // status and not after the full minute.
        if (std::find(args.begin(), args.end(), "--frames") == args.end()) args.insert(args.end(), {"--frames", "1"});
        spytest::CommandResult r = spytest::RunCommand(Play(args), kOffscreen, std::chrono::seconds(60));
        // This ends the whole test, not just the case, so a program that hangs costs one time
        // limit and not one for each case left.
        ASSERT_FALSE(r.timedOut) << "still running after a minute";
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(PlayCommand, WithoutADisplayItSaysSoInOneLineAndExitsTwo)
{
    spytest::TempContent data;
    // No `--frames` is given, so a run that did find a way to open a window would play on until
    // the time limit, which the first check below reports.
    spytest::CommandResult r = spytest::RunCommand(
        Play({"--content", kFixture.string(), "--scene", "Search", "--data-dir", data.Root().string()}),
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, std::chrono::seconds(30));
    ASSERT_FALSE(r.timedOut) << "it ran on without a window";
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("spyglass play: no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("`spyglass demo --headless`"), std::string::npos) << r.err;
    // The data folder was there before the run, so its existence proves nothing; the store's file
    // is what tells whether the program got as far as opening it.
    EXPECT_FALSE(std::filesystem::exists(data.Root() / "preferences.db")) << "nothing was opened";
}

TEST(PlayCommand, AnUnknownStartSceneIsRefusedBeforeAWindowOpens)
{
    // No display at all: the scene is refused first, so no window could have opened for it.
    spytest::TempContent data;
    spytest::CommandResult r = spytest::RunCommand(
        Play({"--content", kFixture.string(), "--scene", "Nope", "--data-dir", data.Root().string()}),
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, std::chrono::seconds(30));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
    // Both the scene and the display are unusable here. Had the display been looked at first, the
    // line would be the "no display" one of the test above, so this text proves the order of the
    // checks.
    EXPECT_NE(r.err.find("spyglass play: --scene Nope: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("has no scene of that name (it has Menu, Search, Combo)"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data.Root() / "preferences.db")) << "nothing was opened";
}

TEST(PlayCommand, TheSourceContentFolderPlaysWithTheSoundsAndPicturesTheBuildMade)
{
    // As `check` and `--watch` take it: the source folder has no generated sounds or pictures.
    const std::filesystem::path source = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content";
    spytest::TempContent data;
    // Both scenes share one data folder, so the second run starts on the store that the first one
    // left.
    for (const char* scene : {"Level1", "Seaside"}) {
        SCOPED_TRACE(scene);
        spytest::CommandResult r = spytest::RunCommand(
            Play({"--content", source.string(), "--scene", scene, "--data-dir", data.Root().string(), "--frames", "5"}),
            kOffscreen, std::chrono::seconds(60));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;
        // A missing sound or picture may be logged without changing the exit status, so the log is
        // searched for both marks as well.
        EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
    }
}

TEST(PlayCommand, TheSoundLibrariesProbesStayOffTheTerminal)
{
    // SDL picks the sound driver itself, as on a player's machine: PipeWire, PulseAudio, ALSA, ...
    spytest::TempContent data;
    spytest::CommandResult r = spytest::RunCommand(Play({"--content", kFixture.string(), "--scene", "Search",
                                                         "--data-dir", data.Root().string(), "--frames", "3"}),
                                                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER="});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t warnings = 0, start = 0;
    // Walks the error output line by line. A last line without a newline is taken whole and ends
    // the loop: in "[a]\n[b]" the first line ends at 3 and the next starts at 4, where no newline
    // is found and `start` moves to the size, 7.
    while (start < r.err.size()) {
        std::size_t end = r.err.find('\n', start);
        std::string line = r.err.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? r.err.size() : end + 1;
        // Searching backwards from position 0 can match only at the very start. An empty line
        // fails too, since it has no bracket.
        EXPECT_EQ(line.rfind("[", 0), 0u) << "a line that is not the game's own: " << line;
        // The comparison counts as 0 or 1, so the sum is the number of such lines.
        warnings += line.find("[warning] No sound device: ") == 0;
    }
    EXPECT_LE(warnings, 1u) << "one warning of our own when there is no device, none when there is";
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
}

TEST(PlayCommand, TermAndInterruptSignalsEndTheRunCleanlyWithEverythingSaved)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        spytest::TempContent data;
        const std::filesystem::path file = data.Root() / "preferences.db";
        {
            // The inner block ends the life of this store, so the file is closed again before the
            // game opens the same folder.
            auto store = spy::PreferencesStore::Open(file);
            ASSERT_TRUE(store) << store.Message();
            store.Value()->SetInt("AvailableClicks", 7);
            store.Value()->SetString("Note", "kept");
            ASSERT_TRUE(store.Value()->Save());
        }
        // Started without `--frames`, so that nothing but the signal is meant to end the run.
        spytest::Command play(
            Play({"--content", kFixture.string(), "--scene", "Search", "--data-dir", data.Root().string()}),
            kOffscreen);
        // The run is under way once the store is open and its write-ahead log exists.
        const auto start = std::chrono::steady_clock::now();
        while (!std::filesystem::exists(data.Root() / "preferences.db-wal") &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The log file appears while the game is still starting. The pause gives it time to go on
        // into its frames, so that the signal meets a running game and not one half set up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(kill(play.Pid(), signal), 0);
        spytest::CommandResult r = play.Wait(std::chrono::seconds(30));
        ASSERT_FALSE(r.timedOut) << "the signal did not end the run";
        // Status 0 means that the program caught the signal and left by its normal way out. The
        // default action of either signal would kill the process, which does not count as a normal
        // exit.
        EXPECT_EQ(r.status, 0) << r.err;
        // The listing is not recursive but does include folders, so a leftover log, a backup copy
        // or a new subfolder each fail the check by name.
        for (const auto& entry : std::filesystem::directory_iterator(data.Root())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "preferences.db" || name == "analytics.jsonl")
                << name << ": the store was closed (its log folded into the file) and nothing was moved aside";
        }
        auto reopened = spy::PreferencesStore::Open(file);
        ASSERT_TRUE(reopened) << reopened.Message();
        // The fallbacks, here -1 and below an empty text, differ from the values stored at the
        // start, so a lost key cannot pass for a kept one.
        EXPECT_EQ(reopened.Value()->GetInt("AvailableClicks", -1), 7);
        EXPECT_EQ(reopened.Value()->GetString("Note", ""), "kept");
    }
}

TEST(PlayCommand, ASecondGameOnTheSameDataFolderSaysSoAndExitsTwoAndAKilledFirstLetsGo)
{
    // Two games on one folder both paid the day's reward.
    spytest::TempContent data;
    const std::vector<std::string> args = {"--content", kFixture.string(), "--scene",
                                           "Search",    "--data-dir",      data.Root().string()};
    // The first game has no frame limit and holds the folder until it is killed below.
    spytest::Command first(Play(args), kOffscreen);
    const auto start = std::chrono::steady_clock::now();
    // Without this wait the second game could reach the folder before the first, and the wrong one
    // of the two would be refused.
    while (!std::filesystem::exists(data.Root() / "preferences.db-wal") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> once = args;
    // The frame limit lets the third run end by itself with status 0. It also stops the second
    // soon, should it be let in.
    once.insert(once.end(), {"--frames", "2"});
    spytest::CommandResult second = spytest::RunCommand(Play(once), kOffscreen, std::chrono::seconds(30));
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_EQ(spytest::LineCount(second.err), 1u) << second.err;
    EXPECT_NE(second.err.find("spyglass play: the data folder " + data.Root().string() +
                              " is in use by another running game"),
              std::string::npos)
        << second.err;

    // However the first one ends (here with no chance to clean up), the folder is free again.
    ASSERT_EQ(kill(first.Pid(), SIGKILL), 0);
    // Waiting until the first process is really gone matters, as the third could otherwise start
    // while the folder is still held. SIGKILL cannot be caught, so no closing code runs and the
    // third game has to cope with whatever files were left.
    spytest::CommandResult killed = first.Wait(std::chrono::seconds(10));
    // Status -1 stands for an end by signal. The second condition rules out that the helper's own
    // time limit was what ended the wait.
    EXPECT_TRUE(killed.status == -1 && !killed.timedOut) << "killed by the signal";
    spytest::CommandResult third = spytest::RunCommand(Play(once), kOffscreen, std::chrono::seconds(30));
    EXPECT_EQ(third.status, 0) << third.err;
}

TEST(PlayCommand, SessionsOnAClockThePlayerCanSetKeepAStoreOfTheirOwn)
{
    // The daily reward paid from the device clock into the player's own store.
    spytest::TempContent ca;
    ca.Write("ca.pem", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    // `line` is the reason the program gives for setting the player's store aside; null marks the
    // case that must use that store and needs no notice. "{data}" stands for the case's data
    // folder, which does not exist until the loop makes it.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {"a recorded session", {"--record", "{data}/session.json"}, "--record plays on the device clock"},
        {"the emulator in this process", {"--cloud-emulator"}, "--cloud-emulator serves a clock of this machine"},
        {"a private certificate authority",
         {"--cloud", "https://127.0.0.1:1", "--cloud-ca", (ca.Root() / "ca.pem").string()},
         "--cloud-ca trusts a private certificate authority for the clock"},
        {"the trusted clock", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::TempContent data;
        std::vector<std::string> args = {"--content",  kFixture.string(),    "--scene",  "Search",
                                         "--data-dir", data.Root().string(), "--frames", "3"};
        for (std::string a : c.args) {
            // 6 is the length of "{data}", so "{data}/session.json" becomes the folder's path
            // followed by "/session.json". The loop works on a copy, which leaves the table
            // unchanged.
            if (auto at = a.find("{data}"); at != std::string::npos) a.replace(at, 6, data.Root().string());
            args.push_back(a);
        }
        spytest::CommandResult r = spytest::RunCommand(Play(args), kOffscreen, std::chrono::seconds(60));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::filesystem::path own = data.Root() / "untrusted" / "preferences.db";
        // Exactly one of the two stores may exist after a run: the one in the subfolder when the
        // case has a notice, the player's when it has none. Checking both also catches a session
        // that opens the two together.
        EXPECT_EQ(std::filesystem::exists(own), c.line != nullptr);
        EXPECT_EQ(std::filesystem::exists(data.Root() / "preferences.db"), c.line == nullptr)
            << "the player's store is not even opened";
        if (c.line) {
            // The notice is compared as a whole, from the program's name to the newline, so it has
            // to name the exact file that the session's progress went to.
            const std::string said = std::string("spyglass play: ") + c.line +
                                     ", so this session keeps its progress in " + own.string() +
                                     ", not in the player's store\n";
            EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        }
    }
}

TEST(PlayCommand, TheWindowOptionSizesTheWindowTheGameLaysOutFor)
{
    // The recorded session says what screen the game saw: the window, held upright.
    spytest::TempContent data;
    const std::filesystem::path file = data.Root() / "session.json";
    spytest::CommandResult r = spytest::RunCommand(
        Play({"--content", kFixture.string(), "--scene", "Search", "--data-dir", data.Root().string(), "--window",
              "360x640", "--frames", "3", "--record", file.string()}),
        kOffscreen);
    // The recording is read next, so the test stops here if the run failed and may have left none.
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    const nlohmann::json session = nlohmann::json::parse(in);
    // Width comes first. 360x640 is already taller than wide, so holding the screen upright swaps
    // nothing, and both entries must equal the size asked for.
    EXPECT_EQ(session["screen"], nlohmann::json::array({360, 640}));
    EXPECT_EQ(session["nativeScreen"], nlohmann::json::array({360, 640}));
}

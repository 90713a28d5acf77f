/*
 * Checks that reports, screenshots, heat maps and recordings fail whole on a full disk: the error
 * is told and no partial file stays behind. The first test runs the built program as a child
 * process against /dev/full and a small filled tmpfs, and reads its exit status and error output.
 * The second calls the writers in this process under a simulated amount of free space, so it needs
 * no mount. Both search the output folder with the same listing helper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/heatmap/TapHeatmap.h"
#include "app/record/SessionRecorder.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "tests/support/Command.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;
using spytest::FullDisk;

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

/// Regular files under `folder`, hidden ones included, the filler of a full tmpfs left out.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    // Names are relative to `folder`, and folders themselves are not listed, so a tree holding
    // nothing but empty folders and the filler gives an empty result.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != ".filler")
            names.push_back(fs::relative(entry.path(), folder).string());
    return names;
}

} // namespace

TEST(OutputFullDisk, ReportsScreenshotsAndHeatMapsThatCannotBeWrittenAreOneLineAndStatusTwo)
{
    // All of these once ended with status 0 over files of 0 or 4,096 bytes.
    spytest::SmallTmpfs disk(512 * 1024);
    // Without the mount the two /dev/full cases still run; only those marked `onTmpfs` are
    // skipped.
    if (!disk.Mounted()) std::printf("cases on a full tmpfs skipped: %s\n", disk.Why().c_str());
    spytest::ScratchDir dir("spyglass-output");
    // The stream is a temporary that closes at the end of this statement, so run.json is complete
    // on disk before a child process reads it.
    std::ofstream(dir.Path() / "run.json") << json{
        {"content", kFixture.string()},
        {"scene", "Search"},
        {"steps", {{{"frames", 2}}, {{"tap", {{"object", "Cup 1"}}}}, {{"screenshot", "shot"}}, {{"frames", 2}}}}};
    const std::string run = (dir.Path() / "run.json").string();
    const std::string full = disk.Path().string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* error;
        bool onTmpfs;
    } cases[] = {
        {"a report onto /dev/full",
         {"sim", run, "--report", "/dev/full"},
         "/dev/full: cannot write the file: No space left on device",
         false},
        {"a heat map onto /dev/full",
         {"heatmap", run, "--out", "/dev/full"},
         "/dev/full: cannot write the file: No space left on device",
         false},
        {"a report onto a full disk",
         {"sim", run, "--report", full + "/report.json"},
         "report.json: cannot write the file: No space left on device",
         true},
        {"a screenshot onto a full disk",
         {"sim", run, "--screenshots", full + "/shots", "--report", (dir.Path() / "r.json").string()},
         "shot.png: cannot write the file: No space left on device",
         true},
        {"heat maps onto a full disk",
         {"sim", run, "--heatmap", full + "/maps", "--report", (dir.Path() / "r.json").string()},
         "Search.png: cannot write the file: No space left on device",
         true},
        {"a heat map onto a full disk",
         {"heatmap", run, "--out", full + "/map.png"},
         "map.png: cannot write the file: No space left on device",
         true},
    };
    // The folders must be made while there is still room. Once the disk is filled, making them
    // could fail, and the cases would no longer test the write of the file itself.
    if (disk.Mounted()) {
        fs::create_directories(disk.Path() / "shots");
        fs::create_directories(disk.Path() / "maps");
        disk.Fill();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onTmpfs && !disk.Mounted()) continue;
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), SPYGLASS_BINARY);
        spytest::CommandResult r = spytest::RunCommand(args, kOffscreen, std::chrono::seconds(60));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        if (c.onTmpfs) {
            EXPECT_TRUE(FilesIn(disk.Path()).empty()) << "no partial file under any name";
        }
    }
    // A writer that moves a finished file over its target, or deletes the target on failure, could
    // have replaced the device node, given the rights to do so.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(OutputFullDisk, EveryPictureAndRecordingWriterFailsWholeOnTheInjectedFullDisk)
{
    spytest::ScratchDir dir("spyglass-output");
    FullDisk disk(FullDisk::Kind::Injected);
    spy::heatmap::Picture picture{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 200)};
    spy::heatmap::TapHeatmap taps;
    // With room for 0 bytes nothing can be written. With 10 a write can begin and then run out,
    // since even the short recording is longer than that; this is the case that could leave a
    // partial file.
    for (std::size_t room : {std::size_t{0}, std::size_t{10}}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        spy::SimulatedDiskSpace::Set(room);
        auto heatmap = spy::heatmap::WritePng(dir.Path() / "map.png", picture);
        EXPECT_FALSE(heatmap);
        // The room is set again before each writer, so that each starts from the same amount
        // whatever the one before it used.
        spy::SimulatedDiskSpace::Set(room);
        auto screenshot = spy::WritePng(dir.Path() / "shot.png", 64, 32, picture.rgba);
        EXPECT_FALSE(screenshot);
        spy::SimulatedDiskSpace::Set(room);
        auto recording = spy::record::SessionRecorder::Write(dir.Path() / "session.json",
                                                             json{{"steps", json::array({{{"frames", 1}}})}});
        ASSERT_FALSE(recording);
        EXPECT_NE(recording.Message().find("session.json: cannot write the file: No space left on device"),
                  std::string::npos)
            << recording.Message();
        EXPECT_TRUE(FilesIn(dir.Path()).empty());
    }
    disk.Free();
    // The same picture and path now succeed, which ties the failures above to the missing room.
    // The exact listing also shows that no temporary file is left beside the finished one.
    EXPECT_TRUE(spy::heatmap::WritePng(dir.Path() / "map.png", picture));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"map.png"});
}

/*
 * Writes analytics events to a file, breaks the writing partway and reads the file back line by
 * line to see that every later event still stands on a line of its own. One test runs out of disk
 * space between two good events, the other opens a file whose last line was never finished. The
 * helpers parse each line separately, so a fragment joined to an event shows up as a failed parse.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/FileAnalytics.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using spytest::FullDisk;

std::vector<std::string> Lines(const fs::path& file)
{
    // An unfinished last line is returned like the others, so a fragment at the end of the file
    // isn't overlooked.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The event names of a file in which every line must be one whole event.
std::vector<std::string> Names(const fs::path& file)
{
    std::vector<std::string> names;
    for (const std::string& line : Lines(file)) {
        // With exceptions turned off, a broken line parses to a discarded value. is_object is then
        // false, the line is reported and the loop goes on to the next.
        json event = json::parse(line, nullptr, false);
        EXPECT_TRUE(event.is_object() && event.contains("name")) << "not a whole event: " << line;
        if (event.is_object() && event.contains("name")) names.push_back(event["name"]);
    }
    return names;
}

void Log(spy::FileAnalytics& analytics, const std::string& name)
{
    const spy::AnalyticsParameter level{"level", std::int64_t{3}};
    // The event is passed a pointer to the local parameter and a count of 1, so level must live
    // until the call returns.
    analytics.LogEvent(name, {&level, 1});
}

} // namespace

TEST(FileAnalytics, EachEventIsALineOfItsOwnWhateverAFullDiskCutOff)
{
    // A failed write once left half a line, which the next event then joined.
    for (FullDisk::Kind kind : {FullDisk::Kind::Injected, FullDisk::Kind::Tmpfs}) {
        SCOPED_TRACE(FullDisk::Name(kind));
        FullDisk disk(kind, 64 * 1024);
        if (!disk.Usable()) {
            std::printf("skipped on a tmpfs: %s\n", disk.Why().c_str());
            continue;
        }
        const fs::path file = disk.Path() / "analytics.jsonl";
        spy::LogCapture log;
        auto opened = spy::FileAnalytics::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        spy::FileAnalytics& analytics = *opened.Value();
        Log(analytics, "before");
        // The flush after each event makes the write, and any failure of it, happen at this point.
        // Here it puts "before" on the disk while there is still room.
        analytics.Flush();
        // The injected disk has room for part of the next line; the tmpfs has what is left of
        // the file's last page, which a line also overruns.
        if (kind == FullDisk::Kind::Injected)
            spy::SimulatedDiskSpace::Set(20);
        else
            disk.Fill();
        for (const char* name : {"lost 1", "lost 2"}) {
            // 5000 dots make the line longer than a 4096-byte page and far longer than the 20
            // bytes left on the injected disk, so it can't fit whole on either.
            Log(analytics, std::string(name) + std::string(5000, '.'));
            analytics.Flush();
        }
        disk.Free();
        Log(analytics, "after");
        analytics.Flush();
        // Both lost events are gone altogether: no part of them is left in front of "after", nor
        // are they written late once there is room.
        EXPECT_EQ(Names(file), (std::vector<std::string>{"before", "after"}));
        EXPECT_EQ(log.CountContaining(spy::LogLevel::Error, "cannot write analytics events"), 1u)
            << "one line for a disk that fills up";
    }
}

TEST(FileAnalytics, AFileLeftInTheMiddleOfALineGetsTheNextEventOnANewLine)
{
    spytest::ScratchDir dir;
    const fs::path file = dir.Path() / "analytics.jsonl";
    std::ofstream(file, std::ios::binary) << R"({"time": "2026-12-23T10:00:00.000Z", "name": "whole"})"
                                          << "\n"
                                          << R"({"time": "2026-12-23T10:00:01.000Z", "na)";
    {
        // The block ends the life of the analytics object before the file is read. There is no
        // Flush here, so the event has to be on disk by the time the object is destroyed.
        auto opened = spy::FileAnalytics::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        Log(*opened.Value(), "next");
    }
    const std::vector<std::string> lines = Lines(file);
    // The whole line, the fragment and the new event. The fragment stays in the file as a line of
    // its own, which is why only the third line is parsed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[2])["name"], "next");
    EXPECT_EQ(json::parse(lines[2])["parameters"]["level"], 3);
}

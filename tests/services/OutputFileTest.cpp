/*
 * Checks that writing an output file either puts the whole content under the name or fails with a
 * message and leaves the folder as it was. Full disks come from FullDisk, as an injected limit or
 * a tmpfs, and the tests compare the returned result with what is then in the folder. Links,
 * devices, FIFOs and folders are covered too, since a temporary file renamed over such a name
 * would change what the name is.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/services/OutputFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using spytest::FullDisk;

// Reads to the end of the file. A file that cannot be opened gives an empty string, the same as an
// empty file, and on a FIFO the open waits for a writer.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The names in `folder`, hidden ones included.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting is what lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(OutputFile, AWriteThatRunsOutOfSpaceFailsAndLeavesNoPartialFileUnderTheName)
{
    // A screenshot or a heat map once came out as a file of 0 or 4,096 bytes, reported written.
    const std::string picture(64 * 1024, 'p');
    for (FullDisk::Kind kind : {FullDisk::Kind::Injected, FullDisk::Kind::Tmpfs}) {
        SCOPED_TRACE(FullDisk::Name(kind));
        FullDisk disk(kind, 256 * 1024);
        if (!disk.Usable()) {
            std::printf("skipped on a tmpfs: %s\n", disk.Why().c_str());
            continue;
        }
        const fs::path fresh = disk.Path() / "shot.png";
        const fs::path old = disk.Path() / "old.png";
        // Written while there is still room, so that the full disk meets both a new name and one
        // that already has content.
        ASSERT_TRUE(spy::WriteOutputFile(old, "the picture before"));
        disk.Fill();
        for (const fs::path& file : {fresh, old}) {
            SCOPED_TRACE(file.filename().string());
            auto written = spy::WriteOutputFile(file, picture);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.Message(), file.string() + ": cannot write the file: No space left on device");
        }
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(Read(old), "the picture before") << "a file written over stays as it was";
        std::vector<std::string> names = Names(disk.Path());
        // Names includes hidden entries, so a leftover temporary file would show up; only .filler
        // is taken out before the comparison.
        names.erase(std::remove(names.begin(), names.end(), ".filler"), names.end());
        EXPECT_EQ(names, std::vector<std::string>{"old.png"}) << "no temporary file is left behind";

        disk.Free();
        ASSERT_TRUE(spy::WriteOutputFile(fresh, picture));
        EXPECT_EQ(Read(fresh), picture);
    }
}

TEST(OutputFile, AShortWriteIsAFailureToo)
{
    // Room for part of the file: the first write is short, the next one finds none.
    spytest::ScratchDir dir;
    FullDisk disk(FullDisk::Kind::Injected);
    // Only 1000 of the 5000 bytes fit. The write goes to dir and not to the disk's own path, so
    // the limit has to hold outside that path too.
    spy::SimulatedDiskSpace::Set(1000);
    auto written = spy::WriteOutputFile(dir.Path() / "report.json", std::string(5000, 'r'));
    EXPECT_FALSE(written);
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(OutputFile, ANameThatIsNotARegularFileIsWrittenInPlaceAndNeverReplaced)
{
    spytest::ScratchDir dir;
    struct Case {
        const char* what;
        fs::path file;
        bool ok;
        std::string error;
    } cases[] = {
        {"/dev/full", "/dev/full", false, "/dev/full: cannot write the file: No space left on device"},
        {"/dev/null", "/dev/null", true, ""},
        {"a folder", dir.Path(), false, dir.Path().string() + ": cannot write the file: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Type and inode are compared before and after, because a file renamed over the name would
        // bring another inode even where its type matched.
        struct stat before {};
        ::stat(c.file.c_str(), &before);
        auto written = spy::WriteOutputFile(c.file, "bytes");
        EXPECT_EQ(static_cast<bool>(written), c.ok);
        if (!c.ok) {
            EXPECT_EQ(written.Message(), c.error);
        }
        struct stat after {};
        ASSERT_EQ(::stat(c.file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "still what it was, not a regular file";
        EXPECT_EQ(after.st_ino, before.st_ino);
    }

    // A FIFO takes the bytes as a reader reads them, and stays a FIFO.
    const fs::path fifo = dir.Path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO to write waits for a reader, so the reading needs a thread of its own. Read
    // returns once the writer closes its end, and got may be looked at only after the join.
    std::thread reader([&] { got = Read(fifo); });
    EXPECT_TRUE(spy::WriteOutputFile(fifo, "through the pipe"));
    reader.join();
    EXPECT_EQ(got, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, ALinkStaysALinkAndAFileWrittenOverKeepsItsMode)
{
    spytest::ScratchDir dir;
    const fs::path target = dir.Path() / "real.json", link = dir.Path() / "link.json";
    ASSERT_TRUE(spy::WriteOutputFile(target, "first"));
    // Set between the two writes to a mode that a new file would not usually get, so that a
    // replacement with default permissions would show.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink("real.json", link);
    ASSERT_TRUE(spy::WriteOutputFile(link, "second"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "second");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"link.json", "real.json"}));
}

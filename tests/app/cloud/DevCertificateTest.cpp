/*
 * Checks that the development certificate and its key are written whole or not at all, using a
 * disk whose free space the test sets. One test goes through the states in order: too little room,
 * enough room, a second load that keeps the pair, and a damaged certificate that is replaced. Each
 * stage starts from the files the one before it left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/cloud/DevCertificate.h"
#include "tests/support/FullDisk.h"

namespace {

namespace fs = std::filesystem;
using spytest::FullDisk;

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// load.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

} // namespace

TEST(DevCertificate, AFullDiskLeavesNoCutOffFileAndACutOffOneIsMadeAgain)
{
    // The certificate was written through a stream whose failure showed only after the check: a
    // full disk left a cut-off file, and every later start of the emulator failed on it.
    FullDisk disk(FullDisk::Kind::Injected);
    const fs::path folder = disk.Path() / "cloud-emulator";
    // None of these sizes holds both files. With 400 bytes the key may fit and the certificate
    // still fails; with 0 or 100 not even the key may be there.
    for (std::uint64_t room : {0u, 100u, 400u}) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        spy::SimulatedDiskSpace::Set(room);
        auto made = spy::cloud::LoadOrMakeDevCertificate(folder);
        ASSERT_FALSE(made);
        EXPECT_NE(made.Message().find("No space left on device"), std::string::npos) << made.Message();
        EXPECT_FALSE(fs::exists(folder / "cert.pem")) << "no certificate without its key";
        if (fs::exists(folder / "key.pem")) {
            EXPECT_EQ(room, 400u) << "a key is there whole or not at all";
        }
        // The iterator throws if the folder is missing, so this also needs the folder to have been
        // made when there was no room at all. Names that begin with a dot are the unfinished
        // files.
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "no part file left: " << entry.path();
    }
    // From here on writes succeed, in the same folder the failed attempts used.
    disk.Free();
    auto made = spy::cloud::LoadOrMakeDevCertificate(folder);
    ASSERT_TRUE(made) << made.Message();
    EXPECT_EQ(Read(folder / "cert.pem"), made.Value().certificatePem);
    EXPECT_EQ(Read(folder / "key.pem"), made.Value().privateKeyPem);
    struct stat info {};
    // The mask leaves out the file type bits, so only the permissions are compared: read and write
    // for the owner, nothing for others.
    ASSERT_EQ(::stat((folder / "key.pem").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the key is its owner's alone";

    auto again = spy::cloud::LoadOrMakeDevCertificate(folder);
    ASSERT_TRUE(again) << again.Message();
    EXPECT_EQ(again.Value().certificatePem, made.Value().certificatePem) << "a whole pair is kept";

    // What an earlier version could leave behind: half a certificate.
    const std::string whole = Read(folder / "cert.pem");
    // The key file is left whole, so it is the certificate alone that makes the pair unusable.
    Write(folder / "cert.pem", whole.substr(0, whole.size() / 2));
    auto remade = spy::cloud::LoadOrMakeDevCertificate(folder);
    ASSERT_TRUE(remade) << remade.Message();
    // A different text shows that a new certificate was made, and the next line that it replaced
    // the damaged one on disk.
    EXPECT_NE(remade.Value().certificatePem, made.Value().certificatePem);
    EXPECT_EQ(Read(folder / "cert.pem"), remade.Value().certificatePem);
}

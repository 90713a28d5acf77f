/*
 * Runs the real spyglass binary through the shell and checks how it refuses bad cloud and play
 * flags, and a port that is taken. Both tests go through one helper that returns the exit status
 * and the error text. The port test holds a listening socket of its own while the command runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestTypes.h"

namespace {

// A status of -1 means the program did not exit by itself, for example because a signal ended it.
struct Finished {
    int status = -1;
    std::string err;
};

// The arguments go into a shell command as they are, so the shell splits them at spaces. Standard
// output is dropped and standard error goes to a file in a temporary folder, which is read back
// after the program has ended.
Finished Spyglass(const std::string& args)
{
    spytest::TempContent dir;
    std::string errFile = (dir.Root() / "err.txt").string();
    std::string cmd = std::string(SPYGLASS_BINARY) + " " + args + " >/dev/null 2>" + errFile;
    int raw = std::system(cmd.c_str());
    Finished r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (std::FILE* f = std::fopen(errFile.c_str(), "rb")) {
        char buf[4096];
        // At most 4096 bytes are kept, enough for the short messages compared here; longer output
        // would be cut.
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        r.err.assign(buf, n);
        std::fclose(f);
    }
    return r;
}

} // namespace

TEST(CloudCommandLine, BadFlagsGetOneClearLineAndStatus2)
{
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"cloud-emulator --port 0", "spyglass cloud-emulator: --port takes a port number 1..65535"},
        {"cloud-emulator --port", "spyglass cloud-emulator: --port needs a value"},
        {"cloud-emulator --start yesterday", "--start takes an ISO 8601 UTC time"},
        {"cloud-emulator --days-ahead 1.5", "--days-ahead takes a whole number of days"},
        {"play --cloud http://127.0.0.1:9443", "--cloud takes an absolute https address, not http://127.0.0.1:9443"},
        {"play --cloud https://127.0.0.1:9443 --cloud-ca /nonexistent/ca.pem", "--cloud-ca: cannot read"},
        {"play --cloud-emulator --cloud https://127.0.0.1:9443", "--cloud-emulator replaces --cloud and --cloud-ca"},
        {"play --quality medium", "spyglass play: --quality takes low or high, got \"medium\""},
        {"play --quality", "spyglass play: --quality needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Finished r = Spyglass(c.args);
        EXPECT_EQ(r.status, 2);
        // The expected text may be only part of the output, so some cases leave out the command's
        // prefix.
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

TEST(CloudCommandLine, APortInUseExitsTwoNamingThePortBeforeAnythingIsMade)
{
    // Something already listens on the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port stays zero, which asks the system for any free one, so the test cannot clash with a
    // service already running.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    // getsockname reads this as the size of the buffer and writes back the size used.
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port the system chose, turned from network to host byte order.
    const int port = ntohs(address.sin_port);

    spytest::TempContent dir;
    // The socket stays open until the command has returned; closed earlier, the port would be free
    // and the emulator could start.
    Finished r = Spyglass("cloud-emulator --port " + std::to_string(port) + " --dir " + (dir.Root() / "cert").string());
    ::close(fd);
    EXPECT_EQ(r.status, 2);
    // Compared whole, so a second line of output would fail the test too.
    EXPECT_EQ(r.err, "spyglass cloud-emulator: port " + std::to_string(port) +
                         " on 127.0.0.1 is already in use (--port N takes another)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Root() / "cert")) << "no certificate made for a run that cannot serve";
}

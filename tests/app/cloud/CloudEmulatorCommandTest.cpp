#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/TestTypes.h"

namespace {

struct Finished {
    int status = -1;
    std::string err;
};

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
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

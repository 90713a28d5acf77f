/*
 * Holds the reading, checking and wording that the commands have in common. The checks print
 * nothing: an empty string means no problem and an empty optional means unusable text, so the
 * caller words its own line. Refusals and help do print, and they return the exit status, so a
 * command can return their result directly.
 */
#include "app/commands/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "engine/services/OutputFile.h"

#ifdef SPYGLASS_WITH_FRONTEND
#include "app/window/OffscreenFrameCapture.h"
#endif

namespace spy::commands {

std::string CommandUsage(const char* usage) { return std::string("Usage:\n") + usage; }

int Refuse(const char* command, const char* usage, Mistake mistake, const std::string& what)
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

bool AsksForHelp(const Arguments& args)
{
    for (const std::string& arg : args)
        if (IsHelp(arg)) return true;
    return false;
}

std::optional<long> ReadCount(const std::string& text, long most)
{
    // At most 18 digits are read, which a 64-bit long holds, so the sum below cannot overflow
    // before it is compared with the limit. Leading zeros count as digits: "007" gives 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > most) return std::nullopt;
    return value;
}

std::string DataFolderProblem(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Climbs from the folder to its nearest existing ancestor, since only that one decides whether
    // the rest can be made. With a plain file /a/b, asking for /a/b/c finds /a/b and names it as
    // the obstacle.
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        auto status = std::filesystem::status(p, ec);
        if (std::filesystem::exists(status)) {
            if (std::filesystem::is_directory(status)) return "";
            return p == folder ? "is not a folder" : fmt::format("cannot be made: {} is not a folder", p.string());
        }
        // The root is its own parent and would loop forever; a relative path ends by itself when
        // its parent becomes empty.
        if (p == p.parent_path()) break;
    }
    return "";
}

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    return (x && *x) || (wayland && *wayland);
}

bool VideoDriverChosen()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

bool ReadableFile(const std::string& path)
{
    std::error_code ec;
    // The file is also opened once, because being a regular file does not mean that this user may
    // read it.
    return std::filesystem::is_regular_file(path, ec) && std::ifstream(path, std::ios::binary).good();
}

spy::Result<void> WriteReport(const std::optional<std::string>& file, const std::string& text)
{
    if (file) return spy::WriteOutputFile(*file, text);
    // Cleared so that a failure that sets no errno is reported as a short write and not with some
    // earlier call's error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return spy::MakeError(
            fmt::format("stdout: cannot write the report: {}", errno != 0 ? std::strerror(errno) : "a short write"));
    return {};
}

spy::sim::Options ScenarioOptions(const std::optional<std::string>& screenshots)
{
    spy::sim::Options options;
    // Without a folder the runner's own default stays in place.
    if (screenshots) options.screenshots = *screenshots;
#ifdef SPYGLASS_WITH_FRONTEND
    // Set with or without a screenshot folder. In a build without the front end it stays empty,
    // which the heatmap command tests to see whether it can draw.
    options.makeCapture = &spy::MakeOffscreenCapture;
#endif
    return options;
}

} // namespace spy::commands

#include "app/check/CheckCommand.h"

#include <cstdio>
#include <optional>

#include "app/check/ContentChecker.h"
#include "app/sim/ScenarioRunner.h"

namespace spy::check {

const char* const kCheckUsage = R"(  spyglass check [CONTENT] [--no-reachability]
      Loads every data asset and every scene of the scene list and prints, one line each with
      file, object, component and field, what a level designer has to fix: references that do
      not resolve, required references left empty, kinds without a counter, framework targets
      without an icon or a drop region, language lists missing a language of the settings asset,
      trailers hitched to themselves, findable objects that no camera pose lets a tap reach
      (see docs/tools.md). Exit status 0 when clean, 1 with findings, 2 when the content cannot
      be read.
      CONTENT            the content folder (default: the shipped content); the sounds and
                         pictures the build makes are taken from the built content when the
                         folder lacks them, so the source folder checks as it ships
      --no-reachability  leaves out the sampling of camera poses
)";

namespace {

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

int CheckCommand(const std::vector<std::string>& args)
{
    std::optional<std::filesystem::path> content;
    CheckOptions options;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage:\n%s", kCheckUsage);
            return 0;
        }
        if (arg == "--no-reachability") {
            options.reachability = false;
        } else if (arg.starts_with('-')) {
            std::fprintf(stderr, "spyglass check: unknown option %s\nUsage:\n%s", arg.c_str(), kCheckUsage);
            return 2;
        } else if (content) {
            std::fprintf(stderr, "spyglass check: unexpected argument %s (one content folder at a time)\n",
                         arg.c_str());
            return 2;
        } else {
            content = arg;
        }
    }
    const std::filesystem::path built = sim::DefaultContentFolder();
    if (!content) content = built;
    std::error_code ec;
    if (!std::filesystem::is_directory(*content, ec)) {
        std::fprintf(stderr, "spyglass check: %s is not a content folder\n", content->string().c_str());
        return 2;
    }
    if (!SameFolder(*content, built) && std::filesystem::is_directory(built, ec)) options.generatedFolder = built;
    auto findings = CheckContent(*content, options);
    if (!findings) {
        // One line per file that cannot be read, each of them.
        std::string message = findings.Message();
        std::size_t from = 0;
        while (from <= message.size()) {
            std::size_t end = message.find('\n', from);
            if (end == std::string::npos) end = message.size();
            std::fprintf(stderr, "spyglass check: %s\n", message.substr(from, end - from).c_str());
            from = end + 1;
        }
        return 2;
    }
    for (const std::string& line : findings.Value()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const std::size_t n = findings.Value().size();
    if (n == 0)
        std::fprintf(stderr, "spyglass check: %s is clean\n", content->string().c_str());
    else
        std::fprintf(stderr, "spyglass check: %zu finding%s in %s\n", n, n == 1 ? "" : "s", content->string().c_str());
    return n == 0 ? 0 : 1;
}

} // namespace spy::check

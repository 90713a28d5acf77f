/*
 * Runs the content check from the command line: it reads the arguments in one pass, settles on a
 * content folder and then goes one of two ways. The plain way hands the folder to CheckContent and
 * prints the findings on stdout. With --difficulty, the folder goes to MeasureDifficulty with a
 * renderer from the factory, and the result comes out as JSON, a table or pictures. Both ways
 * share the CheckOptions filled on the way, of which the measuring takes just the folder of
 * generated files.
 */
#include "app/check/CheckCommand.h"

#include <cstdio>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "app/check/ContentChecker.h"
#include "app/sim/ScenarioRunner.h"

namespace spy::check {

// Begins with the indent of its first line and ends with a newline, so it fits right behind a
// printed "Usage:" line, for --help on stdout as well as after an error on stderr.
const char* const kCheckUsage = R"(  spyglass check [CONTENT] [--no-reachability]
  spyglass check [CONTENT] --difficulty [--json FILE] [--images DIR]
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
      --difficulty       measures how well each findable of each level is hidden, from the start
                         view at 1280x720 and from sampled camera poses: its visible pixels, their
                         colour contrast with the pixels around them, the share of poses that show
                         it, and a score from 0 (plain to see) to 1 (hardest); prints the JSON, or
                         a table per level when --json writes the JSON to FILE. Exit status 0, or
                         2 when the content cannot be read
      --images DIR       with --difficulty: DIR/LEVEL.png, the start view with each findable
                         outlined and scored (DIR is made when missing)
)";

namespace {

// Compares what the paths lead to, not their text, so a relative path or a symbolic link to the
// same folder matches. A path that does not exist gives false through ec instead of an exception.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

/// A folder `--images` can write into: made when missing; the problem, or empty.
std::string ImagesFolderProblem(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return {};
    // The texts are the tail of a sentence: the caller prints the option and the path before them,
    // as in "--images out.png is not a folder".
    if (std::filesystem::exists(dir, ec)) return "is not a folder";
    if (!std::filesystem::create_directories(dir, ec)) return "cannot be made: " + ec.message();
    return {};
}

// Tests the renderer factory, the picture folder and the JSON target before it measures, because
// measuring draws levels from many poses and a bad path should end the run early. The status is 0
// or 2, never 1: a score is a measurement, not a finding.
int Difficulty(const std::filesystem::path& content, const CheckOptions& check,
               const DifficultyRendererFactory& factory, const std::optional<std::filesystem::path>& json,
               const std::optional<std::filesystem::path>& images)
{
    if (!factory) {
        std::fprintf(stderr, "spyglass check: --difficulty needs the offscreen renderer, which this build lacks\n");
        return 2;
    }
    if (images) {
        if (std::string problem = ImagesFolderProblem(*images); !problem.empty()) {
            std::fprintf(stderr, "spyglass check: --images %s %s\n", images->string().c_str(), problem.c_str());
            return 2;
        }
    }
    if (json) {
        std::error_code ec;
        // A bare name such as levels.json has no parent path, and an empty path is no directory,
        // so the current folder takes its place. A missing parent is refused, while a missing
        // --images folder is made.
        const std::filesystem::path parent = json->has_parent_path() ? json->parent_path() : ".";
        if (std::filesystem::is_directory(*json, ec) || !std::filesystem::is_directory(parent, ec)) {
            std::fprintf(stderr, "spyglass check: --json %s is not a file in an existing folder\n",
                         json->string().c_str());
            return 2;
        }
    }
    // MeasureDifficulty gives its world a screen of the same two constants, so projected screen
    // points and picture pixels agree.
    auto renderer = factory(kDifficultyWidth, kDifficultyHeight);
    if (!renderer) {
        std::fprintf(stderr, "spyglass check: %s\n", renderer.Message().c_str());
        return 2;
    }
    DifficultyOptions options;
    options.generatedFolder = check.generatedFolder;
    // Annotated pictures are kept in memory for each measured level, so they are made on request
    // only.
    options.pictures = images.has_value();
    auto levels = MeasureDifficulty(content, *renderer.Value(), options);
    if (!levels) {
        std::fprintf(stderr, "spyglass check: %s\n", levels.Message().c_str());
        return 2;
    }
    const std::string text = DifficultyJson(levels.Value()).dump(1) + "\n";
    if (json) {
        // Whole or not at all: through a file beside it.
        const std::filesystem::path partial = json->string() + ".partial";
        {
            // The inner block ends the stream's life, which closes the file before it is renamed.
            // An open file cannot be renamed on every platform.
            std::ofstream out(partial, std::ios::binary);
            out << text;
            if (!out) {
                std::fprintf(stderr, "spyglass check: cannot write %s\n", json->string().c_str());
                return 2;
            }
        }
        std::error_code ec;
        // The partial file lies in the target's own folder, so the rename stays on one file system
        // and replaces an older JSON of that name.
        std::filesystem::rename(partial, *json, ec);
        if (ec) {
            std::fprintf(stderr, "spyglass check: cannot write %s: %s\n", json->string().c_str(), ec.message().c_str());
            return 2;
        }
        // With the JSON in a file, stdout is free for the table; without --json it carries the
        // JSON alone and can be piped into a parser. A fraction of 0.42 prints as 42%.
        for (const LevelDifficulty& level : levels.Value()) {
            std::printf("%s\n", level.scene.c_str());
            for (const FindableDifficulty& f : level.findables)
                std::printf("  %-28s %7d px  contrast %6.2f  seen %4.0f%%  score %.2f%s\n", f.object.c_str(), f.areaPx,
                            f.contrast, f.visibleFraction * 100.0, f.score, f.trivial ? "  trivially visible" : "");
        }
    } else {
        std::fputs(text.c_str(), stdout);
    }
    if (images) {
        // Pictures come last, so a failure here gives status 2 although the JSON is already out.
        if (auto written = WriteDifficultyPictures(levels.Value(), *images); !written) {
            std::fprintf(stderr, "spyglass check: %s\n", written.Message().c_str());
            return 2;
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int CheckCommand(const std::vector<std::string>& args, const DifficultyRendererFactory& difficulty)
{
    std::optional<std::filesystem::path> content, json, images;
    bool measure = false;
    CheckOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments count from left to right: --help before an unknown option prints the usage
        // with status 0, after it the unknown option has already ended the run with 2.
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage:\n%s", kCheckUsage);
            return 0;
        }
        if (arg == "--no-reachability") {
            options.reachability = false;
        } else if (arg == "--difficulty") {
            measure = true;
        } else if (arg == "--json" || arg == "--images") {
            // The value has to be an argument of its own. The form --json=FILE does not equal the
            // option name and falls through to the unknown options below.
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "spyglass check: %s needs a value\nUsage:\n%s", arg.c_str(), kCheckUsage);
                return 2;
            }
            (arg == "--json" ? json : images) = args[++i];
        } else if (arg.starts_with('-')) {
            // Stands after the known options and before the folder, so a content folder whose name
            // begins with a dash has to be given as ./-name.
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
    // Tested after the loop, so --json may come before --difficulty.
    if ((json || images) && !measure) {
        std::fprintf(stderr, "spyglass check: %s goes with --difficulty\n", json ? "--json" : "--images");
        return 2;
    }
    const std::filesystem::path built = sim::DefaultContentFolder();
    if (!content) content = built;
    std::error_code ec;
    if (!std::filesystem::is_directory(*content, ec)) {
        std::fprintf(stderr, "spyglass check: %s is not a content folder\n", content->string().c_str());
        return 2;
    }
    // The built folder lends its generated files only to a different content folder, and only if
    // it exists. Otherwise generatedFolder stays empty and the content folder is read alone.
    if (!SameFolder(*content, built) && std::filesystem::is_directory(built, ec)) options.generatedFolder = built;
    if (measure) return Difficulty(*content, options, difficulty, json, images);
    auto findings = CheckContent(*content, options);
    if (!findings) {
        // One line per file that cannot be read, each of them.
        std::string message = findings.Message();
        std::size_t from = 0;
        // Splits at newlines. For "a\nb", of size 3, from runs 0, 2, 4: it prints "a", then "b",
        // then stops. Because of <=, an empty message still prints one line.
        while (from <= message.size()) {
            std::size_t end = message.find('\n', from);
            if (end == std::string::npos) end = message.size();
            std::fprintf(stderr, "spyglass check: %s\n", message.substr(from, end - from).c_str());
            from = end + 1;
        }
        return 2;
    }
    for (const std::string& line : findings.Value()) std::printf("%s\n", line.c_str());
    // Flushed before the summary goes to stderr, so the findings come first when both streams end
    // in the same terminal or log.
    std::fflush(stdout);
    const std::size_t n = findings.Value().size();
    if (n == 0)
        std::fprintf(stderr, "spyglass check: %s is clean\n", content->string().c_str());
    else
        std::fprintf(stderr, "spyglass check: %zu finding%s in %s\n", n, n == 1 ? "" : "s", content->string().c_str());
    return n == 0 ? 0 : 1;
}

} // namespace spy::check

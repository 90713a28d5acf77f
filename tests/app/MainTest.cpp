/*
 * Runs the built spyglass program as a separate process and judges it by exit status, stdout and
 * stderr alone. Helpers in the unnamed namespace generate awkward input as text: deep nesting,
 * multiplying blueprints, a wrapping WAV size, an oversized PNG claim. WriteContent lays such
 * files over a small working content folder, and Arguments builds the command line that RunCommand
 * starts. The table-driven tests on content and scenarios make a fresh folder for each row, so
 * rows share no files. Refused input and command-line mistakes must give status 2, help and
 * version 0, and a missing emulator module 1.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/TestTypes.h"

namespace {

using Files = std::map<std::string, std::string>;

// The count must not be negative: the cast to size_t would turn -1 into an enormous factor for the
// reserve. A count of zero gives an empty string, which NestedScene(0) would use for a scene with
// one plain object.
std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

/// A scene whose objects nest `depth` levels deep, one child each.
std::string NestedScene(int depth)
{
    // The closers must match the openers one for one. In JSON terms the text is 2 * depth + 3
    // levels deep: the root and its array, an object and an array per repeat, and the innermost
    // object. Depth 300 gives 603, below the parser's limit of 1024 but over the limit of 256 for
    // objects; depth 10000 gives 20003 and meets the parser's limit first.
    return R"({"objects": [)" + Repeat(R"({"name": "L", "children": [)", depth) + R"({"name": "L"})" +
           Repeat("]}", depth) + "]}";
}

/// Blueprints "bp/B0" to "bp/B{last}", each holding `copies` copies of the one before.
Files BlueprintChain(int last, int copies)
{
    // B0 is a single object, and each later blueprint counts itself plus its copies: size(k) = 1 +
    // copies * size(k - 1). With ten copies that runs 1, 11, 111, 1111, 11111, 111111 for B0 to
    // B5, so a few small files describe a huge scene. With one copy the size is only k + 1, which
    // leaves depth as the one thing that grows.
    Files files{{"bp/B0.json", R"({"type": "Blueprint", "object": {"name": "B0"}})"}};
    for (int k = 1; k <= last; ++k) {
        std::string children;
        // The separator goes before each child but the first, since JSON allows no trailing comma.
        // Children are named c0, c1 and so on, and refer to the previous blueprint by its path
        // without ".json".
        for (int i = 0; i < copies; ++i)
            children += (i ? ", " : "") + std::string(R"({"name": "c)") + std::to_string(i) +
                        R"(", "blueprint": "bp/B)" + std::to_string(k - 1) + R"("})";
        files["bp/B" + std::to_string(k) + ".json"] = R"({"type": "Blueprint", "object": {"name": "B)" +
                                                      std::to_string(k) + R"(", "children": [)" + children + "]}}";
    }
    return files;
}

/// The 28-byte WAV file whose one chunk claims 0xFFFFFFF8 bytes.
std::string WrappingWav()
{
    // The claimed size plus the 8 bytes of the chunk's own header is exactly 2^32, or 0 in 32-bit
    // arithmetic. A walk with a 32-bit offset would therefore step from this chunk back onto the
    // same chunk and never reach the end.
    const unsigned char bytes[] = {'R', 'I', 'F',  'F',  20,   0,    0, 0, 'W', 'A', 'V', 'E', 'j', 'u',
                                   'n', 'k', 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0,   0,   0,   0,   0,   0};
    // The length is passed explicitly because the bytes contain zeros; building the string from
    // the pointer alone would stop at the first one.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

/// A PNG file whose header claims width x height pixels, followed by 100 bytes of image data.
std::string PngClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // Appends a number with its highest byte first, the order PNG uses. For 30000, or 0x7530, it
    // appends 00, 00, 75 and 30.
    auto be32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    // The reader skips chunk checksums, so zeros stand in for them.
    auto chunk = [&](const char* type, const std::string& body) {
        // The length field counts the body only, not the four letters of the type or the checksum.
        // The header chunk's body is 4 + 4 + 5 bytes, so its length is 13.
        be32(static_cast<std::uint32_t>(body.size()));
        png += type;
        png += body;
        be32(0);
    };
    std::string header;
    // The same byte order as be32, but into a buffer of its own: be32 writes straight to the file,
    // and the chunk's length has to go there before its body does.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>((v >> shift) & 0xFF));
    // The explicit length keeps the zero bytes at the end, which a plain literal would lose. The
    // image data below is joined with explicit lengths for the same reason.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    // One stored deflate block of 100 zero bytes, then its Adler-32.
    chunk("IDAT",
          std::string("\x78\x01\x01\x64\x00\x9b\xff", 7) + std::string(100, '\0') + std::string("\x00\x64\x00\x01", 4));
    chunk("IEND", "");
    return png;
}

// Takes the inside of a JSON object, not a whole one. The comma is added only when there are keys,
// so Scenario("") still gives valid JSON. Keys may be deliberately bad, since nothing here parses
// them.
std::string Scenario(const std::string& keys) { return R"({"content": ".")" + (keys.empty() ? "" : ", " + keys) + "}"; }

// One refused run. The files are laid over the default content, the extra arguments follow the
// scenario path, and the message is a piece of text that stderr has to contain, not the whole
// line.
struct Case {
    const char* what;
    Files files;
    std::vector<std::string> extra;
    const char* message;
};

/// A content folder with one empty scene "Main" and a one-frame scenario "run.json", with
/// `files` written over it.
void WriteContent(const spytest::TempContent& dir, const Files& files)
{
    // These three files are enough for a run to succeed, so a failure in a test comes from what
    // the test put over them.
    dir.Write("scenes.json", R"({"scenes": ["Main"]})");
    dir.Write("scenes/Main.json", R"({"objects": []})");
    dir.Write("run.json", Scenario(R"("steps": [{"frames": 1}])"));
    // Written after the defaults, so an entry for "run.json" or "scenes/Main.json" wins and a case
    // has to supply only the file it is about.
    for (const auto& [path, text] : files) dir.Write(path, text);
}

/// The run's arguments with "{dir}" standing for the content folder.
std::vector<std::string> Arguments(const spytest::TempContent& dir, const std::vector<std::string>& extra)
{
    std::vector<std::string> args{SPYGLASS_BINARY, "sim", (dir.Root() / "run.json").string()};
    // Each argument is taken by value because the placeholder is replaced in place. The folder's
    // path is known only once the row runs, so a table can write "{dir}/blocker" and get the real
    // path here. Only the first "{dir}" of an argument is replaced, and 5 is its length.
    for (std::string a : extra) {
        if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.Root().string());
        args.push_back(a);
    }
    return args;
}

} // namespace

TEST(SpyglassCommand, BadContentAndBadScenariosExitWithStatusTwoAndOneLineNamingTheFault)
{
    // The manager's clickData makes the scene load Data/Clicks.json. Without the reference, the
    // bad number in that asset would not be tied to the scene being run.
    const std::string clickManager =
        R"({"objects": [{"name": "M", "components": [{"type": "HiddenObjectManager", "clickData": "Data/Clicks"}]}]})";
    const std::string screenshot = Scenario(R"("steps": [{"screenshot": "shot"}])");
    // Blueprint B5 holds 111,111 objects, which is under the limit of 1,000,000. Ten copies make
    // 1,111,110, so the refusal has to come from the total of the load and not from any single
    // blueprint. The tenth copy is written apart from the other nine because it takes no comma
    // after it.
    Files tenLevelFive = BlueprintChain(5, 10);
    tenLevelFive["scenes/Main.json"] = R"({"objects": [)" + Repeat(R"({"name": "T", "blueprint": "bp/B5"}, )", 9) +
                                       R"({"name": "T", "blueprint": "bp/B5"}]})";
    // One copy per level keeps the object count near 300, so the depth of assets loading one
    // another is what trips, not the object count.
    Files longChain = BlueprintChain(300, 1);
    longChain["scenes/Main.json"] = R"({"objects": [{"name": "Top", "blueprint": "bp/B300"}]})";

    // Several numbers are chosen to look valid once cut to 32 bits, so they are refused only if
    // the range check comes before the narrowing. The width 4294968576 is 2^32 + 1280 and would
    // become 1280. The offset 2^63 - 1 has all its low bits set and would become -1, and -2^63
    // would become 0, both inside -1440 to 1440.
    const Case cases[] = {
        {"a number too large for a double in a scene file",
         {{"scenes/Main.json", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})"}},
         {},
         "Main.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"a number too large for a double in a data asset",
         {{"scenes/Main.json", clickManager},
          {"Data/Clicks.json", R"({"type": "ClickData", "availableClicks": 1e400})"}},
         {},
         "Clicks.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"a number too large for a double in the scenario",
         {{"run.json", Scenario(R"("steps": [{"seconds": 1e400}])")}},
         {},
         "run.json: malformed JSON: [json.exception.out_of_range.406]"},
        {"a screenshot folder that is a regular file",
         {{"run.json", screenshot}, {"blocker", "a file"}},
         {"--screenshots", "{dir}/blocker"},
         "cannot make the screenshot folder"},
        {"a screenshot folder below a regular file",
         {{"run.json", screenshot}, {"blocker", "a file"}},
         {"--screenshots", "{dir}/blocker/shots"},
         "cannot make the screenshot folder"},
        {"10,000 nested children", {{"scenes/Main.json", NestedScene(10000)}}, {}, "nested deeper than 1024 levels"},
        {"300 nested children", {{"scenes/Main.json", NestedScene(300)}}, {}, "objects nested deeper than 256 levels"},
        {"a scene of ten copies of a blueprint of 111,111 objects",
         tenLevelFive,
         {},
         "more than 1000000 objects in one load (blueprint copies included)"},
        {"a chain of 300 blueprints, each holding the one before",
         longChain,
         {},
         "assets load one another more than 256 levels deep"},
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
        {"an image whose header claims 30000 x 30000 pixels",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "I", "components": [{"type": "UIImage", "sprite": "huge.png"}]}]})"},
          {"huge.png", PngClaiming(30000, 30000)}},
         {},
         "huge.png: cannot read image"},
        {"a screen width of 4294968576 pixels (1280 after truncation)",
         {{"run.json", Scenario(R"("screen": [4294968576, 720])")}},
         {},
         "\"screen\" must be [width, height] in pixels, each from 1 to 16384"},
        {"a local offset of 2^63 - 1 minutes",
         {{"run.json", Scenario(R"("localOffsetMinutes": 9223372036854775807)")}},
         {},
         "\"localOffsetMinutes\" must be an integer between -1440 and 1440"},
        {"a local offset of -2^63 minutes",
         {{"run.json", Scenario(R"("localOffsetMinutes": -9223372036854775808)")}},
         {},
         "\"localOffsetMinutes\" must be an integer between -1440 and 1440"},
        {"a frames step of 10^12",
         {{"run.json", Scenario(R"("steps": [{"frames": 1000000000000}])")}},
         {},
         "step 1: \"frames\" takes an integer from 0 to 10000000"},
        {"a drag of 10^12 frames",
         {{"run.json", Scenario(R"("steps": [{"drag": {"from": [0, 0], "to": [9, 9], "frames": 1000000000000}}])")}},
         {},
         "step 1: \"drag\" \"frames\" takes an integer from 1 to 10000000"},
        {"a screenshot name holding a NUL character",
         {{"run.json", Scenario(R"("steps": [{"screenshot": "a\u0000b"}])")}},
         {"--screenshots", "{dir}/shots"},
         "screenshot name \"a\\u0000b\" must be a plain file name"},
        {"a wait of 1e300 seconds",
         {{"run.json", Scenario(R"("steps": [{"seconds": 1e300}])")}},
         {},
         "step 1: \"seconds\" runs at most 10000000 frames in one step"},
        {"a time step of 1e-45 s",
         {{"run.json", Scenario(R"("dt": 1e-45)")}},
         {},
         "\"dt\" must be a number of seconds from 1e-06 to 1"},
        {"a device time with \"-Z\" for its offset",
         {{"run.json", Scenario(R"("deviceUtc": "2026-12-23T10:00:00-Z")")}},
         {},
         "\"deviceUtc\" must be an ISO 8601 UTC time"},
        {"a device time whose seconds are not digits",
         {{"run.json", Scenario(R"("deviceUtc": "2026-12-23T10:00:x5Z")")}},
         {},
         "\"deviceUtc\" must be an ISO 8601 UTC time"},
        {"a device time whose seconds are out of range",
         {{"run.json", Scenario(R"("deviceUtc": "2026-12-23T10:00:61Z")")}},
         {},
         "\"deviceUtc\" must be an ISO 8601 UTC time"},
        // Read only after the run, these once aborted the program there: every key is checked
        // before the first frame.
        {"an expect section that is a number",
         {{"run.json", Scenario(R"("expect": 5)")}},
         {},
         "\"expect\" must be an object with \"prefs\" and \"log\""},
        {"expected prefs that are an array",
         {{"run.json", Scenario(R"("expect": {"prefs": [1, 2]})")}},
         {},
         "\"expect\" \"prefs\" must be an object of stored values"},
        {"expected prefs that are a number",
         {{"run.json", Scenario(R"("expect": {"prefs": 3})")}},
         {},
         "\"expect\" \"prefs\" must be an object of stored values"},
        {"an expected stored value that is a list",
         {{"run.json", Scenario(R"("expect": {"prefs": {"AvailableClicks": [10]}})")}},
         {},
         "\"expect\" \"prefs\" \"AvailableClicks\": stored values are integers, numbers or strings"},
        {"an expected log that is an object",
         {{"run.json", Scenario(R"("expect": {"log": {"level": "info"}})")}},
         {},
         "\"expect\" \"log\" must be an array of log lines"},
        {"an expected log that is a string",
         {{"run.json", Scenario(R"("expect": {"log": "x"})")}},
         {},
         "\"expect\" \"log\" must be an array of log lines"},
        {"an expected log line that is a string",
         {{"run.json", Scenario(R"("expect": {"log": ["x"]})")}},
         {},
         "\"expect\" \"log\" line 1 must be {\"level\": \"info\", \"warning\" or \"error\", \"text\": TEXT}"},
        {"an expected log line of an unknown level",
         {{"run.json", Scenario(R"("expect": {"log": [{"level": "loud", "text": "x"}]})")}},
         {},
         "\"expect\" \"log\" line 1 must be"},
        {"a report list that is a string",
         {{"run.json", Scenario(R"("report": "Canvas")")}},
         {},
         "\"report\" must be an array of object names or paths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per row, so a "blocker" file or a broken scene from one row cannot affect
        // the next.
        spytest::TempContent dir;
        WriteContent(dir, c.files);
        spytest::CommandResult r = spytest::RunCommand(Arguments(dir, c.extra), {}, std::chrono::seconds(60));
        // An ASSERT leaves the whole test, so the remaining rows are skipped once one run hangs;
        // they could each cost another minute.
        ASSERT_FALSE(r.timedOut) << "still running after a minute";
        EXPECT_EQ(r.status, 2) << r.err;
        // One line means one diagnosis: a second message, or a usage text after the first, fails
        // here even if the expected wording is present.
        EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("spyglass sim: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << "no report on a failed run";
        // The figure is in kilobytes, so the bound is 1 GiB. It catches a load that builds the
        // objects or allocates the claimed pixels first and refuses afterwards.
        EXPECT_LT(r.maxResidentKb, 1024L * 1024L) << "a refused load stays well under a gigabyte";
        // The row with a NUL in the screenshot name passes this very folder, so it shows that the
        // name is checked before the folder is made.
        EXPECT_FALSE(std::filesystem::exists(dir.Root() / "shots")) << "nothing written for a refused screenshot";
    }
}

TEST(SpyglassCommand, SimGivenAFolderSaysItIsAFolder)
{
    spytest::TempContent dir;
    // The folder holds a complete scenario, so the one thing wrong with the command is that it
    // names the folder instead of run.json.
    WriteContent(dir, {});
    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "sim", dir.Root().string()});
    EXPECT_EQ(r.status, 2);
    // Compared whole, including the newline at the end, which also rules out a second line.
    EXPECT_EQ(r.err, "spyglass sim: " + dir.Root().string() + " is a folder, not a scenario file\n");
    EXPECT_TRUE(r.out.empty());
}

TEST(SpyglassCommand, AContentFileThatIsNotARegularFileIsRefusedInOneLineWithoutWaitingOnIt)
{
    // Opening a FIFO for reading waits for a writer that never comes: the first load hung.
    struct Fifo {
        const char* what;
        const char* path;
        // What has to be in the folder for the load to reach the FIFO. It is empty for the scene
        // list and the main scene, which are read in a default run; the other rows need a scene
        // that refers to the path.
        Files files;
    } cases[] = {
        {"the scene list", "scenes.json", {}},
        {"a scene file", "scenes/Main.json", {}},
        {"a data asset",
         "Data/Clicks.json",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "M", "components": [{"type": "HiddenObjectManager", "clickData": "Data/Clicks"}]}]})"}}},
        {"a picture",
         "pic.png",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "I", "components": [{"type": "UIImage", "sprite": "pic.png"}]}]})"}}},
        {"a sound",
         "sounds/find.wav",
         {{"scenes/Main.json",
           R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "sounds/find.wav"}]}]})"}}},
    };
    for (const Fifo& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::TempContent dir;
        WriteContent(dir, c.files);
        const std::filesystem::path fifo = dir.Root() / c.path;
        // WriteContent has already put regular files at scenes.json and scenes/Main.json, and
        // mkfifo fails on a path that exists. For the other rows there is nothing to remove, which
        // is not an error.
        std::filesystem::remove(fifo);
        // Folders such as Data and sounds may not exist yet, and mkfifo does not make them.
        std::filesystem::create_directories(fifo.parent_path());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // No process ever opens the other end, so a blocking open would last forever. The time
        // limit turns that into a failed check.
        spytest::CommandResult r = spytest::RunCommand(Arguments(dir, {}), {}, std::chrono::seconds(20));
        ASSERT_FALSE(r.timedOut) << "the load waited on the FIFO";
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(std::string(c.path) + ": not a regular file"), std::string::npos) << r.err;
    }
}

TEST(SpyglassCommand, AnObjectCountPastTheLimitIsRefusedBeforeTheCopiesAreBuilt)
{
    // Ten copies of ten copies ... eight levels deep would be 10^8 objects; the load must stop
    // at the first blueprint past a million, long before building one.
    spytest::TempContent dir;
    // By the growth of the chain, B5 has 111,111 objects and B6 would have 1 + 10 * 111,111 =
    // 1,111,111. B6 is thus the first over the limit, and the message has to name it although the
    // scene asks for B8.
    Files files = BlueprintChain(8, 10);
    files["scenes/Main.json"] = R"({"objects": [{"name": "Top", "blueprint": "bp/B8"}]})";
    WriteContent(dir, files);
    spytest::CommandResult r = spytest::RunCommand(Arguments(dir, {}), {}, std::chrono::seconds(60));
    ASSERT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(spytest::LineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("bp/B6.json: one copy of blueprint \"bp/B6\" builds more than 1000000 objects"),
              std::string::npos)
        << r.err;
    // The largest blueprint under the limit (111,111 objects) is still built once to check it.
    EXPECT_LT(r.maxResidentKb, 512L * 1024L) << r.maxResidentKb << " KB";
    // Much tighter than the time limit of the run, so a load that is merely slow, and not stuck,
    // fails as well.
    EXPECT_LT(r.seconds, 20.0);
}

TEST(SpyglassCommand, EachCommandsHelpExitsZeroWithThatCommandsUsage)
{
    struct Case {
        std::vector<std::string> args;
        const char* shows;
        // Null for the general help, where the text covers more than one command and no usage line
        // is unwanted.
        const char* notShown; // another command's usage line
    } cases[] = {
        {{"play", "--help"}, "spyglass play [--content DIR]", "spyglass sim SCENARIO.json"},
        {{"play", "--scene", "Level1", "-h"}, "spyglass play [--content DIR]", "spyglass demo [--headless]"},
        {{"sim", "--help"}, "spyglass sim SCENARIO.json", "spyglass play [--content DIR]"},
        {{"demo", "--help"}, "spyglass demo [--headless]", "spyglass cloud-emulator [--port N]"},
        {{"cloud-emulator", "--help"}, "spyglass cloud-emulator [--port N]", "spyglass demo [--headless]"},
        {{"help", "demo"}, "spyglass demo [--headless]", "spyglass sim SCENARIO.json"},
        {{"--help"}, "spyglass sim SCENARIO.json", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{SPYGLASS_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Every row has at least one argument, so args[1] exists. The last argument is added when
        // there are more, which labels the second row "play -h".
        SCOPED_TRACE(args[1] + (args.size() > 2 ? " " + args.back() : ""));
        // The run is given no X11 or Wayland display name, so the answer must not depend on a
        // desktop session.
        spytest::CommandResult r = spytest::RunCommand(args, {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_EQ(r.out.rfind("Usage:\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        // The guard is required: searching a std::string for a null pointer is undefined
        // behaviour.
        if (c.notShown) {
            EXPECT_EQ(r.out.find(c.notShown), std::string::npos) << r.out;
        }
    }
    // The demo's description says what it plays: every level of the demo scenario, the garden too.
    spytest::CommandResult demo = spytest::RunCommand({SPYGLASS_BINARY, "demo", "--help"});
    EXPECT_NE(demo.out.find("level 2 and the garden"), std::string::npos) << demo.out;
}

TEST(SpyglassCommand, VersionPrintsTheVersionAfterAnyCommandToo)
{
    // After a command, --version answers before anything else on the line is looked at: no
    // window opens, no scenario runs, no port is taken.
    const std::vector<std::vector<std::string>> lines = {
        {"--version"},
        {"play", "--version"},
        {"sim", "--version"},
        {"demo", "--version"},
        {"check", "--version"},
        {"heatmap", "--version"},
        {"cloud-emulator", "--version"},
        {"sim", "missing.json", "--version"},
        {"play", "--frames", "x", "--version"},
    };
    for (const std::vector<std::string>& line : lines) {
        std::vector<std::string> args{SPYGLASS_BINARY};
        args.insert(args.end(), line.begin(), line.end());
        SCOPED_TRACE(line.front());
        spytest::CommandResult r = spytest::RunCommand(args, {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.status, 0) << r.err;
        // SPYGLASS_VERSION has to be a string literal, because the compiler joins it to its
        // neighbours. The comparison is exact, so any additional output fails.
        EXPECT_EQ(r.out, "spyglass " SPYGLASS_VERSION "\n");
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

TEST(SpyglassCommand, TheProgramStartsWithoutTheLibrariesOfSoundTextTheNetworkAndTheEmulator)
{
    // What the dynamic loader maps before main (ldd's list); those libraries come when used.
    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY}, {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    int libraries = 0;
    std::size_t from = 0;
    while (from < r.out.size()) {
        std::size_t end = r.out.find('\n', from);
        // The last line may lack a newline. Taking the end of the output instead puts the next
        // start past the end, which finishes the loop.
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(from, end - from);
        from = end + 1;
        // The vdso is mapped by the kernel and is not a library file, so it does not count towards
        // the total.
        if (line.find("linux-vdso") != std::string::npos || line.empty()) continue;
        ++libraries;
        // Matched as parts of the line, so a versioned name such as libssl.so.3 is caught too.
        for (const char* lazy : {"libcurl", "libSDL2_mixer", "libSDL2_ttf", "libssl", "libcrypto", "libcpp-httplib"})
            EXPECT_EQ(line.find(lazy), std::string::npos) << line;
    }
    // Guards the loop above: with an empty list none of its checks would run and the test would
    // pass without having looked at anything.
    EXPECT_GT(libraries, 0) << r.out;
    EXPECT_LE(libraries, 60) << r.out;
}

TEST(SpyglassCommand, TheEmulatorsCommandsSayInOneLineWhenItsModuleIsNotBesideTheProgram)
{
    // The same program under another name, in a folder without the module.
    const std::filesystem::path folder = std::filesystem::path(SPYGLASS_BINARY).parent_path() / "without-module";
    // A run that stopped early may have left the folder behind, and the old link in it would make
    // the new one fail.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::error_code linked;
    // A hard link gives the same program a second path without copying it. The error code overload
    // reports failure through the check below instead of throwing.
    std::filesystem::create_hard_link(SPYGLASS_BINARY, folder / "spyglass", linked);
    ASSERT_FALSE(linked) << linked.message();
    spytest::CommandResult r =
        spytest::RunCommand({(folder / "spyglass").string(), "cloud-emulator", "--dir", (folder / "cert").string()});
    EXPECT_EQ(r.status, 1);
    // The path appears twice: once in the program's own words and once at the start of the
    // loader's error text, which is passed on unchanged.
    EXPECT_EQ(r.err, "spyglass cloud-emulator: cannot load " + (folder / "libspyglass_emulator.so").string() + ": " +
                         (folder / "libspyglass_emulator.so").string() +
                         ": cannot open shared object file: No such file or directory\n");
    // The certificate folder is named on the command line, so its absence shows that the module is
    // loaded before any files are written.
    EXPECT_FALSE(std::filesystem::exists(folder / "cert")) << "nothing is made before";
    std::filesystem::remove_all(folder);
}

TEST(SpyglassCommand, EachKindOfCommandLineMistakeHasOneWordingThenTheUsage)
{
    struct Case {
        std::vector<std::string> args;
        const char* line; // the first line of stderr, exactly
        const char* usage; // what the usage after it shows
    } cases[] = {
        {{}, "spyglass: no command given", "spyglass play [--content DIR]"},
        {{"plya"}, "spyglass: unknown command \"plya\"", "spyglass play [--content DIR]"},
        {{"--verbose"}, "spyglass: unknown option --verbose", "spyglass play [--content DIR]"},
        {{"help", "plya"}, "spyglass: unknown command \"plya\"", "spyglass play [--content DIR]"},
        {{"play", "--fullscreen"}, "spyglass play: unknown option --fullscreen", "spyglass play [--content DIR]"},
        {{"sim", "run.json", "--frames", "3"}, "spyglass sim: unknown option --frames", "spyglass sim SCENARIO.json"},
        {{"demo", "--window"}, "spyglass demo: unknown option --window", "spyglass demo [--headless]"},
        {{"cloud-emulator", "--host", "x"},
         "spyglass cloud-emulator: unknown option --host",
         "spyglass cloud-emulator [--port N]"},
        {{"play", "--scene"}, "spyglass play: --scene needs a value", "spyglass play [--content DIR]"},
        {{"sim", "run.json", "--report"}, "spyglass sim: --report needs a value", "spyglass sim SCENARIO.json"},
        {{"demo", "--screenshots"}, "spyglass demo: --screenshots needs a value", "spyglass demo [--headless]"},
        {{"cloud-emulator", "--port"}, "spyglass cloud-emulator: --port needs a value", "spyglass cloud-emulator"},
        {{"play", "Level1"}, "spyglass play: unexpected argument Level1", "spyglass play [--content DIR]"},
        {{"sim", "a.json", "b.json"}, "spyglass sim: unexpected argument b.json", "spyglass sim SCENARIO.json"},
        {{"demo", "now"}, "spyglass demo: unexpected argument now", "spyglass demo [--headless]"},
        {{"sim"}, "spyglass sim: no scenario given", "spyglass sim SCENARIO.json"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{SPYGLASS_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.line);
        spytest::CommandResult r = spytest::RunCommand(args, {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // If stderr holds no newline, find returns npos and the whole text is compared, so a
        // message without usage still gets a readable failure.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << r.err;
        // The newline in front requires the usage to start on a line of its own after the message.
        EXPECT_NE(r.err.find("\nUsage:\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.usage), std::string::npos) << r.err;
    }
}

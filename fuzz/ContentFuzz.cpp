// Loads fuzzed content text into a headless world: as a scene file (built, swapped in and run
// for a few frames) and as a data asset, beside any further files the input carries.
//
// An input is the text of one content file, optionally followed by more files, each after a
// line "--- <content path>" ("--- blueprints/Star.json", "--- scenes.json",
// "--- sounds/find.wav"; JSON and WAV files only: the image and Ogg decoders are a library's).
// The first text is both scenes/Fuzz.json and Data/Fuzz.json; without a scenes.json of its own
// the scene list is ["Fuzz"]. Every scene of the list (the first four) is loaded and run, and
// every further file outside scenes/ is loaded as an asset.
//
// The folder starts as the shipped content without its scenes, so shipped scenes given as input
// find their materials, data assets, clips and sounds; each image is a copy of the smallest
// shipped one, which keeps a shipped scene's load within milliseconds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"
#include "tests/support/TraceComponent.h"

namespace {

constexpr std::string_view kFileMark = "\n--- ";
/// More files add nothing a fuzzer could not reach with fewer, and cost a write each.
constexpr std::size_t kMaxFiles = 16;
constexpr std::size_t kMaxScenes = 4;
/// A load of a million objects (the engine's limit) takes seconds in this build; the limit's
/// check is the same at any size.
constexpr std::size_t kObjectLimit = 10'000;
/// Enough for start hooks, the first every-frame hooks and a scene load requested by content.
constexpr int kFramesPerScene = 3;

struct ContentFile {
    std::string path;
    std::string text;
};

std::vector<ContentFile> SplitInput(std::string_view input)
{
    std::vector<ContentFile> files;
    std::size_t mark = input.find(kFileMark);
    files.push_back({"", std::string(input.substr(0, mark))});
    while (mark != std::string_view::npos && files.size() < kMaxFiles) {
        std::size_t pathStart = mark + kFileMark.size();
        std::size_t lineEnd = input.find('\n', pathStart);
        ContentFile file;
        file.path =
            std::string(input.substr(pathStart, lineEnd == std::string_view::npos ? lineEnd : lineEnd - pathStart));
        // The next mark may start on the newline that ends this path line (an empty file).
        mark = lineEnd == std::string_view::npos ? lineEnd : input.find(kFileMark, lineEnd);
        if (lineEnd != std::string_view::npos && mark != lineEnd)
            file.text =
                std::string(input.substr(lineEnd + 1, mark == std::string_view::npos ? mark : mark - lineEnd - 1));
        files.push_back(std::move(file));
    }
    return files;
}

void WriteFile(const std::filesystem::path& root, const std::string& relative, const std::string& text)
{
    std::filesystem::path file = root / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return;
    std::ofstream(file, std::ios::binary) << text;
}

/// The asset path of a further file: a JSON file without its extension, a sound as it stands.
std::string AssetPath(const std::string& file)
{
    constexpr std::string_view kJson = ".json";
    if (file.size() > kJson.size() && file.ends_with(kJson)) return file.substr(0, file.size() - kJson.size());
    return file;
}

bool Fuzzable(const std::string& path)
{
    return !path.empty() && path.size() <= 200 && spy::IsContentRelative(path) &&
           (path.ends_with(".json") || path.ends_with(".wav"));
}

/// The fuzzer's content folder: the shipped content without its scenes, put back as it was
/// after each input.
class FuzzContent {
public:
    FuzzContent()
    {
        const std::filesystem::path shipped = SPYGLASS_BUILT_CONTENT;
        std::error_code ec;
        std::filesystem::path smallestImage;
        std::uintmax_t smallestSize = UINTMAX_MAX;
        std::vector<std::filesystem::path> images;
        for (auto it = std::filesystem::recursive_directory_iterator(shipped, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string relative = it->path().lexically_relative(shipped).generic_string();
            if (relative == "scenes.json" || relative.starts_with("scenes/") || relative.starts_with("scenarios/"))
                continue;
            if (it->path().extension() == ".png") {
                images.push_back(relative);
                if (std::uintmax_t size = it->file_size(ec); size < smallestSize) {
                    smallestSize = size;
                    smallestImage = it->path();
                }
                continue;
            }
            m_base[relative] = it->path();
        }
        for (const auto& image : images) m_base[image.generic_string()] = smallestImage;
        for (const auto& [relative, source] : m_base) Restore(relative);
    }

    const std::filesystem::path& Root() const { return m_folder.Root(); }

    void Write(const std::string& relative, const std::string& text)
    {
        WriteFile(Root(), relative, text);
        m_written.push_back(relative);
    }

    /// Removes what the last input wrote and puts back the shipped files it replaced.
    void Reset()
    {
        std::error_code ec;
        for (const std::string& relative : m_written) {
            if (m_base.count(relative)) {
                Restore(relative);
                continue;
            }
            std::filesystem::remove(Root() / relative, ec);
            // Folders the input made go too; remove() leaves a folder that is not empty.
            for (auto folder = (Root() / relative).parent_path(); folder != Root(); folder = folder.parent_path())
                if (!std::filesystem::remove(folder, ec)) break;
        }
        m_written.clear();
    }

private:
    void Restore(const std::string& relative)
    {
        std::error_code ec;
        std::filesystem::create_directories((Root() / relative).parent_path(), ec);
        std::filesystem::copy_file(m_base[relative], Root() / relative,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }

    spytest::TempContent m_folder;
    std::map<std::string, std::filesystem::path> m_base;
    std::vector<std::string> m_written;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Log lines stay quiet unless SPYGLASS_FUZZ_LOG is set (to see what an input does).
    static const bool quiet = [] {
        spy::Log::SetEcho(std::getenv("SPYGLASS_FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)quiet;
    static FuzzContent content;
    content.Reset();
    spytest::TraceComponent::Trace().clear();

    std::vector<ContentFile> files = SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
    content.Write("scenes/Fuzz.json", files[0].text);
    content.Write("Data/Fuzz.json", files[0].text);
    bool ownSceneList = false;
    std::vector<std::string> assets{"Data/Fuzz"};
    for (std::size_t i = 1; i < files.size(); ++i) {
        // The fuzzer writes only inside its own folder.
        if (!Fuzzable(files[i].path)) continue;
        content.Write(files[i].path, files[i].text);
        if (files[i].path == "scenes.json")
            ownSceneList = true;
        else if (!files[i].path.starts_with("scenes/"))
            assets.push_back(AssetPath(files[i].path));
    }
    if (!ownSceneList) content.Write("scenes.json", R"({"scenes": ["Fuzz"]})");

    spy::HeadlessConfig config;
    config.content = content.Root();
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) {
        spy::Log::Info(made.Message());
        return 0;
    }
    spy::HeadlessWorld world = std::move(made).Value();
    world.content->SetObjectLimit(kObjectLimit);
    std::size_t scenes = std::min<std::size_t>(world.world->SceneCount(), kMaxScenes);
    for (std::size_t i = 0; i < scenes; ++i) {
        if (auto loaded = world.world->LoadSceneNow(static_cast<int>(i)); !loaded) {
            spy::Log::Info(loaded.Message());
            continue;
        }
        for (int frame = 0; frame < kFramesPerScene; ++frame) world.world->Step();
    }
    for (const std::string& path : assets)
        if (auto loaded = world.content->LoadAsset(path); !loaded) spy::Log::Info(loaded.Message());
    world.world->Step();
    return 0;
}

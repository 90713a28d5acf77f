// Serves fuzzed bytes as the cloud's reply to every read of ".info/serverTimeOffset", through
// the real cloud backend's reply handling (over scripted HTTP instead of the network), and lets
// the daily reward claim twice with what it makes of them.
//
// Besides crashes and undefined behaviour, a finding is: a stored claim date that does not read
// back (it would block every later claim), and a log line longer than 1 KiB (a line that prints
// the reply walks untrusted JSON).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedHttpClient.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/DateTime.h"
#include "engine/services/Preferences.h"
#include "game/reward/DailyRewardManager.h"

namespace {

using nlohmann::json;

constexpr std::size_t kLongestLine = 1024;
constexpr const char* kDatabase = "https://db.fuzz.test/";

void Write(const std::filesystem::path& file, const json& value)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << value.dump();
}

/// A content folder of one scene: the reward and the two stocks it pays into.
std::filesystem::path Content()
{
    static const std::filesystem::path folder = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "spyglass-trusted-time-XXXXXX").string();
        std::filesystem::path made = mkdtemp(templ.data());
        Write(made / "scenes.json", {{"scenes", {"Menu"}}});
        Write(made / "Data/ClickData.json", {{"type", "ClickData"}});
        Write(made / "Data/MagnifierData.json", {{"type", "MagnifierData"}});
        Write(made / "scenes/Menu.json", {{"objects",
                                           {{{"name", "Reward"},
                                             {"components",
                                              {{{"type", "DailyRewardManager"},
                                                {"clickData", "Data/ClickData"},
                                                {"magnifierData", "Data/MagnifierData"}}}}}}}});
        return made;
    }();
    return folder;
}

[[noreturn]] void Finding(const std::string& what)
{
    std::fprintf(stderr, "TrustedTimeFuzz: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool verbose = std::getenv("SPYGLASS_FUZZ_LOG") != nullptr;
    spy::RegisterEngineContent();
    spy::LogCapture log;
    spy::Log::SetEcho(verbose);

    spy::HeadlessConfig config;
    config.content = Content();
    config.deviceUtcMilliseconds = spy::ParseDateTime("2026-12-23 10:00:00")->milliseconds;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) Finding(made.Message());
    spy::World& world = *made.Value().world;
    auto& http = world.Install<spy::HttpClient>(std::make_unique<spy::ScriptedHttpClient>());
    static_cast<spy::ScriptedHttpClient&>(http).SetReplies(
        {{.urlPrefix = kDatabase, .body = std::string(reinterpret_cast<const char*>(data), size)}});
    auto& cloud = world.Install<spy::CloudBackend>(std::make_unique<spy::RestCloudBackend>(""));
    cloud.SetDefaultOptions({"", "spyglass-fuzz", kDatabase});
    if (auto loaded = world.LoadSceneNow("Menu"); !loaded) Finding(loaded.Message());
    auto* reward = world.FindObject("Reward")->GetComponent<DailyRewardManager>();
    for (int claim = 0; claim < 2; ++claim) {
        reward->OpenDailyReward();
        for (int frame = 0; frame < 3; ++frame) world.Step();
    }

    spy::PreferencesStore& prefs = spy::Prefs();
    if (prefs.HasKey(DailyRewardManager::LastClaimDateKey) &&
        !spy::ParseDateTime(prefs.GetString(DailyRewardManager::LastClaimDateKey)))
        Finding("the stored claim date \"" + prefs.GetString(DailyRewardManager::LastClaimDateKey) +
                "\" does not read back");
    for (const spy::LogLine& line : log.Lines())
        if (line.text.size() > kLongestLine)
            Finding("a log line of " + std::to_string(line.text.size()) + " bytes: " + line.text.substr(0, 200));
    // As the scenario report shows the reads.
    for (const spy::CloudBackend::Read& read : cloud.Reads())
        if (read.task->IsCompleted()) (void)read.task->Value().dump(-1, ' ', false, json::error_handler_t::replace);
    return 0;
}

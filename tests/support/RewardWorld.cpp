/*
 * Builds a menu scene as JSON and runs it in a headless world whose device clock and scripted
 * server clock are set before the scene loads. The constructor writes the content files, fills an
 * in-memory preferences store, registers the hook that sets the clocks and then starts the scene;
 * that order matters because content and hook must be in place before the load. Afterwards the
 * helpers drive the running world and read tiles, labels and stocks back from it. They find
 * objects by the path strings the scene builder wrote, so a renamed object has to change in both
 * places.
 */
#include "tests/support/RewardWorld.h"

#include <gtest/gtest.h>

#include "engine/animation/AnimationPlayer.h"
#include "engine/services/Clock.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/Preferences.h"
#include "engine/ui/TextLabel.h"

using nlohmann::json;

namespace spytest {

namespace {

json Label(const std::string& name, bool active = true)
{
    return {{"name", name}, {"active", active}, {"components", {{{"type", "UIRect"}}, {{"type", "TextLabel"}}}}};
}

// The single key at 0 holds Mark's active flag for the whole looping clip, so a tile's mark shows
// which clip drives it: on for Claimed, off for Idle and Claim.
json Clip(const std::string& name, bool mark)
{
    return {{"type", "AnimationClip"},
            {"name", name},
            {"length", 1},
            {"loop", true},
            {"curves", {{{"path", "Mark"}, {"property", "active"}, {"keys", {{0, mark}}}}}}};
}

} // namespace

json RewardScene(bool withStocks)
{
    // The two arrays grow in step: players[0] is the path of Day1 and players[5] that of Day6,
    // which gives the manager its animation players in day order.
    json days = json::array();
    json players = json::array();
    for (int d = 1; d <= 6; ++d) {
        json tile = {{"name", "Day" + std::to_string(d)},
                     {"components",
                      {{{"type", "UIRect"}},
                       {{"type", "UIImage"}},
                       {{"type", "AnimationPlayer"},
                        {"clips", {"anim/Idle", "anim/Claim", "anim/Claimed"}},
                        {"playAutomatically", false}}}},
                     {"children", {Label("Mark", false)}}};
        days.push_back(tile);
        players.push_back("Canvas/Panel/Day" + std::to_string(d));
    }
    // The panel starts inactive, so OpenPanel() causes a real change from hidden to shown.
    json panel = {{"name", "Panel"}, {"active", false}, {"components", {{{"type", "UIRect"}}}}, {"children", days}};
    panel["children"].push_back(Label("Streak"));
    panel["children"].push_back({{"name", "Offline"}, {"active", false}, {"components", {{{"type", "UIRect"}}}}});
    json timer = {
        {"name", "Timer"}, {"active", false}, {"components", {{{"type", "UIRect"}}}}, {"children", {Label("Text")}}};
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}}}},
                   {"children",
                    {panel,
                     timer,
                     {{"name", "Ready"}, {"active", false}, {"components", {{{"type", "UIRect"}}}}},
                     Label("Clicks"),
                     Label("Magnifiers")}}};
    // The values are paths to the objects built above, apart from the type name and the array of
    // tile paths.
    json manager = {{"type", "DailyRewardManager"},        {"dailyRewardCanvas", "Canvas/Panel"},
                    {"rewardText", "Canvas/Panel/Streak"}, {"timerText", "Canvas/Timer/Text"},
                    {"rewardReadyIcon", "Canvas/Ready"},   {"timerIcon", "Canvas/Timer"},
                    {"dayRewardAnimations", players},      {"offlineNotice", "Canvas/Panel/Offline"}};
    json ui = json::array();
    // Without stocks the manager gets no data assets and the two counter components are left out,
    // but the labels Clicks and Magnifiers stay in the canvas.
    if (withStocks) {
        manager["clickData"] = "Data/ClickData";
        manager["magnifierData"] = "Data/MagnifierData";
        ui = {{{"type", "ClickUIManager"}, {"clickData", "Data/ClickData"}, {"clickCounterText", "Canvas/Clicks"}},
              {{"type", "MagnifierUIManager"},
               {"magnifierData", "Data/MagnifierData"},
               {"magnifierCounterText", "Canvas/Magnifiers"}}};
    }
    // json::array makes this an array of one even where a compiler would read a braced single
    // value as a copy of it; the loop below needs an array to append to.
    json managerObject = {{"name", "Menu"}, {"components", json::array({manager})}};
    for (const json& c : ui) managerObject["components"].push_back(c);
    json services = {{"name", "Services"},
                     {"components",
                      {{{"type", "GameAnalytics"}},
                       {{"type", "FirebaseTimeManager"},
                        {"ApiKey", "TEST-ONLY-KEY-5f3a9c1e7b2d4068a1c3e5f7"},
                        {"ProjectId", "spyglass-test"},
                        {"DatabaseUrl", "https://127.0.0.1:9443/"}}}}};
    return {{"objects", {services, managerObject, canvas}}};
}

// The hook captures the local time and `setup` by reference. That holds because Start() runs it
// before this constructor returns.
RewardWorld::RewardWorld(Setup setup)
{
    scene.File("Data/ClickData.json", {{"type", "ClickData"}});
    scene.File("Data/MagnifierData.json", {{"type", "MagnifierData"}});
    scene.File("anim/Idle.json", Clip("Idle", false));
    scene.File("anim/Claim.json", Clip("Claim", false));
    scene.File("anim/Claimed.json", Clip("Claimed", true));
    auto prefs = spy::PreferencesStore::OpenInMemory();
    for (const auto& [key, value] : setup.prefs) {
        // The stored alternative of the variant picks the setter, so a number given as a string is
        // kept as a string.
        if (auto* i = std::get_if<std::int32_t>(&value))
            prefs->SetInt(key, *i);
        else
            prefs->SetString(key, std::get<std::string>(value));
    }
    std::int64_t trusted = spy::ParseDateTime(setup.trusted).value().milliseconds;
    scene.BeforeLoad([&](spy::World&) {
        spy::Clock& clock = spy::Clock::Current();
        // Move() takes a distance, not a target. With the clock at 500, a trusted time of 10000
        // and a lead of 2000 it moves by 11500 and lands on 12000.
        clock.Move(trusted + setup.deviceAheadMs - clock.UtcMilliseconds());
        Cloud().SetServerClock(trusted);
        // Steering comes last, so a test can replace the server time set just above.
        if (setup.steer) setup.steer(Cloud());
    });
    scene.Start(RewardScene(setup.withStocks), 0, std::move(prefs));
}

spy::ScriptedCloudBackend& RewardWorld::Cloud()
{
    auto* scripted = dynamic_cast<spy::ScriptedCloudBackend*>(&spy::CloudBackend::Current());
    EXPECT_NE(scripted, nullptr);
    return *scripted;
}

spy::PreferencesStore& RewardWorld::Prefs() { return spy::Prefs(); }
// The fallbacks 10 and 5 come back while nothing is stored, so a result of 10 clicks does not
// prove that the key was written.
std::int32_t RewardWorld::Clicks() { return Prefs().GetInt("AvailableClicks", 10); }
std::int32_t RewardWorld::Magnifiers() { return Prefs().GetInt("MagnifierUses", 5); }

void RewardWorld::OpenPanel(int frames)
{
    scene.Find("Canvas/Panel")->SetActive(true);
    scene.Frames(frames);
}

void RewardWorld::ClosePanel(int frames)
{
    scene.Call("Menu", "DailyRewardManager", "CloseDailyReward");
    scene.Frames(frames);
}

// Gives "?" when the tile has no player, which keeps that case apart from "" for a player with no
// enabled clip. If several clips are enabled, the first in the order Idle, Claim, Claimed wins.
std::string RewardWorld::TileClip(int day)
{
    auto* player = scene.Get<spy::AnimationPlayer>("Canvas/Panel/Day" + std::to_string(day));
    if (!player) return "?";
    for (const char* clip : {"Idle", "Claim", "Claimed"})
        if (spy::AnimationState* s = player->State(clip); s && s->enabled) return clip;
    return "";
}

// Reads the object's own flag, not its visibility: Streak counts as active even while the Panel
// above it is hidden.
bool RewardWorld::Active(const std::string& path) { return scene.Find(path)->IsActiveSelf(); }

std::string RewardWorld::Text(const std::string& path)
{
    auto* label = scene.Get<spy::TextLabel>(path);
    return label ? label->Text() : "?";
}

// Both clocks move by the same amount, so the device's lead stays as it was: 5000 ms ahead before
// a day passes is 5000 ms ahead after it.
void RewardWorld::PassTime(std::int64_t milliseconds)
{
    spy::Clock::Current().Move(milliseconds);
    Cloud().MoveServerClock(milliseconds);
}

} // namespace spytest

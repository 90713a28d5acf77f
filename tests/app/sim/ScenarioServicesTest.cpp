#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/services/HttpClient.h"
#include "tests/support/RewardWorld.h"
#include "tests/support/TestTypes.h"

using nlohmann::json;

namespace {

/// The reward fixture scene as a content folder a scenario can run.
class RewardContent {
public:
    RewardContent()
    {
        m_content.SceneList({"Menu"});
        m_content.Write("scenes/Menu.json", spytest::RewardScene().dump());
        m_content.Write("Data/ClickData.json", R"({"type": "ClickData"})");
        m_content.Write("Data/MagnifierData.json", R"({"type": "MagnifierData"})");
        for (const char* clip : {"Idle", "Claim", "Claimed"})
            m_content.Write(std::string("anim/") + clip + ".json",
                            json{{"type", "AnimationClip"}, {"name", clip}, {"curves", json::array()}}.dump());
        m_content.Write(
            "Settings/Cloud.json",
            R"({"type": "CloudSettings", "databaseUrl": "https://127.0.0.1:9443/", "apiKey": "TEST-ONLY-KEY-settings-0000000000000000"})");
    }
    spy::sim::Outcome Run(json scenario) const
    {
        scenario["content"] = m_content.Root().string();
        return spy::sim::RunScenario(scenario, m_content.Root());
    }

private:
    spytest::TempContent m_content;
};

json Open()
{
    return {{"call", {{"object", "Menu"}, {"component", "DailyRewardManager"}, {"operation", "OpenDailyReward"}}}};
}

std::size_t Count(const json& report, const std::string& text)
{
    std::size_t n = 0;
    for (const json& line : report["log"]) n += line["text"] == text;
    return n;
}

} // namespace

TEST(ScenarioServices, CloudSteeringAndBothClocksShapeTheTrustedDay)
{
    RewardContent content;
    struct Case {
        const char* name;
        json cloud;
        json steps;
        int magnifiers;
        std::string line;
    } cases[] = {
        {"a claim", json::object(), json::array({Open(), {{"frames", 3}}}), 7, "?? Награда за день 1"},
        {"a fault",
         {{"fault", "offline"}},
         json::array({Open(), {{"frames", 3}}}),
         5,
         "? Не удалось получить серверное время при открытии"},
        {"reads that take 30 frames", {{"readFrames", 30}}, json::array({Open(), {{"frames", 29}}}), 5, ""},
        {"a read that never completes times out",
         {{"neverComplete", true}, {"readTimeoutSeconds", 1}},
         json::array({Open(), {{"seconds", 1.1}}}),
         5,
         "? Не удалось получить серверное время при открытии"},
        {"the device clock moved by days changes nothing",
         {{"serverUtc", "2026-12-23T10:00:00Z"}},
         json::array({{{"deviceClock", {{"days", 3}, {"hours", -2}}}}, Open(), {{"frames", 3}}}),
         7,
         "?? Награда за день 1"},
        {"a trusted day passes with the server clock", json::object(),
         json::array({Open(), {{"frames", 3}}, {{"serverClock", {{"days", 1}}}}, Open(), {{"frames", 3}}}), 7,
         "?? Награда за день 2"},
        {"steered mid-run", json::object(), json::array({{{"cloud", {{"value", "later"}}}}, Open(), {{"frames", 3}}}),
         5, "? Не удалось получить серверное время при открытии"},
        {"a failed dependency check",
         {{"dependencyStatus", "UnavailableCaBundle"}},
         json::array({{{"frames", 5}}}),
         5,
         "? Не удалось инициализировать Firebase: UnavailableCaBundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = content.Run({{"deviceUtc", "2026-12-23T10:00:00Z"}, {"cloud", c.cloud}, {"steps", c.steps}});
        ASSERT_EQ(out.exitCode, 0) << out.error;
        EXPECT_EQ(out.report["prefs"].value("MagnifierUses", 5), c.magnifiers);
        if (!c.line.empty()) {
            EXPECT_EQ(Count(out.report, c.line), 1u);
        }
        EXPECT_TRUE(out.report["cloud"]["serverUtc"].is_string());
    }
}

TEST(ScenarioServices, TheReportListsAnalyticsHttpAndCloudReadsWithSecretsMasked)
{
    RewardContent content;
    auto out = content.Run(
        {{"deviceUtc", "2026-12-23T10:00:00Z"},
         {"http",
          {{"replies", {{{"url", "https://worldtimeapi.org/"}, {"status", 200}, {"body", {{"unixtime", 5}}}}}}}},
         {"steps",
          {{{"frames", 3}},
           {{"call", {{"object", "Services"}, {"component", "GameAnalytics"}, {"operation", "LevelUp"}, {"arg", 4}}}},
           Open(),
           {{"frames", 3}}}},
         {"report", {"Services"}}});
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    ASSERT_EQ(r["analytics"].size(), 1u);
    EXPECT_EQ(r["analytics"][0], (json{{"frame", 3}, {"name", "level_up"}, {"parameters", {{"level", 4}}}}));
    ASSERT_GE(r["cloud"]["reads"].size(), 2u);
    EXPECT_EQ(r["cloud"]["reads"][0]["path"], ".info/serverTimeOffset");
    EXPECT_EQ(r["cloud"]["reads"][0]["status"], "completed");
    EXPECT_EQ(r["cloud"]["reads"][0]["value"], 0);
    EXPECT_TRUE(r["http"].empty());
    const std::string dump = r.dump();
    EXPECT_EQ(dump.find("TEST-ONLY-KEY"), std::string::npos) << "neither the manager's key nor the settings' key";
    EXPECT_EQ(r["objects"]["Services"]["components"]["FirebaseTimeManager"]["ApiKey"], "***");
}

TEST(ScenarioServices, HttpAddressesAndHeadersAreMaskedWhereTheyCarrySecrets)
{
    EXPECT_EQ(spy::HttpClient::MaskUrl("https://db.test/a.json?auth=tok123&print=pretty&api_key=k#x"),
              "https://db.test/a.json?auth=***&print=pretty&api_key=***#x");
    EXPECT_EQ(spy::HttpClient::MaskUrl("https://user:pass@db.test/a?x=1"), "https://***@db.test/a?x=1");
    EXPECT_EQ(spy::HttpClient::MaskUrl("https://db.test/plain"), "https://db.test/plain");
    for (const char* secret : {"X-Api-Key", "Authorization", "Cookie", "X-Auth-Token"})
        EXPECT_EQ(spy::HttpClient::MaskHeader({secret, "s3cret"}), "***") << secret;
    EXPECT_EQ(spy::HttpClient::MaskHeader({"Accept", "application/json"}), "application/json");
}

TEST(ScenarioServices, BadSteeringIsAnErrorNamingTheKey)
{
    RewardContent content;
    struct Case {
        json scenario;
        std::string error;
    } cases[] = {
        {{{"cloud", {{"dependencyStatus", "Fine"}}}}, "\"dependencyStatus\" takes"},
        {{{"cloud", {{"readFrames", 0}}}}, "\"readFrames\" takes a positive number of frames"},
        {{{"cloud", {{"surprise", 1}}}}, "unknown \"cloud\" key \"surprise\""},
        {{{"cloud", 3}}, "\"cloud\" takes an object"},
        {{{"http", {{"replies", {{{"status", 200}}}}}}}, "an \"http\" reply is"},
        {{{"http", {{"caBundle", "ca.pem"}}}}, "\"caBundle\" goes with \"network\": true"},
        {{{"steps", {{{"deviceClock", {{"weeks", 1}}}}}}}, "step 1: unknown \"deviceClock\" key \"weeks\""},
        {{{"steps", {{{"serverClock", 5}}}}}, "step 1: \"serverClock\" takes"},
        {{{"steps", {{{"deviceClock", {{"days", 1e12}}}}}}}, "moves the clock too far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario.dump());
        auto out = content.Run(c.scenario);
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
    }
}

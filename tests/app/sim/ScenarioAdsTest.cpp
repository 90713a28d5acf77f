#include <gtest/gtest.h>

#include <filesystem>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

spy::sim::Outcome RunSearch(json scenario)
{
    scenario["content"] = kFixture.string();
    scenario["scene"] = "Search";
    return spy::sim::RunScenario(scenario, kFixture);
}

} // namespace

TEST(ScenarioAds, BadSteeringIsABadScenarioNamingTheKey)
{
    struct Case {
        json ads;
        const char* expected;
    } cases[] = {
        {3, R"("ads" takes an object)"},
        {{{"fill", 1}}, R"(ads "fill" takes true or false)"},
        {{{"loadFrames", -1}}, R"(ads "loadFrames" takes an integer)"},
        {{{"loadSeconds", "soon"}}, R"(ads "loadSeconds" takes a number)"},
        {{{"outcome", "maybe"}}, R"(ads "outcome" is "play", "reward", "closedEarly" or "fail")"},
        {{{"error", 5}}, R"(ads "error" takes the failure's text)"},
        {{{"colour", "red"}}, R"(unknown "ads" key "colour")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads.dump());
        spy::sim::Outcome key = RunSearch({{"ads", c.ads}});
        EXPECT_EQ(key.exitCode, 2);
        EXPECT_NE(key.error.find(c.expected), std::string::npos) << key.error;
        spy::sim::Outcome step = RunSearch({{"steps", json::array({{{"frames", 1}}, {{"ads", c.ads}}})}});
        EXPECT_EQ(step.exitCode, 2);
        EXPECT_NE(step.error.find("step 2: "), std::string::npos) << step.error;
    }
}

TEST(ScenarioAds, TheReportHasAnAdsSectionEvenWithoutAds)
{
    spy::sim::Outcome out = RunSearch({{"ads", {{"fill", false}, {"loadFrames", 3}, {"outcome", "reward"}}},
                                       {"steps", json::array({{{"frames", 2}}})}});
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(out.report["ads"], (json{{"requests", 0},
                                       {"presents", 0},
                                       {"rewards", 0},
                                       {"failures", 0},
                                       {"banners", 0},
                                       {"events", json::array()}}));
}

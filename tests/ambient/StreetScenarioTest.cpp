#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

/// Distance from (x, z) to the outline of the rectangle from (x0, z0) to (x1, z1).
double ToOutline(double x, double z, double x0, double z0, double x1, double z1)
{
    double dx = std::max({x0 - x, 0.0, x - x1}), dz = std::max({z0 - z, 0.0, z - z1});
    if (dx > 0 || dz > 0) return std::hypot(dx, dz);
    return std::min({x - x0, x1 - x, z - z0, z1 - z});
}

} // namespace

TEST(StreetScenario, TheShippedStreetRunsForMinutesWithTrafficAndEndsFinished)
{
    const std::filesystem::path content = SPYGLASS_BUILT_CONTENT;
    spy::sim::Outcome out = spy::sim::RunScenarioFile(content / "scenarios/street.json");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    for (const json& line : r["log"]) EXPECT_EQ(line["level"], "info") << line.dump();
    EXPECT_EQ(r["scene"]["name"], "Street");
    EXPECT_GT(r["time"].get<double>(), 120.0) << "minutes of traffic";
    EXPECT_EQ(r["display"]["requestedResolution"], json::array({1280, 720}));
    EXPECT_EQ(r["display"]["targetFrameRate"], 60);

    // Every object found: the level is finished and stored.
    const int level = r["scene"]["buildIndex"];
    EXPECT_GE(r["prefs"].value("Level_" + std::to_string(level) + "_Stars", 0), 1);
    EXPECT_EQ(r["prefs"]["LastPlayedLevel"], level);
    EXPECT_EQ(r["objects"]["Canvas/FinishPanel/TimeText"]["activeInHierarchy"], true);

    // Cars stand on their routes: the outer lane round (-20, -10)..(20, 10), the inner one
    // round (-15.5, -5.5)..(15.5, 5.5); braking may carry them a little off the line.
    const json& objects = r["objects"];
    bool waitingAtRed = false;
    for (const char* name : {"Car A1", "Car A2", "Car A3", "Car B1", "Car B2"}) {
        SCOPED_TRACE(name);
        const json& car = objects[name];
        ASSERT_TRUE(car.is_object());
        const double x = car["position"][0], z = car["position"][2];
        const bool outer = std::string(name).find(" A") != std::string::npos;
        const double off = outer ? ToOutline(x, z, -20, -10, 20, 10) : ToOutline(x, z, -15.5, -5.5, 15.5, 5.5);
        EXPECT_LT(off, 2.5) << x << ", " << z;
        EXPECT_EQ(car["position"][1], 0.5);
        const json& state = car["components"]["CarController"];
        if (state["isWaitingForGreenLight"] == true) {
            const std::string light = state["currentTrafficLight"];
            ASSERT_TRUE(objects.contains(light)) << light;
            EXPECT_EQ(objects[light]["components"]["TrafficLight"]["isRedLight"], true);
            EXPECT_LT(state["currentSpeed"].get<double>(), 0.1);
            waitingAtRed = true;
        }
    }
    EXPECT_TRUE(waitingAtRed) << "the run ends with a car stopped at a red light";

    // The trailer follows Car A1.
    auto at = [&](const char* name) {
        const json& p = objects[name]["position"];
        return std::array<double, 3>{p[0], p[1], p[2]};
    };
    auto car = at("Car A1"), trailer = at("Trailer");
    const double gap = std::hypot(car[0] - trailer[0], car[2] - trailer[2]);
    EXPECT_GT(gap, 3.5);
    EXPECT_LT(gap, 7.0);
    EXPECT_NEAR(trailer[1], 0.5, 1e-4) << "at the hitch's height";

    // The river scrolls its own copy of the water; the second shop shows layer 1 of the signs.
    const json& river = objects["River"]["components"];
    const double t = r["time"];
    EXPECT_NEAR(river["MeshRenderer"]["ownMaterial"]["mainTextureOffset"][0].get<double>(), 0.08 * t, 1e-3);
    EXPECT_NEAR(river["MeshRenderer"]["ownMaterial"]["mainTextureOffset"][1].get<double>(), 0.03 * t, 1e-3);
    EXPECT_EQ(objects["Shop 2/Sign"]["components"]["TextureArrayLayerSetter"]["layerIndex"], 1);
}

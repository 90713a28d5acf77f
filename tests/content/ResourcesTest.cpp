/*
 * Follows LoadResource from the state where no content is open, through a successful load that is
 * shared, to the ways a path can fail. Failures return null and are reported through the log, so a
 * LogCapture surrounds each failing call.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using spytest::ProbeData;

TEST(Resources, AResourceLoadsByPathOncePerRunAndEveryFailureIsOneErrorLine)
{
    {
        // This has to come before the world below is made, because that opens the content. The
        // inner block ends the capture before the rest of the test runs.
        LogCapture log;
        EXPECT_EQ(LoadResource<ProbeData>("Settings/Default"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, "no content is open to load \"Settings/Default\" from"), 1u);
    }
    spytest::TempContent content;
    content.SceneList({});
    content.Write("Settings/Default.json", R"({"type": "ProbeData", "count": 4})");
    content.Write("Settings/Look.json", R"({"type": "Material"})");
    HeadlessConfig config;
    config.content = content.Root();
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();

    ProbeData* data = LoadResource<ProbeData>("Settings/Default");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->count, 4);
    EXPECT_EQ(data->enableCalls, 1);
    // The same pointer and an enable count still at 1 together show that the second call neither
    // read nor enabled a new copy.
    EXPECT_EQ(LoadResource<ProbeData>("Settings/Default"), data) << "shared, loaded once";
    EXPECT_EQ(data->enableCalls, 1);

    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"Settings/Missing", "Settings/Missing.json"},
        {"Settings/Look", "\"Settings/Look\" is a Material, not a ProbeData"},
        {"../Settings/Default", "leaves the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(LoadResource<ProbeData>(c.path), nullptr);
        // Counts lines of every level, so an extra warning would fail too. It is an ASSERT because
        // the next line reads Lines()[0], which needs at least one entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.error), 1u) << log.Lines()[0].text;
    }
}

/*
 * Checks the two sources of trusted time and the manager that prepares the cloud app for one of
 * them. Each test loads a small scene whose Services object carries all three components, replaces
 * the cloud or HTTP side with a scripted backend, then steps frames so that coroutines can finish.
 * The tests share state through the current clock, cloud backend and HTTP client, and through
 * FirebaseTimeManager::Instance. Anything a component reads while it starts therefore has to be
 * scripted in BeforeLoad, ahead of Start; HTTP replies can wait until just before the request
 * routine is started.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/backends/headless/ScriptedHttpClient.h"
#include "engine/core/Log.h"
#include "engine/services/Clock.h"
#include "game/reward/DailyRewardManager.h"
#include "game/reward/FirebaseTimeManager.h"
#include "game/reward/WorldTimeAPI.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::LogLevel;

namespace {

// All three components sit on one object, so tests fetch them by the name Services. The database
// address is the only part that varies, because it alone decides whether the manager becomes ready
// in these tests.
json TimeScene(const std::string& databaseUrl = "https://db.example.test/")
{
    return {{"objects",
             {{{"name", "Services"},
               {"components",
                {{{"type", "FirebaseTimeManager"},
                  {"ApiKey", "TEST-ONLY-KEY-0000000000000000000000001"},
                  {"ProjectId", "spyglass-test"},
                  {"DatabaseUrl", databaseUrl}},
                 {{"type", "WorldTimeAPI"}, {"baseUrl", "https://time.example.test/"}},
                 {{"type", "DailyRewardManager"}}}}}}}};
}

// The reference form of dynamic_cast throws std::bad_cast if another backend is current, so a
// wrong set-up fails at once instead of dereferencing null.
spy::ScriptedCloudBackend& Cloud() { return dynamic_cast<spy::ScriptedCloudBackend&>(spy::CloudBackend::Current()); }

} // namespace

TEST(TrustedTime, TheManagerMakesManualAppOnceAndReusesAnExistingOne)
{
    {
        // The capture is made before the scene so that it already listens when the components log
        // during start.
        spy::LogCapture log;
        spytest::SceneWorld scene;
        // The spaces around the address are deliberate: the options checked below hold it trimmed.
        scene.Start(TimeScene(" https://db.example.test/ "));
        auto* manager = FirebaseTimeManager::Instance.Get();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsFirebaseReady());
        ASSERT_NE(manager->CustomApp(), nullptr);
        EXPECT_EQ(manager->CustomApp()->Name(), "ManualApp");
        EXPECT_EQ(manager->CustomApp()->Options().databaseUrl, "https://db.example.test/");
        EXPECT_EQ(manager->ServerTimeOffsetRef().Path(), ".info/serverTimeOffset");
        EXPECT_EQ(manager->ServerTimeOffsetRef().App(), manager->CustomApp());
        EXPECT_EQ(log.Count(LogLevel::Info, "Firebase инициализирован вручную."), 1u);

        // A later scene's copy removes itself; the set-up does not run again.
        ASSERT_TRUE(scene.World().LoadSceneNow("Test"));
        // The manager from the first load outlives the scene change, so for a moment two copies
        // exist. This frame gives the newcomer time to remove itself before the instance is
        // compared.
        scene.Frames(1);
        EXPECT_EQ(FirebaseTimeManager::Instance.Get(), manager);
        EXPECT_EQ(log.Count(LogLevel::Info, "Firebase инициализирован вручную."), 1u);
        EXPECT_EQ(log.Count(LogLevel::Info, "Firebase instance 'ManualApp' уже существует."), 0u)
            << "the newcomer stops before looking the app up";
    }
    spy::LogCapture log;
    spytest::SceneWorld scene;
    std::shared_ptr<const spy::CloudApp> existing;
    // The app has to exist before the manager starts, hence the hook. It is registered under the
    // same name but with another database address, so the pointer comparison below proves that the
    // manager adopts it as it stands rather than building one from the scene's settings.
    scene.BeforeLoad([&](spy::World&) {
        existing = spy::CloudBackend::Current().CreateApp("ManualApp", {"", "", "https://other.example.test"}).Value();
    });
    scene.Start(TimeScene());
    EXPECT_EQ(FirebaseTimeManager::Instance->CustomApp(), existing);
    EXPECT_EQ(log.Count(LogLevel::Info, "Firebase instance 'ManualApp' уже существует."), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "Firebase инициализирован вручную."), 0u);
}

TEST(TrustedTime, ADatabaseUrlThatIsNotAbsoluteHttpsLeavesTheManagerNotReady)
{
    // Each address breaks a different part of the rule: nothing at all, no scheme, the wrong
    // scheme, a scheme without a host, and a port without a host.
    for (const char* url : {"", "db.example.test", "http://db.example.test", "https://", "https://:443/"}) {
        SCOPED_TRACE(url);
        spy::LogCapture log;
        spytest::SceneWorld scene;
        scene.Start(TimeScene(url));
        auto* manager = FirebaseTimeManager::Instance.Get();
        EXPECT_FALSE(manager->IsFirebaseReady());
        EXPECT_EQ(manager->CustomApp(), nullptr);
        EXPECT_FALSE(manager->ServerTimeOffsetRef().IsValid());
        // The total is checked, not only the error, so any further message during a failed set-up
        // breaks the test. The assertion also guards the indexing of Lines()[0] below.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find("is not an absolute https address"), std::string::npos);
        // The message may quote the address but must not leak the API key from the same settings.
        EXPECT_EQ(log.Lines()[0].text.find("TEST-ONLY-KEY"), std::string::npos);
    }
}

TEST(TrustedTime, TheServerTimeQueryAddsTheOffsetToTheDeviceTimeWhenTheReadIsNoticed)
{
    // deviceAheadMs is how far the device clock runs ahead of the server, so the offset to add is
    // its negative. readFrames is how many frames the scripted read takes to complete.
    struct Case {
        const char* name;
        std::int64_t deviceAheadMs;
        std::int64_t readFrames;
    } cases[] = {{"offset 0", 0, 1},
                 {"device a day ahead: negative offset", 86'400'000, 2},
                 {"device three days behind", -3 * 86'400'000LL, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spytest::SceneWorld scene{0.5f};
        const std::int64_t server = spy::ParseDateTime("2026-12-23 10:00:00")->milliseconds;
        scene.BeforeLoad([&](spy::World&) {
            spy::Clock& clock = spy::Clock::Current();
            // Move takes a difference, so the current reading is subtracted to land on server +
            // deviceAheadMs whatever the clock showed before.
            clock.Move(server + c.deviceAheadMs - clock.UtcMilliseconds());
            Cloud().SetServerClock(server);
            Cloud().Steer().readFrames = c.readFrames;
        });
        scene.Start(TimeScene());
        auto* manager = scene.Get<DailyRewardManager>("Services");
        std::optional<spy::DateTime> trusted;
        int calls = 0;
        manager->StartRoutine(manager->GetFirebaseServerTime([&](std::optional<spy::DateTime> t) {
            trusted = t;
            ++calls;
        }));
        // Two frames more than the read needs. A result taken at the end of the run instead of at
        // completion would be 1000 ms too late: with readFrames 5 the expected time is server +
        // 2500 ms, while seven frames last 3500 ms.
        scene.Frames(static_cast<int>(c.readFrames) + 2);
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(trusted);
        // The read completed after readFrames frames of 0.5 s; the server clock ran with them.
        EXPECT_EQ(trusted->milliseconds, server + c.readFrames * 500);
        ASSERT_EQ(Cloud().Reads().size(), 1u);
        EXPECT_EQ(Cloud().Reads()[0].app, "[DEFAULT]");
        EXPECT_EQ(Cloud().Reads()[0].path, ".info/serverTimeOffset");
        // With the device a day ahead the read returns -86,400,000, which cancels the device's
        // lead exactly and leaves only the frames that have passed.
        EXPECT_EQ(Cloud().Reads()[0].task->Value().get<std::int64_t>(), -c.deviceAheadMs);
    }
}

TEST(TrustedTime, WorldTimeRepliesBecomeATimeOrTheErrorLine)
{
    // An empty time means the callback must not run, and error is then the exact log line. In the
    // first row unixtime is 1, so the expected date shows that utc_datetime wins when both are
    // present. The zone row turns 13:00 at +03:00 into 10:00 UTC. The oversized body is 1,048,577
    // bytes, one more than the limit.
    struct Case {
        const char* name;
        spy::ScriptedHttpClient::Reply reply;
        std::optional<std::string> time;
        std::string error;
    } cases[] = {
        {"utc_datetime",
         {.body = R"({"utc_datetime": "2026-12-23T10:00:00.083417+00:00", "unixtime": 1})"},
         "2026-12-23 10:00:00",
         ""},
        {"unixtime alone", {.body = R"({"unixtime": 1798020000})"}, "2026-12-23 10:00:00", ""},
        {"a zone offset", {.body = R"({"utc_datetime": "2026-12-23T13:00:00+03:00"})"}, "2026-12-23 10:00:00", ""},
        {"an untrusted certificate",
         {.error = "SSL peer certificate or SSH remote key was not OK"},
         std::nullopt,
         "Ошибка получения времени: SSL peer certificate or SSH remote key was not OK"},
        {"a server error", {.status = 503, .body = "busy"}, std::nullopt, "Ошибка получения времени: HTTP status 503"},
        {"a reply that is not JSON",
         {.body = "<html>"},
         std::nullopt,
         "WorldTimeAPI: the reply has no utc_datetime or unixtime"},
        {"a reply of the wrong type",
         {.body = R"({"utc_datetime": 5, "unixtime": "soon"})"},
         std::nullopt,
         "WorldTimeAPI: the reply has no utc_datetime or unixtime"},
        {"a reply that is too large",
         {.body = std::string((1 << 20) + 1, ' ')},
         std::nullopt,
         "Ошибка получения времени: the reply body is larger than 1048576 bytes"},
        {"no reply within the time-out",
         {.never = true},
         std::nullopt,
         "Ошибка получения времени: timed out after 10 s"},
    };
    // The loop variable is not const because the reply's address prefix is filled in below, once
    // for all rows.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy::LogCapture log;
        spytest::SceneWorld scene{0.5f};
        scene.Start(TimeScene());
        c.reply.urlPrefix = "https://time.example.test/api/timezone/Etc/UTC";
        dynamic_cast<spy::ScriptedHttpClient&>(spy::HttpClient::Current()).SetReplies({c.reply});
        auto* api = scene.Get<WorldTimeAPI>("Services");
        std::optional<std::string> got;
        int calls = 0;
        api->StartRoutine(api->GetRealWorldTime([&](spy::DateTime t) {
            got = spy::FormatDateTime(t);
            ++calls;
        }));
        // Eleven seconds pass the 10 s time-out, so the row that never gets a reply also reaches
        // its end; the other rows finish earlier.
        scene.Seconds(11.0f);
        EXPECT_EQ(got, c.time);
        // A failure is reported through the log alone. A caller waiting for the callback hears
        // nothing.
        EXPECT_EQ(calls, c.time ? 1 : 0);
        if (!c.error.empty()) {
            EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1u);
        }
        const auto& exchanges = spy::HttpClient::Current().Exchanges();
        // One exchange in every row, failed ones included, shows that the request is not repeated
        // within those eleven seconds.
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].url, "https://time.example.test/api/timezone/Etc/UTC");
        ASSERT_EQ(exchanges[0].headers.size(), 1u);
        EXPECT_EQ(exchanges[0].headers[0].name, "Accept");
        EXPECT_EQ(exchanges[0].headers[0].value, "application/json");
    }
}

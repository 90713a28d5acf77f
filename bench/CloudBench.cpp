#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/cloud/CloudEmulator.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/core/Log.h"
#include "engine/services/Clock.h"
#include "engine/services/FileAnalytics.h"
#include "game/reward/DailyRewardManager.h"

namespace {

/// The local emulator with a development certificate, and that certificate as a CA file.
struct Emulator {
    explicit Emulator(double replyDelay)
    {
        auto cert = spy::cloud::MakeDevCertificate();
        caFile = std::filesystem::temp_directory_path() / "spyglass-bench-ca.pem";
        std::FILE* out = std::fopen(caFile.c_str(), "wb");
        std::fwrite(cert.Value().certificatePem.data(), 1, cert.Value().certificatePem.size(), out);
        std::fclose(out);
        spy::cloud::CloudEmulator::Options options;
        options.certificate = cert.Value();
        options.replyDelaySeconds = replyDelay;
        server = std::move(spy::cloud::CloudEmulator::Start(options)).Value();
    }
    std::filesystem::path caFile;
    std::unique_ptr<spy::cloud::CloudEmulator> server;
};

/// The shipped first level, headless, with real HTTPS and the REST backend on the emulator.
spy::HeadlessWorld LevelWorld(const Emulator& emulator)
{
    spy::Log::SetEcho(false);
    spy::HeadlessConfig config;
    config.content = spy::sim::DefaultContentFolder();
    auto made = spy::CreateHeadlessWorld(std::move(config));
    spy::HeadlessWorld hw = std::move(made).Value();
    spy::World& world = *hw.world;
    spy::Clock& clock = spy::Clock::Current();
    clock.Move(spy::Clock().UtcMilliseconds() - clock.UtcMilliseconds());
    auto http = std::make_unique<spy::CurlHttpClient>(spy::CurlHttpClient::Options{emulator.caFile.string()});
    http->SetRecording(false);
    world.Install<spy::HttpClient>(std::move(http));
    auto rest = std::make_unique<spy::RestCloudBackend>(emulator.caFile.string());
    rest->SetRecording(false);
    rest->SetDefaultOptions({"", "", emulator.server->Url()});
    world.Install<spy::CloudBackend>(std::move(rest));
    (void)world.LoadSceneNow("Level1");
    // Somewhere to run the server time queries from.
    spy::SceneObject* camera = world.FindObject("Main Camera");
    camera->AddComponent<DailyRewardManager>();
    return hw;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Main-thread CPU time of a frame of the shipped first level with no trusted-time read in
/// flight, and with 100 in flight against the local HTTPS server (each answered after 50 ms and
/// replaced when done, several times a block). The two alternate in blocks of frames within one run, so the machine's
/// load drifts alike over both.
void BM_FrameCpuWithReadsInFlight(benchmark::State& state)
{
    constexpr int kInFlight = 100, kBlocks = 10, kFrames = 10'000;
    Emulator emulator(0.05);
    spy::HeadlessWorld hw = LevelWorld(emulator);
    spy::World& world = *hw.world;
    auto* manager = world.FindObject("Main Camera")->GetComponent<DailyRewardManager>();
    int running = 0;
    std::int64_t completed = 0;
    auto refill = [&] {
        while (running < kInFlight) {
            ++running;
            manager->StartRoutine(manager->GetFirebaseServerTime([&](std::optional<spy::DateTime>) {
                --running;
                ++completed;
            }));
        }
    };
    double idle = 0.0, loaded = 0.0;
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            manager->StopAllRoutines();
            running = 0;
            // Let the requests of the loaded block end, so nothing is in flight here.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            double t0 = ThreadCpuSeconds();
            for (int i = 0; i < kFrames; ++i) world.Step();
            idle += ThreadCpuSeconds() - t0;

            refill();
            for (int i = 0; i < 30; ++i) world.Step();
            t0 = ThreadCpuSeconds();
            for (int i = 0; i < kFrames; ++i) {
                world.Step();
                refill();
            }
            loaded += ThreadCpuSeconds() - t0;
        }
    }
    const double frames = static_cast<double>(state.iterations()) * kBlocks * kFrames;
    state.counters["none_us"] = idle / frames * 1e6;
    state.counters["in_flight_100_us"] = loaded / frames * 1e6;
    state.counters["ratio"] = loaded / idle;
    state.counters["reads_completed"] = static_cast<double>(completed);
}
BENCHMARK(BM_FrameCpuWithReadsInFlight)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Wall time of one trusted-time read through a fresh HTTPS client (connection and TLS
/// handshake included) and of the next read on the same client (the connection reused).
void BM_TrustedTimeReadLatency(benchmark::State& state)
{
    Emulator emulator(0.0);
    const std::string url = spy::RestCloudBackend::LocationUrl(emulator.server->Url(), ".info/serverTimeOffset");
    auto read = [&](spy::HttpClient& client) {
        spy::HttpRequest request;
        request.url = url;
        request.headers = {{"Accept", "application/json"}, {"X-Device-Time-Ms", "1798761600000"}};
        const auto start = std::chrono::steady_clock::now();
        auto op = client.Get(std::move(request));
        while (!op->IsDone()) std::this_thread::yield();
        if (!op->Response().success) state.SkipWithError(op->Response().error.c_str());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double first = 0.0, reused = 0.0;
    std::int64_t n = 0;
    for (auto _ : state) {
        spy::CurlHttpClient client({emulator.caFile.string()});
        client.SetRecording(false);
        first += read(client);
        reused += read(client);
        ++n;
    }
    state.counters["first_ms"] = first / static_cast<double>(n) * 1000.0;
    state.counters["reused_ms"] = reused / static_cast<double>(n) * 1000.0;
    state.counters["reused_over_first"] = reused / first;
}
BENCHMARK(BM_TrustedTimeReadLatency)->Unit(benchmark::kMillisecond)->Iterations(200);

/// Main-thread cost of logging one analytics event into the local JSON-lines file, 10,000 at a time.
void BM_AnalyticsLogEvent(benchmark::State& state)
{
    auto file = std::filesystem::temp_directory_path() / "spyglass-bench-analytics.jsonl";
    std::filesystem::remove(file);
    auto analytics = std::move(spy::FileAnalytics::Open(file)).Value();
    const spy::AnalyticsParameter level[] = {{"level", std::int64_t{3}}};
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) analytics->LogEvent("level_up", level);
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
    state.counters["seconds_per_event"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10'000.0,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    analytics->Flush();
    analytics.reset();
    std::filesystem::remove(file);
}
BENCHMARK(BM_AnalyticsLogEvent)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

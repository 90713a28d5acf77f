// Opens a preferences store from arbitrary file bytes, then reads, changes, saves and reopens it.
// Whatever the bytes: Open gives a usable store (a damaged file is moved aside, never left in the
// way), every save succeeds, a reopened store holds exactly what was saved, every log line is
// UTF-8, and a report built from the entries dumps. Anything else aborts as a finding.
// See docs/fuzzing.md.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/Utf8Json.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/PreferencesStore.h"

namespace {

namespace fs = std::filesystem;
using spy::PreferencesStore;
using Value = PreferencesStore::Value;

[[noreturn]] void Finding(const std::string& what)
{
    std::fprintf(stderr, "PreferencesStoreFuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

/// The folder the inputs are written into: one per fuzzing process, emptied before each input.
const fs::path& Workspace()
{
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "spyglass-prefs-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) Finding("cannot create a temporary folder");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Workspace(), ec);
        });
        return fs::path(pattern);
    }();
    return path;
}

void EmptyWorkspace()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Workspace(), ec)) fs::remove_all(entry.path(), ec);
}

/// A small deterministic generator, seeded from the input, that picks the operations.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) m_state = (m_state ^ data[i]) * 0x100000001b3ull;
    }
    std::uint32_t Next(std::uint32_t bound)
    {
        m_state ^= m_state >> 33;
        m_state *= 0xff51afd7ed558ccdull;
        m_state ^= m_state >> 29;
        return bound == 0 ? 0 : static_cast<std::uint32_t>(m_state % bound);
    }

private:
    std::uint64_t m_state = 0xcbf29ce484222325ull;
};

std::map<std::string, Value> Snapshot(const PreferencesStore& store)
{
    std::map<std::string, Value> values;
    for (const auto& entry : store.Entries()) values.emplace(entry.key, entry.value);
    return values;
}

/// Every getter agrees with the entry list, as the game reads it.
void CheckReads(const PreferencesStore& store)
{
    for (const auto& [key, value] : Snapshot(store)) {
        if (!store.HasKey(key)) Finding("a listed key is missing");
        const auto* number = std::get_if<std::int32_t>(&value);
        const auto* real = std::get_if<float>(&value);
        const auto* text = std::get_if<std::string>(&value);
        if (store.GetInt(key, -7) != (number != nullptr ? *number : -7)) Finding("GetInt disagrees");
        float read = store.GetFloat(key, -7.0f);
        if (real != nullptr ? !(read == *real || (read != read && *real != *real)) : read != -7.0f) {
            Finding("GetFloat disagrees");
        }
        if (store.GetString(key, "default") != (text != nullptr ? *text : std::string("default"))) {
            Finding("GetString disagrees");
        }
    }
}

/// The entries as the scenario report shows them must dump, whatever bytes they hold.
void CheckReport(const PreferencesStore& store, const spy::LogCapture& capture)
{
    nlohmann::json report = nlohmann::json::object();
    for (const auto& entry : store.Entries()) {
        std::visit([&](const auto& v) { report["prefs"][entry.key] = v; }, entry.value);
    }
    for (const spy::LogLine& line : capture.Lines()) {
        if (!spy::IsValidUtf8(line.text)) Finding("a log line is not UTF-8: " + spy::EscapeInvalidUtf8(line.text));
        report["log"].push_back(line.text);
    }
    try {
        static_cast<void>(spy::sim::WithValidUtf8(std::move(report)).dump());
    } catch (const std::exception& e) {
        Finding(std::string("the report does not dump: ") + e.what());
    }
}

void ChangeSome(PreferencesStore& store, Choices& choices, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> keys;
    for (const auto& entry : store.Entries()) keys.push_back(entry.key);
    const std::string fresh[] = {"AvailableClicks", "Level_1_BestTime",    "LastClaimDate",           "",
                                 "bytes\xff\xfe",   std::string(300, 'k'), std::string("nul\0key", 7)};
    auto pickKey = [&]() -> std::string {
        if (!keys.empty() && choices.Next(2) == 0) return keys[choices.Next(static_cast<std::uint32_t>(keys.size()))];
        return fresh[choices.Next(std::size(fresh))];
    };

    std::uint32_t operations = 1 + choices.Next(12);
    for (std::uint32_t i = 0; i < operations; ++i) {
        switch (choices.Next(7)) {
        case 0: store.SetInt(pickKey(), static_cast<std::int32_t>(choices.Next(0xffffffffu))); break;
        case 1: store.SetFloat(pickKey(), static_cast<float>(choices.Next(100000)) / 7.0f); break;
        case 2: {
            // Stored strings are bytes; take some from the input itself.
            std::size_t from = size == 0 ? 0 : choices.Next(static_cast<std::uint32_t>(size));
            std::size_t length = std::min<std::size_t>(size - from, choices.Next(600));
            store.SetString(pickKey(), std::string(reinterpret_cast<const char*>(data) + from, length));
            break;
        }
        case 3: store.DeleteKey(pickKey()); break;
        case 4:
            if (choices.Next(8) == 0) store.DeleteAll();
            break;
        default: {
            spy::Result<void> saved = store.Save();
            if (!saved) Finding("a save failed: " + saved.Message());
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spy::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EmptyWorkspace();
    const fs::path file = Workspace() / "preferences.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) Finding("cannot write the input file");
    }

    std::map<std::string, Value> saved;
    {
        spy::LogCapture capture;
        auto opened = PreferencesStore::Open(file);
        if (!opened) Finding("Open failed: " + opened.Message());
        PreferencesStore& store = *opened.Value();
        CheckReads(store);
        CheckReport(store, capture);

        Choices choices(data, size);
        ChangeSome(store, choices, data, size);
        spy::Result<void> result = store.Save();
        if (!result) Finding("the last save failed: " + result.Message());
        CheckReads(store);
        CheckReport(store, capture);
        saved = Snapshot(store);
    }

    spy::LogCapture capture;
    auto reopened = PreferencesStore::Open(file);
    if (!reopened) Finding("reopening failed: " + reopened.Message());
    if (Snapshot(*reopened.Value()) != saved) Finding("the reopened store differs from what was saved");
    // Rows that do not fit their type stay in the file and are reported again; nothing else may be.
    for (const spy::LogLine& line : capture.Lines()) {
        if (line.level == spy::LogLevel::Error) Finding("reopening logged: " + spy::EscapeInvalidUtf8(line.text));
    }
    return 0;
}

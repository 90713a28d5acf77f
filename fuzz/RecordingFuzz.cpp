// Tampers with the shipped recorded session (content/scenarios/recorded-session.json) one value
// at a time: an input picks a value of the file (any one, in document order, containers
// included) and a JSON type other than its own, and gives the bytes of the replacement. The
// tampered file is written out and read back as `spyglass sim` reads a file, then run and its
// report written.
//
// Input: 4 bytes of the value's number (little-endian, modulo the file's count of values), 1 byte
// of the type (null, boolean, integer, unsigned, number, string, array, object), then the
// replacement's bytes. Besides crashes and undefined behaviour, a finding is an exit status
// other than 0, 1 or 2, and an error that is not one line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/ScenarioRunner.h"
#include "engine/content/JsonFile.h"

namespace {

using nlohmann::json;

const std::filesystem::path kScenarios = std::filesystem::path(SPYGLASS_BUILT_CONTENT) / "scenarios";

const json& Recording()
{
    static const json recording = [] {
        auto parsed = spy::ParseJsonFile(kScenarios / "recorded-session.json", "recorded-session.json");
        if (!parsed) {
            std::fprintf(stderr, "RecordingFuzz: %s\n", parsed.Message().c_str());
            std::abort();
        }
        return parsed.Value();
    }();
    return recording;
}

/// Every value of the recording, as a pointer, in document order.
const std::vector<json::json_pointer>& Values()
{
    static const std::vector<json::json_pointer> values = [] {
        std::vector<json::json_pointer> out;
        std::vector<std::pair<json::json_pointer, const json*>> stack{{json::json_pointer(), &Recording()}};
        while (!stack.empty()) {
            auto [at, value] = stack.back();
            stack.pop_back();
            out.push_back(at);
            if (value->is_object()) {
                for (auto it = value->rbegin(); it != value->rend(); ++it)
                    stack.emplace_back(at / it.key(), &it.value());
            } else if (value->is_array()) {
                for (std::size_t i = value->size(); i-- > 0;) stack.emplace_back(at / i, &(*value)[i]);
            }
        }
        return out;
    }();
    return values;
}

enum class Kind { Null, Boolean, Integer, Unsigned, Number, String, Array, Object, Count };

Kind KindOf(const json& v)
{
    switch (v.type()) {
    case json::value_t::null: return Kind::Null;
    case json::value_t::boolean: return Kind::Boolean;
    case json::value_t::number_integer: return Kind::Integer;
    case json::value_t::number_unsigned: return Kind::Unsigned;
    case json::value_t::number_float: return Kind::Number;
    case json::value_t::string: return Kind::String;
    case json::value_t::array: return Kind::Array;
    default: return Kind::Object;
    }
}

json Replacement(Kind kind, const std::uint8_t* data, std::size_t size)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, std::min(size, sizeof bits));
    switch (kind) {
    case Kind::Null: return nullptr;
    case Kind::Boolean: return (bits & 1) != 0;
    case Kind::Integer: return static_cast<std::int64_t>(bits);
    case Kind::Unsigned: return bits | (std::uint64_t{1} << 63);
    case Kind::Number: {
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        // A file holds no NaN or infinity; these read back as a number too large for a double.
        return std::isfinite(d) ? d : 1e308;
    }
    case Kind::String: return std::string(reinterpret_cast<const char*>(data), size);
    case Kind::Array: return size == 0 ? json::array() : json::array({static_cast<std::int64_t>(bits % 2048)});
    default: return size == 0 ? json::object() : json{{std::string(reinterpret_cast<const char*>(data), size), 1}};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool verbose = std::getenv("SPYGLASS_FUZZ_LOG") != nullptr;
    if (size < 5) return -1;
    std::uint32_t index = 0;
    std::memcpy(&index, data, sizeof index);
    const json::json_pointer& at = Values()[index % Values().size()];
    json scenario = Recording();
    Kind kind = static_cast<Kind>(data[4] % static_cast<int>(Kind::Count));
    // Another type than the value's own.
    if (kind == KindOf(scenario.at(at)))
        kind = static_cast<Kind>((static_cast<int>(kind) + 1) % static_cast<int>(Kind::Count));
    scenario.at(at) = Replacement(kind, data + 5, size - 5);
    // As a tampered file would be read: bytes that are not UTF-8 are replaced in the writing.
    auto parsed = spy::ParseJsonText(scenario.dump(-1, ' ', false, json::error_handler_t::replace), "tampered.json");
    if (!parsed) return 0;
    scenario = std::move(parsed).Value();
    // The shipped content only, and never a store file to write: a tampered "prefs" that names
    // a file, or a "content" that names a folder, is dropped.
    if (scenario.is_object()) {
        if (auto it = scenario.find("content"); it != scenario.end()) scenario.erase(it);
        if (auto it = scenario.find("prefs"); it != scenario.end() && it->is_string()) scenario.erase(it);
    }
    spy::sim::Outcome outcome = spy::sim::RunScenario(scenario, kScenarios);
    if (verbose)
        std::fprintf(stderr, "%s: exit %d %s\n", at.to_string().c_str(), outcome.exitCode, outcome.error.c_str());
    if (outcome.exitCode < 0 || outcome.exitCode > 2) {
        std::fprintf(stderr, "RecordingFuzz: exit status %d\n", outcome.exitCode);
        std::abort();
    }
    if (outcome.exitCode != 0 && (outcome.error.empty() || outcome.error.find('\n') != std::string::npos)) {
        std::fprintf(stderr, "RecordingFuzz: the error is not one line: \"%s\"\n", outcome.error.c_str());
        std::abort();
    }
    if (!outcome.report.is_null()) (void)outcome.report.dump(2);
    return 0;
}

#pragma once

// Reading content files: shared by the content library and its object builder.

#include <cstddef>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/content/JsonFile.h"
#include "engine/core/Result.h"

namespace spy::detail {

/// Where a value sits in the content, for messages.
struct Site {
    std::string file;
    std::string object;
    std::string component;
    std::string field;

    Error Fail(const std::string& problem) const;
};

/// "an integer", "a string", ...: the kind of a JSON value, for messages.
std::string JsonKind(const nlohmann::json& v);

Result<float> ReadFloat(const nlohmann::json& v, const Site& site);

template <int N>
Result<glm::vec<N, float>> ReadVector(const nlohmann::json& v, const Site& site)
{
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
        return site.Fail(fmt::format("expected an array of {} numbers, got {}", N, JsonKind(v)));
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
        auto f = ReadFloat(v[static_cast<std::size_t>(i)], site);
        if (!f) return f.GetError();
        out[i] = f.Value();
    }
    return out;
}

} // namespace spy::detail

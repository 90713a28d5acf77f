#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace spy {

/// Deepest nesting of arrays and objects a content file may have; deeper files are refused
/// before anything walks them recursively.
inline constexpr std::size_t kMaxJsonDepth = 1024;

/// Reads and parses a JSON content file (comments allowed). The error names `shown` and, for
/// malformed text, where the parser stopped; a number too large for a double, or nesting
/// beyond kMaxJsonDepth, is malformed too.
Result<nlohmann::json> ParseJsonFile(const std::filesystem::path& file, const std::string& shown);

/// Parses JSON text from any source with the same rules; `shown` names it in errors.
Result<nlohmann::json> ParseJsonText(const std::string& text, const std::string& shown);

} // namespace spy

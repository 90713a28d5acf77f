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

/// Reads the whole of a content file. Anything but a regular file (a FIFO, a device, a folder)
/// is refused without waiting on it; the error names `shown`.
Result<std::string> ReadRegularFile(const std::filesystem::path& file, const std::string& shown);

/// Reads and parses a JSON content file (comments allowed). The error names `shown` and, for
/// malformed text, where the parser stopped; a number too large for a double, or nesting
/// beyond kMaxJsonDepth, is malformed too.
Result<nlohmann::json> ParseJsonFile(const std::filesystem::path& file, const std::string& shown);

/// Parses JSON text from any source with the same rules; `shown` names it in errors.
Result<nlohmann::json> ParseJsonText(const std::string& text, const std::string& shown);

/// Whether `value` nests arrays and objects more than `levels` deep (a scalar is 0 levels, `[]`
/// one). Walks without recursion and stops at the first level past the limit.
bool NestsDeeperThan(const nlohmann::json& value, std::size_t levels);

/// A short description of a value from outside, for a log line: a scalar as JSON (a string cut
/// after 64 bytes), an array or object by its size. Never walks into the value, so any value of
/// any depth or size gives a line of a few dozen bytes.
std::string DescribeJsonValue(const nlohmann::json& value);

} // namespace spy

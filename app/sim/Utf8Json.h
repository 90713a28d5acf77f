#pragma once

#include <nlohmann/json.hpp>

namespace spy::sim {

/// `value` with every string and object key passed through EscapeInvalidUtf8, so that dump()
/// cannot throw on bytes that are not UTF-8 (a stored string is kept byte for byte; a damaged
/// store's schema names reach log lines). Walks the tree without recursion, so any depth is safe.
nlohmann::json WithValidUtf8(nlohmann::json value);

} // namespace spy::sim

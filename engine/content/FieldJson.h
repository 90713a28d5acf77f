#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class SceneObject;

/// A float as JSON with its shortest exact decimal form (0.1f reads 0.1, not 0.10000000149).
nlohmann::json FloatJson(float value);

/// The content form of every field of an object (a component, an asset) or a record: objects
/// by path, assets by content path, enums by name, events as their bound listeners.
nlohmann::json EncodeFields(const TypeInfo& type, const void* owner);
nlohmann::json EncodeObjectFields(const Object& object);

/// Writes an OpArg the way the report shows it.
nlohmann::json EncodeOpArg(const OpArg& arg);

} // namespace spy

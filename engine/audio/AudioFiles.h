#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Asset.h"
#include "engine/core/Result.h"

namespace spy {

/// Reads a .wav or .ogg file into an AudioClip (its length and format).
Result<std::unique_ptr<Asset>> LoadAudioFile(const std::filesystem::path& file, std::string_view path);

} // namespace spy

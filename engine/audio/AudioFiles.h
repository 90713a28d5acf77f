#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/Asset.h"
#include "engine/core/Result.h"

namespace spy {

class AudioClip;

/// Reads a .wav or .ogg file into an AudioClip (its length and format).
Result<std::unique_ptr<Asset>> LoadAudioFile(const std::filesystem::path& file, std::string_view path);

/// Reads a RIFF WAV file's chunks for the clip's length and format. Every chunk size is checked
/// against the bytes given, so no file, however it lies about its sizes, reads past them.
Result<void> ReadWavHeader(std::span<const std::uint8_t> bytes, AudioClip& clip);

} // namespace spy

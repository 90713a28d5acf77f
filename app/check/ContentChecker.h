#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace spy::check {

/// How a check runs.
struct CheckOptions {
    /// Where files the build generates (sounds, pictures) are read from when the content folder
    /// lacks them, as the source folder does; empty reads the content folder only.
    std::filesystem::path generatedFolder;
    /// Leaves out the reachability sampling of findable objects (the slowest part).
    bool reachability = true;
};

/// Loads every data asset and every scene of a content folder's scene list and reports what a
/// level designer has to fix, one line each naming the file, object, component and field (see
/// docs/tools.md): references that do not resolve, required references left empty, kinds
/// without their counter element, framework targets without an icon or a drop region, language
/// lists that miss a language of the settings asset, trailers hitched to themselves, and
/// findable objects that no tap can reach from any pose of the level's camera.
/// It also reports a level whose next button leads to no scene. The lines come in the order of
/// the scene list, each once. The error is content that cannot be read at all (a malformed file,
/// an unknown type or field): one line per such file, every one of them, the rest read all the same.
Result<std::vector<std::string>> CheckContent(const std::filesystem::path& content, const CheckOptions& options = {});

} // namespace spy::check

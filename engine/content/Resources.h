#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

namespace spy {

/// A loadable resource of the running game's content by path, without an extension for a JSON
/// asset ("QuarrowSetting/DefaultQuarrowSetting" is QuarrowSetting/DefaultQuarrowSetting.json):
/// the asset, loaded once per run and shared, or nullptr with one logged error when no content
/// is open, the file cannot be read, or it holds no T.
template <class T>
T* LoadResource(std::string_view path)
{
    ContentLibrary* library = ContentLibrary::Current();
    if (!library) {
        Log::Error(fmt::format("no content is open to load \"{}\" from", path));
        return nullptr;
    }
    return library->Load<T>(path);
}

} // namespace spy

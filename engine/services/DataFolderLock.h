#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/Result.h"

namespace spy {

/// One data folder serves one running game: the folder's store, reward and analytics belong to
/// that game alone. A lock is held for as long as the object lives and is released however the
/// process ends (a crash or kill -9 included), so a stale lock never keeps a game out.
class DataFolderLock {
public:
    virtual ~DataFolderLock() = default;

    /// Takes `folder` (made if missing) for this process. Fails, with a message that says the
    /// folder is in use by another running game, while another process holds it; fails naming
    /// the folder when it cannot be made or opened.
    static Result<std::unique_ptr<DataFolderLock>> Take(const std::filesystem::path& folder);

protected:
    DataFolderLock() = default;
};

} // namespace spy

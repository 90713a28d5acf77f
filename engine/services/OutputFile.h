#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/Result.h"

namespace spy {

/// Writes `bytes` as the whole content of `file` (a screenshot, a report, a heat map), or fails
/// naming the file. A regular file (or a missing one) is written to a temporary file in the same
/// folder and renamed over the name only when every byte is written, so a full disk never leaves
/// a partial file under the name. A name that is something else (a device such as /dev/full or
/// /dev/stdout, a FIFO) is written in place and never replaced. A symbolic link is followed.
/// `access` OwnerOnly makes the file readable by its owner alone from its first byte on (a key).
enum class FileAccess { Shared, OwnerOnly };
Result<void> WriteOutputFile(const std::filesystem::path& file, std::string_view bytes,
                             FileAccess access = FileAccess::Shared);

/// Writes all of `bytes` to `fd` at its position, going on after interruptions and short
/// writes. Returns 0, or the errno of the write that failed (ENOSPC for a full disk); bytes
/// before the failure may have been written.
int WriteAll(int fd, std::string_view bytes);

/// A disk that runs out of space on purpose, for tests: every write the game makes to a file
/// (WriteAll, and the preferences store's writes) takes its bytes from a budget, and a write past
/// it writes what fits and fails for lack of space. Process-wide and thread-safe.
class SimulatedDiskSpace {
public:
    /// From now on, `bytes` more bytes fit; none lifts the limit (the default). Without
    /// `newFiles`, the disk has no room for a new file's name either (no free entry).
    static void Set(std::optional<std::uint64_t> bytes, bool newFiles = true);
    /// How many of `wanted` bytes fit, taken from the budget: all of them without a limit.
    static std::size_t Take(std::size_t wanted);
    /// Whether a limit is set and nothing is left of it.
    static bool Exhausted();
    /// Whether new files cannot be made.
    static bool RefusesNewFiles();
};

} // namespace spy

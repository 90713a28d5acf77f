#include "engine/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace spy {

namespace {

/// A lock on the folder itself: nothing is left in it, and the kernel drops the lock with the
/// last descriptor, so the end of the process, however it comes, releases it.
class FolderFlock final : public DataFolderLock {
public:
    explicit FolderFlock(int fd) : m_fd(fd) {}
    ~FolderFlock() override { ::close(m_fd); }
    FolderFlock(const FolderFlock&) = delete;
    FolderFlock& operator=(const FolderFlock&) = delete;

private:
    int m_fd;
};

} // namespace

Result<std::unique_ptr<DataFolderLock>> DataFolderLock::Take(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return MakeError(fmt::format("the data folder {} cannot be made: {}", folder.string(), ec.message()));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return MakeError(fmt::format("the data folder {} cannot be opened: {}", folder.string(), std::strerror(errno)));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            ::close(fd);
            return MakeError(fmt::format("the data folder {} is in use by another running game; close that one "
                                         "first, or give this one another --data-dir",
                                         folder.string()));
        }
        // A file system without locks (some network mounts) cannot tell; the game still runs.
        Log::Warning(fmt::format("The data folder {} cannot be locked ({}); nothing keeps a second game out of it",
                                 folder.string(), std::strerror(error)));
    }
    return std::unique_ptr<DataFolderLock>(new FolderFlock(fd));
}

} // namespace spy

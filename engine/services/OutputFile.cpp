/*
 * Replaces whole files through a temporary file and a rename, and can make writes run out of space
 * on demand. WriteOutputFile picks the path by what the name refers to: folders are refused,
 * devices and FIFOs are written in place, the rest goes through the temporary file. Both paths
 * write through WriteAll, which draws each chunk from the process-wide budget in
 * SimulatedDiskSpace.
 */
#include "engine/services/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace spy {

namespace {

std::atomic<bool> g_limited{false};
std::atomic<bool> g_noNewFiles{false};
std::atomic<std::uint64_t> g_spaceLeft{0};
std::atomic<std::uint64_t> g_tempCounter{0};

Error WriteError(const std::filesystem::path& file, int error)
{
    return MakeError(fmt::format("{}: cannot write the file: {}", file.string(), std::strerror(error)));
}

/// Writes in place what cannot be renamed over: a device or a FIFO takes bytes as they come.
Result<void> WriteInPlace(const std::filesystem::path& file, std::string_view bytes)
{
    // There is no O_CREAT because the caller has already found the name; O_NOCTTY keeps a terminal
    // device from becoming the process's controlling terminal.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return WriteError(file, errno);
    int error = WriteAll(fd, bytes);
    // Closing can report a write error that came late, but an earlier error is the one kept.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return WriteError(file, error);
    return {};
}

} // namespace

void SimulatedDiskSpace::Set(std::optional<std::uint64_t> bytes, bool newFiles)
{
    g_spaceLeft.store(bytes.value_or(0));
    g_limited.store(bytes.has_value());
    g_noNewFiles.store(bytes.has_value() && !newFiles);
}

std::size_t SimulatedDiskSpace::Take(std::size_t wanted)
{
    if (!g_limited.load(std::memory_order_relaxed)) return wanted;
    std::uint64_t left = g_spaceLeft.load();
    std::uint64_t taken = 0;
    // A failed exchange reloads `left` and the share is worked out again, so two threads cannot
    // spend the same bytes. With 10 left and 16 wanted, 10 are granted and 0 remain; the next call
    // gets 0, which WriteAll turns into ENOSPC.
    do {
        taken = std::min<std::uint64_t>(left, wanted);
    } while (!g_spaceLeft.compare_exchange_weak(left, left - taken));
    return static_cast<std::size_t>(taken);
}

bool SimulatedDiskSpace::Exhausted() { return g_limited.load() && g_spaceLeft.load() == 0; }

bool SimulatedDiskSpace::RefusesNewFiles() { return g_noNewFiles.load(); }

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t fits = SimulatedDiskSpace::Take(bytes.size());
        if (fits == 0) return ENOSPC;
        const ssize_t n = ::write(fd, bytes.data(), fits);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write of nothing to a regular file means there is no room for more.
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

Result<void> WriteOutputFile(const std::filesystem::path& file, std::string_view bytes, FileAccess access)
{
    struct stat info {};
    // stat follows links, so a link to a device counts as a device here.
    const bool exists = ::stat(file.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return MakeError(fmt::format("{}: cannot write the file: it is a folder", file.string()));
    if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(file, bytes);

    // The link stays a link: the new file goes where it points.
    std::error_code ec;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ec);
        if (!ec) target = resolved;
    }
    // The temporary file sits beside the target because a rename cannot cross file systems; a bare
    // name has no parent and uses the current folder.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // Made with the mode a new file gets (the umask applies); a file written over keeps its own.
    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL refuses a name already taken, and the counter gives each try a fresh one, such as
    // ".report.json.4321-0.part"; errors other than EEXIST end the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / fmt::format(".{}.{}-{}.part", target.filename().string(), ::getpid(), g_tempCounter++);
        fd = SimulatedDiskSpace::RefusesNewFiles() ? (errno = ENOSPC, -1)
                                                   : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                                            access == FileAccess::OwnerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return WriteError(file, errno);
    }
    if (fd < 0) return WriteError(file, EEXIST);
    // fchmod ignores the umask, so a file that had mode 0664 keeps it even under umask 022.
    if (access == FileAccess::OwnerOnly)
        ::fchmod(fd, 0600);
    else if (exists)
        ::fchmod(fd, info.st_mode & 07777);
    int error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    // The rename swaps the content in one step, and only after writing and closing succeeded;
    // until then the old file stays untouched.
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return WriteError(file, error);
    }
    return {};
}

} // namespace spy

#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace spytest {

/// A small tmpfs on a fresh folder, for tests of a disk that really fills up; unmounted
/// afterwards. Mounting needs root (CI runs as root); where the machine refuses, Mounted() is
/// false and Why() says what it said.
class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes, std::size_t inodes = 0) : m_dir("spyglass-tmpfs")
    {
        std::string options = "size=" + std::to_string(bytes);
        if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
        if (::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0)
            m_mounted = true;
        else
            m_why = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
    }
    ~SmallTmpfs()
    {
        if (m_mounted) ::umount2(m_dir.Path().c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    const std::filesystem::path& Path() const { return m_dir.Path(); }

    /// Takes every byte still free with a file of its own, so the next write fails for lack of
    /// space; Free() gives them back.
    void Fill()
    {
        const std::filesystem::path filler = Path() / ".filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'x');
        for (std::size_t size : {std::size_t{4096}, std::size_t{1}})
            while (::write(fd, block.data(), size) > 0) {}
        ::close(fd);
    }
    void Free()
    {
        std::error_code ec;
        std::filesystem::remove(Path() / ".filler", ec);
    }

private:
    ScratchDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace spytest

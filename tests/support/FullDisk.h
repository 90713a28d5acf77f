#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/OutputFile.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SmallTmpfs.h"

namespace spytest {

/// A folder whose disk a test fills up and frees again: a real one (a small tmpfs, where the
/// machine lets a test mount one), or an ordinary folder behind the game's injected
/// out-of-space writer (SimulatedDiskSpace), which works everywhere.
class FullDisk {
public:
    enum class Kind { Injected, Tmpfs };

    /// `tmpfsBytes` and `tmpfsFiles` size the tmpfs (0 files: the default count).
    explicit FullDisk(Kind kind, std::size_t tmpfsBytes = 4u << 20, std::size_t tmpfsFiles = 0)
    {
        if (kind == Kind::Tmpfs)
            m_tmpfs = std::make_unique<SmallTmpfs>(tmpfsBytes, tmpfsFiles);
        else
            m_scratch = std::make_unique<ScratchDir>("spyglass-full-disk");
    }
    ~FullDisk() { spy::SimulatedDiskSpace::Set(std::nullopt); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    static const char* Name(Kind kind) { return kind == Kind::Tmpfs ? "a full tmpfs" : "the injected full disk"; }

    /// False where a tmpfs cannot be mounted; Why() then says so, for GTEST_SKIP.
    bool Usable() const { return !m_tmpfs || m_tmpfs->Mounted(); }
    std::string Why() const { return m_tmpfs ? m_tmpfs->Why() : ""; }
    const std::filesystem::path& Path() const { return m_tmpfs ? m_tmpfs->Path() : m_scratch->Path(); }

    void Fill()
    {
        if (m_tmpfs)
            m_tmpfs->Fill();
        else
            spy::SimulatedDiskSpace::Set(0);
    }
    void Free()
    {
        if (m_tmpfs)
            m_tmpfs->Free();
        else
            spy::SimulatedDiskSpace::Set(std::nullopt);
    }

private:
    std::unique_ptr<SmallTmpfs> m_tmpfs;
    std::unique_ptr<ScratchDir> m_scratch;
};

} // namespace spytest

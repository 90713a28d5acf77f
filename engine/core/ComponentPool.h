#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spy {

/// Memory for the components of one class that overrides a per-frame hook. The frame calls
/// those hooks in the order the components were added; a pool hands out its lowest free slot
/// first, so the components of a scene, made one after another when it loads, also lie one
/// after another in memory and the frame walks them in address order instead of jumping
/// across the heap. Main thread only, like everything that creates components.
class ComponentPool {
public:
    /// Slots of `size` bytes aligned to `alignment` (at most 64); see Pooled().
    ComponentPool(std::size_t size, std::size_t alignment);
    ~ComponentPool();
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    /// Whether objects of this size and alignment go into a pool (larger ones stay on the heap).
    static constexpr bool Pooled(std::size_t size, std::size_t alignment)
    {
        return alignment <= kMaxAlignment && size <= kChunkBytes / 8;
    }

    /// Uninitialised memory for one object: the lowest free slot.
    void* Allocate();
    /// Gives back memory from Allocate() of any pool; the pool is found from the address.
    static void Free(void* memory);

    /// Slots handed out and not yet given back.
    std::size_t LiveCount() const { return m_live; }

private:
    // Chunks are aligned to their size, so a slot's address leads to its chunk's header.
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    static constexpr std::size_t kMaxAlignment = 64;
    struct Header {
        ComponentPool* pool;
        std::uint32_t chunk;
    };
    struct Chunk {
        std::byte* memory = nullptr;
        /// One bit per slot, set while the slot is free.
        std::vector<std::uint64_t> free;
        std::uint32_t live = 0;
    };

    void Release(void* memory, std::uint32_t chunk);
    void Open(std::uint32_t chunk);

    std::size_t m_stride;
    std::size_t m_offset;
    std::uint32_t m_slotsPerChunk;
    std::vector<Chunk> m_chunks;
    /// No chunk below this one has a free slot.
    std::uint32_t m_firstFree = 0;
    std::size_t m_live = 0;
};

} // namespace spy

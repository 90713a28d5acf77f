#include "engine/core/ComponentPool.h"

#include <bit>
#include <cstdlib>
#include <new>

#include "engine/core/Assert.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPY_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SPY_POOL_ASAN 1
#endif
#ifdef SPY_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A free slot is poisoned, so a component used after it was freed is still reported.
#define SPY_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SPY_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SPY_POOL_POISON(p, n) ((void)(p), (void)(n))
#define SPY_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace spy {
namespace {
std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
} // namespace

ComponentPool::ComponentPool(std::size_t size, std::size_t alignment)
{
    SPY_ASSERT_MSG(Pooled(size, alignment), "too large for a component pool");
    if (alignment < alignof(Header)) alignment = alignof(Header);
    m_stride = RoundUp(size, alignment);
    m_offset = RoundUp(sizeof(Header), alignment);
    m_slotsPerChunk = static_cast<std::uint32_t>((kChunkBytes - m_offset) / m_stride);
}

ComponentPool::~ComponentPool()
{
    for (Chunk& c : m_chunks) std::free(c.memory);
}

void ComponentPool::Open(std::uint32_t chunk)
{
    Chunk& c = m_chunks[chunk];
    c.memory = static_cast<std::byte*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
    if (!c.memory) throw std::bad_alloc();
    ::new (c.memory) Header{this, chunk};
    c.free.assign((m_slotsPerChunk + 63) / 64, ~std::uint64_t{0});
    if (const std::uint32_t tail = m_slotsPerChunk % 64) c.free.back() = (std::uint64_t{1} << tail) - 1;
    SPY_POOL_POISON(c.memory + m_offset, kChunkBytes - m_offset);
}

void* ComponentPool::Allocate()
{
    for (std::uint32_t i = m_firstFree;; ++i) {
        if (i == m_chunks.size()) m_chunks.emplace_back();
        Chunk& c = m_chunks[i];
        if (!c.memory) Open(i);
        for (std::size_t w = 0; w < c.free.size(); ++w) {
            if (c.free[w] == 0) continue;
            const auto bit = static_cast<std::size_t>(std::countr_zero(c.free[w]));
            c.free[w] &= c.free[w] - 1;
            ++c.live;
            ++m_live;
            m_firstFree = i;
            std::byte* slot = c.memory + m_offset + (w * 64 + bit) * m_stride;
            SPY_POOL_UNPOISON(slot, m_stride);
            return slot;
        }
    }
}

void ComponentPool::Free(void* memory)
{
    auto* base = reinterpret_cast<std::byte*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kChunkBytes - 1));
    const Header* header = std::launder(reinterpret_cast<const Header*>(base));
    header->pool->Release(memory, header->chunk);
}

void ComponentPool::Release(void* memory, std::uint32_t chunk)
{
    Chunk& c = m_chunks[chunk];
    const auto slot = static_cast<std::size_t>(static_cast<std::byte*>(memory) - (c.memory + m_offset)) / m_stride;
    SPY_ASSERT_MSG(slot < m_slotsPerChunk && !((c.free[slot / 64] >> (slot % 64)) & 1u),
                   "component memory freed twice");
    c.free[slot / 64] |= std::uint64_t{1} << (slot % 64);
    --c.live;
    --m_live;
    SPY_POOL_POISON(memory, m_stride);
    if (chunk < m_firstFree) m_firstFree = chunk;
    // An empty chunk goes back to the heap (the first stays, for the next scene), so a large
    // level's components do not hold their memory for the rest of the run.
    if (c.live == 0 && chunk != 0) {
        SPY_POOL_UNPOISON(c.memory, kChunkBytes);
        std::free(c.memory);
        c.memory = nullptr;
        c.free.clear();
    }
}

} // namespace spy

/*
 * Makes objects with one virtual call each, laid out at a chosen distance in a caller-owned
 * buffer, and sums their counters.
 */
#include "bench/Floors.h"

#include <algorithm>
#include <new>

namespace bench {
namespace {

struct FloorTicker final : FloorHook {
    void Tick() override { ++ticks; }
    std::uint64_t ticks = 0;
};

} // namespace

FloorHook::~FloorHook() = default;

std::size_t FloorHookSize() { return sizeof(FloorTicker); }

std::unique_ptr<FloorHook* []> MakeFloorHooks(std::size_t count, std::size_t stride,
                                              std::unique_ptr<std::byte[]>& storage) {
    stride = std::max(stride, sizeof(FloorTicker));
    // Rounds up to the alignment: with an alignment of 8, a stride of 20 becomes (20 + 7) / 8 * 8
    // = 24.
    stride = (stride + alignof(FloorTicker) - 1) / alignof(FloorTicker) * alignof(FloorTicker);
    storage = std::make_unique<std::byte[]>(count * stride);
    auto hooks = std::make_unique<FloorHook*[]>(count);
    // The pointers refer into `storage`, which must outlive them.
    for (std::size_t i = 0; i < count; ++i) hooks[i] = ::new (storage.get() + i * stride) FloorTicker();
    return hooks;
}

std::uint64_t FloorTicks(FloorHook* const* hooks, std::size_t count)
{
    std::uint64_t total = 0;
    // The cast is valid only for hooks made by MakeFloorHooks.
    for (std::size_t i = 0; i < count; ++i) total += static_cast<FloorTicker*>(hooks[i])->ticks;
    return total;
}

} // namespace bench

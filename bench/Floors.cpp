#include "bench/Floors.h"

#include <new>

namespace bench {
namespace {

struct FloorTicker final : FloorHook {
    void Tick() override { ++ticks; }
    std::uint64_t ticks = 0;
    // Up to 64 bytes, the size of a component with one counter and one field.
    char rest[64 - sizeof(void*) - sizeof(std::uint64_t)] = {};
};

} // namespace

FloorHook::~FloorHook() = default;

std::size_t FloorHookSize() { return sizeof(FloorTicker); }

std::unique_ptr<FloorHook*[]> MakeFloorHooks(std::size_t count, std::unique_ptr<std::byte[]>& storage)
{
    storage = std::make_unique<std::byte[]>(count * sizeof(FloorTicker) + alignof(FloorTicker));
    auto hooks = std::make_unique<FloorHook*[]>(count);
    for (std::size_t i = 0; i < count; ++i) hooks[i] = ::new (storage.get() + i * sizeof(FloorTicker)) FloorTicker();
    return hooks;
}

std::uint64_t FloorTicks(FloorHook* const* hooks, std::size_t count)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += static_cast<FloorTicker*>(hooks[i])->ticks;
    return total;
}

} // namespace bench

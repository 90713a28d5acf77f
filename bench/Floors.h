#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bench {

/// The floor of a per-frame hook: an object with one virtual per-frame call. Its class and its
/// objects are made in Floors.cpp, so a caller's compiler cannot see which function the call
/// reaches and has to make a real virtual call, as the frame does.
struct FloorHook {
    virtual ~FloorHook();
    virtual void Tick() = 0;
};

/// `count` such objects stored one after another, `stride` bytes apart (at least
/// FloorHookSize(), a multiple of 8): give it the size of the component compared with.
std::unique_ptr<FloorHook*[]> MakeFloorHooks(std::size_t count, std::size_t stride,
                                             std::unique_ptr<std::byte[]>& storage);
/// The smallest stride: the size of an object with a counter.
std::size_t FloorHookSize();
/// Ticks counted by every floor object so far.
std::uint64_t FloorTicks(FloorHook* const* hooks, std::size_t count);

} // namespace bench

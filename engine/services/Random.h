#pragma once

#include <cstdint>
#include <string>

#include "engine/core/World.h"

namespace spy {

/// The world's random numbers: one seeded generator (xoshiro256**) so a scenario replays.
class Random : public WorldService {
public:
    explicit Random(std::uint64_t seed = 0x5eed5eedULL) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint64_t Next();
    /// Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform in [0, 1).
    float Value();
    /// Uniform in [min, max].
    float Range(float min, float max);
    /// A random version-4 UUID in lower-case 8-4-4-4-12 form.
    std::string NewUuid();

    /// The live world's generator; a fixed-seed one is installed on first use.
    static Random& Current();

private:
    std::uint64_t m_state[4]{};
};

} // namespace spy

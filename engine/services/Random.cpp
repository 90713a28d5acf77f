/*
 * Produces repeatable random numbers: a seed is expanded into four 64-bit words of state, and each
 * draw advances that state. Integers, floats and UUIDs all consume the same sequence, so adding or
 * removing a draw changes the results that follow it.
 */
#include "engine/services/Random.h"

#include <cstdio>

namespace spy {
namespace {
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
std::uint64_t SplitMix(std::uint64_t& s)
{
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

void Random::Seed(std::uint64_t seed)
{
    // SplitMix advances seed by reference, so the four words come from different inputs. Its
    // mixing is one-to-one, so at most one word is zero; an all-zero state would make Next return
    // zero forever.
    for (auto& s : m_state) s = SplitMix(seed);
}

std::uint64_t Random::Next()
{
    std::uint64_t result = Rotl(m_state[1] * 5, 7) * 9;
    std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span: for span 6 the top four 64-bit values are redrawn, which leaves
    // equally many of each remainder.
    std::uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and cannot round up to
// 1.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

std::string Random::NewUuid()
{
    std::uint64_t hi = Next(), lo = Next();
    hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;
    lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xffff),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xffffffffffffULL));
    return buf;
}

Random& Random::Current()
{
    World& world = World::Current();
    if (Random* r = world.Find<Random>()) return *r;
    return world.Install(std::make_unique<Random>());
}

} // namespace spy

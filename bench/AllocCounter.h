#pragma once

#include <cstdint>

namespace bench {

/// Heap allocations made through operator new since the process started, on any thread.
std::uint64_t AllocationCount();

/// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : m_start(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - m_start; }

private:
    std::uint64_t m_start;
};

} // namespace bench

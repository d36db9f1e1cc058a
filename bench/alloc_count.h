// The benchmark binary's count of heap allocations through operator new (alloc_count.cpp).
#pragma once

#include <atomic>
#include <cstdint>

namespace fd_bench {
extern std::atomic<bool> g_counting;  // counts only while set
extern std::atomic<uint64_t> g_allocations;

// Counts every allocation made between its construction and stop().
class AllocationCount {
public:
    AllocationCount() : start_(g_allocations.load()) { g_counting = true; }
    uint64_t stop() {
        g_counting = false;
        return g_allocations.load() - start_;
    }

private:
    uint64_t start_;
};
}  // namespace fd_bench

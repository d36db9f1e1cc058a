// The binary's count of heap allocations through operator new, kept by level_bench.cpp.
#pragma once

#include <atomic>
#include <cstdint>

namespace fd_bench {
extern std::atomic<bool> g_counting;  // counts only while set
extern std::atomic<uint64_t> g_allocations;
}  // namespace fd_bench

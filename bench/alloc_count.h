// Heap allocation counting for the benchmark binary: a replaced global operator new counts while switched on.
#pragma once

#include <cstdint>

namespace fd::bench {

// Counts every allocation made between its construction and stop().
class AllocationCount {
public:
    AllocationCount();
    uint64_t stop();

private:
    uint64_t start_;
};

}  // namespace fd::bench

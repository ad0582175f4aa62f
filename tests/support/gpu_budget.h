#pragma once
// Leaves a chosen amount of the process-wide GPU-memory budget free while
// alive, then puts the limit back, so that a test can make the next
// allocation fit or be refused whatever earlier tests still hold.

#include <cstdint>

#include "graph/GpuMemoryBudget.h"

namespace morvane::test {

class ScopedGpuBudgetLeft {
public:
    explicit ScopedGpuBudgetLeft(uint64_t bytesLeft) : limit_(gpuMemoryBudget().limit()) {
        gpuMemoryBudget().setLimit(gpuMemoryBudget().used() + bytesLeft);
    }
    ~ScopedGpuBudgetLeft() { gpuMemoryBudget().setLimit(limit_); }
    ScopedGpuBudgetLeft(const ScopedGpuBudgetLeft&) = delete;
    ScopedGpuBudgetLeft& operator=(const ScopedGpuBudgetLeft&) = delete;

private:
    uint64_t limit_;
};

}  // namespace morvane::test

#include "graph/GpuMemoryClaim.h"

#include "platform/log.h"

bool GpuMemoryClaim::worthAsking(uint64_t bytes) const {
    return !refused_ || bytes != refusedBytes_ || gpuMemoryBudget().changeCount() != refusedAtChange_;
}

bool GpuMemoryClaim::claim(GpuMemoryUse use, uint64_t bytes, const std::string& what, const std::string& module,
                           const std::string& consequence) {
    if (reservation_.granted() && reservation_.bytes() == bytes) return true;
    if (!worthAsking(bytes)) return false;
    // The old share goes first: a new size replaces the old one, it does not
    // come on top of it. Read the count after that, so that giving it back
    // does not count as a change worth asking again for.
    reservation_.release();
    GpuMemoryBudget& budget = gpuMemoryBudget();
    const uint64_t changeBefore = budget.changeCount();
    std::string why;
    reservation_ = budget.reserve(use, bytes, what, &why);
    if (reservation_.granted()) {
        // Only a refusal of the budget is answered: after a failed allocation
        // the grant says nothing about whether the driver will do better.
        if (refused_ && !failed_) ofLogNotice(module) << what << " fits the GPU-memory budget now";
        refused_ = false;
        failed_ = false;
        refusal_.clear();
        refusedMark_.set(false);
        return true;
    }
    // Logged when the refusal is new: a first one, or one for another size.
    if (!refused_ || failed_ || bytes != refusedBytes_) ofLogWarning(module) << why << ": " << consequence;
    refused_ = true;
    failed_ = false;
    refusedBytes_ = bytes;
    refusedAtChange_ = changeBefore;
    refusal_ = std::move(why);
    refusedMark_.set(true);
    return false;
}

void GpuMemoryClaim::allocationFailed(const std::string& what, const std::string& module,
                                      const std::string& consequence) {
    if (!reservation_.granted()) return;
    const uint64_t bytes = reservation_.bytes();
    reservation_.release();
    if (bytes != failedBytes_) ofLogWarning(module) << what << " could not be made: " << consequence;
    failedBytes_ = bytes;
    refused_ = true;
    failed_ = true;
    refusedBytes_ = bytes;
    // After the share went back: giving it back is no change worth asking
    // again for.
    refusedAtChange_ = gpuMemoryBudget().changeCount();
    refusal_ = what + " could not be made";
    refusedMark_.set(false);
}

void GpuMemoryClaim::release() {
    reservation_.release();
    refused_ = false;
    failed_ = false;
    refusedBytes_ = 0;
    failedBytes_ = 0;
    refusal_.clear();
    refusedMark_.set(false);
}

#pragma once
// A share of the GPU-memory budget for an allocation that is asked for again
// and again: a box's framebuffer while it has none, a copy that follows the
// size of a picture, a texture that follows a sender's size. Asking the budget
// every frame after a refusal would cost a lock per frame and, worse, a log
// line per frame; asking never again would leave the box empty after memory
// came free. So a claim remembers its refusal and asks again only when the
// answer may differ: the budget changed since (a share was given back, the
// limit moved) or the need did (another size). A refusal is logged once, and
// a later grant says that the allocation fits now. While refused, the claim
// counts in the budget's refusedNow.
//
// A grant is only a promise: the driver may still fail to make what it pays
// for (a side beyond what the GL allows, memory the driver lacks). The owner
// then says so (allocationFailed) and the share goes back; keeping it would
// hold memory for nothing, and nothing would ever ask again.
//
// Main thread in practice (it lives beside GL objects); the budget itself may
// be used from any thread.

#include <cstdint>
#include <string>

#include "graph/GpuMemoryBudget.h"

class GpuMemoryClaim {
public:
    GpuMemoryClaim() = default;
    GpuMemoryClaim(const GpuMemoryClaim&) = delete;
    GpuMemoryClaim& operator=(const GpuMemoryClaim&) = delete;

    // True when `bytes` are held for `use` after the call. Already holding
    // exactly `bytes`: true without asking. Holding another amount: that share
    // is given back first. Refused before for the same bytes and the budget
    // has not changed since: false without asking. A new refusal is logged as
    // a warning under `module`, "<the budget's sentence>: <consequence>"; a
    // grant after a refusal as a notice, "<what> fits the GPU-memory budget
    // now". `what` names the allocation as the budget's sentence does ("box
    // A's 1920x1080 framebuffer").
    bool claim(GpuMemoryUse use, uint64_t bytes, const std::string& what, const std::string& module,
               const std::string& consequence);
    // Gives the share back and forgets a refusal: the next claim asks anew.
    void release();
    // The allocation the granted share pays for could not be made: the share
    // is given back and the claim waits as after a refusal (the next claim of
    // the same bytes asks again only once the budget changed). Logged once
    // for these bytes as a warning under `module`, "<what> could not be made:
    // <consequence>". Nothing when no share is held.
    void allocationFailed(const std::string& what, const std::string& module, const std::string& consequence);

    bool granted() const { return reservation_.granted(); }
    uint64_t bytes() const { return reservation_.bytes(); }
    // The last claim was refused, or its allocation failed, and nothing was
    // released since: the owner is without what it claimed for.
    bool refused() const { return refused_; }
    // Of refused(): the driver failed, not the budget.
    bool failedToAllocate() const { return refused_ && failed_; }
    // The claim would ask the budget for `bytes` now: nothing was refused, or
    // the budget or the need changed since the refusal.
    bool worthAsking(uint64_t bytes) const;
    // The budget's sentence of the last refusal, or "<what> could not be
    // made" after a failed allocation ("" when not refused).
    const std::string& refusal() const { return refusal_; }

private:
    GpuMemoryReservation reservation_;
    bool refused_ = false;
    bool failed_ = false;
    uint64_t refusedBytes_ = 0;
    uint64_t refusedAtChange_ = 0;
    // Bytes whose allocation failed last (0: none), kept across a grant so
    // that a driver that keeps failing is logged once.
    uint64_t failedBytes_ = 0;
    std::string refusal_;
    GpuMemoryRefusalMark refusedMark_;
};

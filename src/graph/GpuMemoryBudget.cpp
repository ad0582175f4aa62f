/*
 * Keeps a ledger of bytes per use and hands out movable shares of it; no GPU memory is touched
 * here. reserve books the bytes under the mutex and returns a share pointing back at the budget,
 * and releasing that share books the same bytes off again. The pointer is a plain one, so a budget
 * must outlive its shares. Give-backs and new limits raise a change count, from which a refused
 * holder learns when asking again may pay.
 */
#include "graph/GpuMemoryBudget.h"

#include <algorithm>
#include <utility>

// The source is left empty, so its destructor gives nothing back and the bytes are returned once.
GpuMemoryReservation::GpuMemoryReservation(GpuMemoryReservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), use_(other.use_), bytes_(std::exchange(other.bytes_, 0)) {}

GpuMemoryReservation& GpuMemoryReservation::operator=(GpuMemoryReservation&& other) noexcept {
    if (this != &other) {
        // The share held so far must go back before the fields are overwritten, or its bytes would
        // stay booked for good.
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        use_ = other.use_;
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void GpuMemoryReservation::release() {
    if (budget_ != nullptr) budget_->giveBack(use_, bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

GpuMemoryReservation GpuMemoryBudget::reserve(GpuMemoryUse use, uint64_t bytes, const std::string& what,
                                              std::string* refusal) {
    GpuMemoryReservation reservation;
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t used = 0;
    for (uint64_t u : used_) used += u;
    // A lowered limit can lie below what is booked; the test keeps the unsigned subtraction from
    // wrapping.
    const uint64_t left = used < limit_ ? limit_ - used : 0;
    if (bytes > left) {
        lastRefusal_ = what + " needs " + gpuMiBText(bytes) + " of GPU memory; " + gpuMiBText(left, false) +
                       " of the " + gpuMiBText(limit_) + " budget are left";
        ++refusals_;
        if (refusal) *refusal = lastRefusal_;
        return reservation;
    }
    used_[size_t(use)] += bytes;
    reservation.budget_ = this;
    reservation.use_ = use;
    reservation.bytes_ = bytes;
    return reservation;
}

void GpuMemoryBudget::giveBack(GpuMemoryUse use, uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t& u = used_[size_t(use)];
    // Clamped so that the count stops at 0 rather than wrapping to a huge value.
    u -= std::min(u, bytes);
    if (bytes > 0) ++changes_;
}

uint64_t GpuMemoryBudget::limit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

uint64_t GpuMemoryBudget::used() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t used = 0;
    for (uint64_t u : used_) used += u;
    return used;
}

uint64_t GpuMemoryBudget::used(GpuMemoryUse use) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return used_[size_t(use)];
}

uint64_t GpuMemoryBudget::available() const {
    // Each getter locks the mutex for itself, so another thread may book in between. Take the
    // result as a hint; only reserve checks and books under one lock.
    const uint64_t total = used();
    const uint64_t cap = limit();
    return total < cap ? cap - total : 0;
}

void GpuMemoryBudget::setLimit(uint64_t limitBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (limit_ != limitBytes) ++changes_;
    limit_ = limitBytes;
}

uint64_t GpuMemoryBudget::changeCount() const { return changes_.load(); }

uint64_t GpuMemoryBudget::refusalCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusals_;
}

std::string GpuMemoryBudget::lastRefusal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRefusal_;
}

void GpuMemoryRefusalMark::set(bool refused) {
    // Only a change of state reaches the shared count, so repeated refusals count once and the
    // destructor takes off nothing that was not added.
    if (refused == set_) return;
    set_ = refused;
    std::atomic<uint64_t>& count = gpuMemoryBudget().refusedNow_;
    if (refused) {
        ++count;
    } else {
        --count;
    }
}

GpuMemoryBudget& gpuMemoryBudget() {
    static GpuMemoryBudget* budget = new GpuMemoryBudget();
    return *budget;
}

GpuMemoryReservation reserveGpuMemory(GpuMemoryUse use, uint64_t bytes, const std::string& what,
                                      std::string* refusal) {
    return gpuMemoryBudget().reserve(use, bytes, what, refusal);
}

uint64_t gpuSurfaceBytes(int64_t width, int64_t height, uint64_t bytesPerPixel) {
    if (width < 1 || height < 1) return 0;
    return uint64_t(width) * uint64_t(height) * bytesPerPixel;
}

uint64_t estimateWindowBytes(int64_t width, int64_t height, int32_t samples) {
    const uint64_t perPixel = 4 + 4 + 4;  // front, back, depth and stencil
    // 1920x1080 at 4 samples is 2073600 x 12 x 4 = 99532800 bytes. A sample count of 0 or less
    // counts as 1.
    return gpuSurfaceBytes(width, height, perPixel) * uint64_t(std::max(samples, 1));
}

std::string gpuMiBText(uint64_t bytes, bool roundUp) {
    // Adding one byte less than a MiB before the shift rounds up: 1 byte gives 1, exactly 1 MiB
    // stays 1.
    const uint64_t mib = roundUp ? (bytes + (uint64_t(1) << 20) - 1) >> 20 : bytes >> 20;
    return std::to_string(mib) + " MiB";
}

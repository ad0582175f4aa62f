/*
 * Limits adds with a token bucket: allow() turns elapsed time into tokens, spends one per add and
 * counts refusals, which takeRefusalsToLog() hands out and resets.
 */
#include "control/osc/OscBoxRate.h"

#include <algorithm>
#include <utility>

bool OscBoxRate::allow(uint64_t nowMillis) {
    if (!started_) {
        started_ = true;
        lastMillis_ = nowMillis;
    }
    if (nowMillis > lastMillis_) {
        carriedMillis_ += nowMillis - lastMillis_;
        lastMillis_ = nowMillis;
        const uint64_t earned = carriedMillis_ / kMillisPerBox;
        // The remainder is kept: 700 ms earns one token and leaves 200, so the next is due 300 ms
        // later.
        carriedMillis_ %= kMillisPerBox;
        tokens_ = int64_t(std::min<uint64_t>(uint64_t(kBurst), uint64_t(tokens_) + earned));
        if (tokens_ == kBurst) carriedMillis_ = 0;
    }
    if (tokens_ > 0) {
        --tokens_;
        return true;
    }
    ++refusedSinceLog_;
    return false;
}

int64_t OscBoxRate::takeRefusalsToLog(uint64_t nowMillis) {
    if (refusedSinceLog_ == 0) return 0;
    if (logged_ && nowMillis < lastLogMillis_ + 1000) return 0;
    logged_ = true;
    lastLogMillis_ = nowMillis;
    return std::exchange(refusedSinceLog_, 0);
}

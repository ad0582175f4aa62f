/*
 * Feeds finished GPU timings to the shared allowance before refilling it for the frame; a
 * stretch's work is the growth of the allowance's spent total between its construction and
 * destruction.
 */
#include "paint/PaintDrawingMeter.h"

#include "platform/time.h"

PaintDrawingAllowance& PaintDrawingMeter::allowanceNow() {
    PaintDrawingAllowance& allowance = paintDrawingAllowance();
    for (const ofGpuTimer::Result& r : timer_.collect()) allowance.measured(r.tag, r.nanoseconds);
    allowance.beginFrame(ofGetFrameNum(), ofGetLastFrameTime());
    return allowance;
}

PaintDrawingMeter::Stretch::Stretch(PaintDrawingMeter& meter) : meter_(meter) {
    measuring_ = meter_.timer_.begin();
    spentAtStart_ = paintDrawingAllowance().spentTotal();
}

PaintDrawingMeter::Stretch::~Stretch() {
    // Only a stretch whose begin() succeeded may end the measurement.
    if (!measuring_) return;
    // The tag carries the work, which comes back with the time.
    meter_.timer_.end(paintDrawingAllowance().spentTotal() - spentAtStart_);
}

PaintDrawingMeter& paintDrawingMeter() {
    static PaintDrawingMeter meter;
    return meter;
}

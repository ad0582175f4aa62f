/*
 * Derives the beat phase on demand from one shared tempo and one origin time, so nothing is
 * advanced per frame. Tempo changes and resets move the origin, restarting the phase.
 */
#include "graph/BeatClock.h"

#include <algorithm>
#include <cmath>

#include "graph/GraphClock.h"

float bpm = 120.0f;
double beatOrigin = 0.0;

void setBpm(float x) {
    const float tempo = std::isfinite(x) && x > 0.0f ? x : 0.0f;
    if (std::fabs(tempo - bpm) > 0.0001f) beatOrigin = graphElapsedSeconds();
    bpm = tempo;
}

void resetBeatClock(double t) { beatOrigin = t >= 0.0 ? t : graphElapsedSeconds(); }

float beatPhaseAt(double now, double origin, float tempo, float rate) {
    // Written as negated comparisons so that a NaN tempo or rate also gives 0.
    if (!(tempo > 0.0f) || !(rate > 0.0f)) return 0.0f;
    const double e = std::max(now - origin, 0.0);
    // Beats since the origin: 120 bpm, 1.25 s and rate 1 give 2.5, so the phase is 0.5.
    const double c = double(tempo) * e / 60.0 * double(rate);
    const float phase = float(c - std::floor(c));
    // A fraction just below 1 can round up to 1 as a float; that is the next beat's start.
    return phase < 1.0f ? phase : 0.0f;
}

float beatPhase(float rate) { return beatPhaseAt(graphElapsedSeconds(), beatOrigin, bpm, rate); }

float bpmRateFactor(int bpmrate) {
    switch (bpmrate) {
        case 0: return 0.25f;
        case 1: return 0.5f;
        case 3: return 2.0f;
        case 4: return 4.0f;
        default: return 1.0f;
    }
}

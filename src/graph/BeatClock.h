#pragma once
// The process-wide beat clock shared by the BPM pulse movement of parameters
// and the "bpm" shader uniform. Phase 0 lies at beatOrigin and repeats every
// 60 / bpm seconds. Main thread only.

// Tempo in beats per minute; 0 means stopped. 120 at start.
extern float bpm;
// Elapsed seconds (graphElapsedSeconds) at which beat phase 0 lies; 0 at start.
// Double precision so that the phase stays exact in long shows.
extern double beatOrigin;

// The new tempo is x when x is finite and above 0, else 0 (stopped). A change
// of more than 0.0001 moves beatOrigin to now.
void setBpm(float x);
// beatOrigin = t (seconds) when t >= 0, else now (also for NaN). Tap tempo
// calls it at every tap.
void resetBeatClock(double t);
// Phase 0..1 of the beat clock at a rate factor (2 = twice per beat); 0 when
// the clock is stopped or the rate is not positive.
float beatPhase(float rate);
// The same rule for given readings: `now` and `origin` in seconds.
float beatPhaseAt(double now, double origin, float tempo, float rate);

// Rate factor of a BpmRate index: 0 -> 0.25, 1 -> 0.5, 2 -> 1, 3 -> 2, 4 -> 4;
// any other value -> 1.
float bpmRateFactor(int bpmrate);

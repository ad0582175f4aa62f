#pragma once
// The frame profile: whether profiling is on, the smoothed time of each phase
// of a frame and the decaying peaks of update and draw. The SYSTEM readout
// (ofAppDiagnostics.cpp) and the PROFILE console line (ofAppFrame.cpp) read it;
// the frame loop feeds it.

class FrameProfile {
public:
    // The moving average of a phase: the first sample as it is, then 8% of
    // each new sample's difference.
    static void addPhaseSample(float& average, float sample);
    // The peak decays by 0.5% a frame and jumps to any longer sample.
    static void addPeakSample(float& peak, float sample);
    // One whole update and one whole draw: their averages and peaks.
    void addUpdateSample(float ms);
    void addDrawSample(float ms);
    // True while profiling when the PROFILE line is due at `now` (elapsed
    // seconds): the first time, then at most once a second. A true answer
    // marks the line printed.
    bool takeLineDue(float now);

    // Milliseconds, smoothed.
    bool profileEnabled = false;
    float updateMs = 0.0f, audioMs = 0.0f, graphMs = 0.0f, midiMs = 0.0f, outputsMs = 0.0f, oscMs = 0.0f,
          drawMs = 0.0f;
    float updatePeakMs = 0.0f, drawPeakMs = 0.0f;
    // Elapsed seconds of the last PROFILE line; -1 before the first.
    float lastProfileLogTime = -1.0f;
};

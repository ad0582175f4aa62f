/*
 * Pushes window, clock, tempo and audio state into a bound shader, and tells which parameter names
 * clash with such uniforms. applyBuiltinUniforms reads the shared state at the moment of the call,
 * so its result depends on more than its inputs. A still draw gets fixed mouse and global frame
 * values, while time, tempo and audio stay live. The name lists are written out apart from the
 * setters and nothing ties the two together.
 */
#include "graph/BuiltinUniforms.h"

#include "control/AudioAnalysis.h"
#include "graph/BeatClock.h"
#include "graph/GraphClock.h"
#include "graph/rk_constants.h"
#include "platform/gl/shader.h"
#include "platform/gl/texture.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

// A pixel position over 0..size onto 0..1, not clamped; a size of 0 gives 0.
float normalised(float position, float size) { return size != 0.0f ? position / size : 0.0f; }

// Passes the enum's number on as the source index, so the values of AudioSource must follow the
// numbering audioSourceValue uses.
float source(AudioSource s, int division) { return audioSourceValue(int(s), division); }

}  // namespace

void applyBuiltinUniforms(const ofShader& shader, const BuiltinUniformInputs& inputs) {
    if (inputs.feedback) shader.setUniformTexture("feedback", *inputs.feedback, 0);
    shader.setUniform2f("resolution", inputs.width, inputs.height);

    if (inputs.live) {
        // Without a main window both sizes stay 0, and normalised then yields 0 for the mouse
        // instead of dividing by zero. In a window 1920 wide, x = 480 gives 0.25.
        const auto mainWindow = ofGetMainWindow();
        const float mainW = mainWindow ? float(mainWindow->getWidth()) : 0.0f;
        const float mainH = mainWindow ? float(mainWindow->getHeight()) : 0.0f;
        shader.setUniform4f("mouse", normalised(float(ofGetMouseX()), mainW), normalised(float(ofGetMouseY()), mainH),
                            normalised(mousePressPosition.x, mainW), normalised(mousePressPosition.y, mainH));
        shader.setUniform1i("globalframeNum", int(ofGetFrameNum()));
    } else {
        shader.setUniform4f("mouse", 0.5f, 0.5f, 0.5f, 0.5f);
        shader.setUniform1i("globalframeNum", 0);
    }
    shader.setUniform1i("boxframeNum", inputs.boxFrameNum);
    if (inputs.live) {
        shader.setUniform2f("window_mouse", normalised(float(windowMouseX), float(windowWidth)),
                            normalised(float(windowMouseY), float(windowHeight)));
    } else {
        shader.setUniform2f("window_mouse", 0.5f, 0.5f);
    }
    shader.setUniform1f("time", float(graphElapsedSeconds()));
    shader.setUniform1f("bpm", bpm);

    // One copy feeds the bands, onsets, rhythm and spectrum, so these agree with each other within
    // a draw; values read through source are looked up one by one.
    const AudioAnalysisResult a = getAudioAnalysis();
    const int division = getAudioShaderDivision();
    shader.setUniform4f("audio_bands", a.low, a.mid, a.high, a.level);
    // The hits use division 0 whatever the shader division is; only the three kick values after
    // them follow it.
    shader.setUniform4f("audio_hits", source(AudioSource::Kick, 0), source(AudioSource::Snare, 0),
                        source(AudioSource::LowBass, 0), source(AudioSource::HighMid, 0));
    shader.setUniform1f("audio_trigger", source(AudioSource::KickTrigger, division));
    shader.setUniform1f("audio_express", source(AudioSource::KickEnvelope, division));
    shader.setUniform1f("audio_logic", source(AudioSource::KickLogic, division));
    shader.setUniform4f("audio_onsets", a.kickHit, a.snareHit, a.kickLogic, a.snareLogic);
    shader.setUniform4f("audio_rhythm", a.beatPhase, a.beatPulse, a.bpm, a.confidence);
    // Each call reads four floats from its pointer, so spectrum must hold at least 16 in a row.
    // Entry 6, for example, arrives as audio_spectrum1.z.
    shader.setUniform4fv("audio_spectrum0", &a.spectrum[0]);
    shader.setUniform4fv("audio_spectrum1", &a.spectrum[4]);
    shader.setUniform4fv("audio_spectrum2", &a.spectrum[8]);
    shader.setUniform4fv("audio_spectrum3", &a.spectrum[12]);
}

bool isAudioUniformName(const std::string& name) {
    for (const char* audio : {"audio_trigger", "audio_express", "audio_logic", "audio_onsets", "audio_rhythm",
                              "audio_spectrum0", "audio_spectrum1", "audio_spectrum2", "audio_spectrum3"}) {
        if (name == audio) return true;
    }
    return false;
}

bool isBuiltinUniformName(const std::string& name) {
    for (const char* builtin :
         {"time", "resolution", "bpm", "mouse", "window_mouse", "globalframeNum", "boxframeNum", "feedback"}) {
        if (name == builtin) return true;
    }
    return isAudioUniformName(name);
}

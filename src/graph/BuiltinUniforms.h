#pragma once
// The uniforms every box or preview fragment shader receives besides its own
// parameters: output resolution, mouse, frame counters, time, tempo and the
// audio analysis. Texture unit 0 carries "feedback"; callers bind their own
// input textures from unit 1 up. The box's parameters are set after these, so
// a parameter named like a built-in uniform overrides it.
// Main thread, inside the caller's shader begin and end.

#include <cstdint>
#include <string>

class ofShader;
class ofTexture;

// What one draw hands to applyBuiltinUniforms.
struct BuiltinUniformInputs {
    // Size of the target framebuffer in pixels.
    float width = 0.0f;
    float height = 0.0f;
    // The drawing box's own frame counter.
    int32_t boxFrameNum = 0;
    // False for still previews: the mouse values read 0.5 and the global frame 0.
    bool live = true;
    // Offered as "feedback" on texture unit 0; nothing is bound when null. Not owned.
    const ofTexture* feedback = nullptr;
};

// Sets, in this order: "feedback" (sampler, unit 0, only with a texture),
// "resolution" vec2, "mouse" vec4, "globalframeNum" int, "boxframeNum" int,
// "window_mouse" vec2, "time" float, "bpm" float, "audio_bands" vec4,
// "audio_hits" vec4, "audio_trigger" float, "audio_express" float,
// "audio_logic" float, "audio_onsets" vec4, "audio_rhythm" vec4 and
// "audio_spectrum0".."audio_spectrum3" vec4. A uniform the shader does not
// declare is skipped. The shader must be bound.
void applyBuiltinUniforms(const ofShader& shader, const BuiltinUniformInputs& inputs);

// Exact, case-sensitive: "time", "resolution", "bpm", "mouse", "window_mouse",
// "globalframeNum", "boxframeNum", "feedback", or an audio uniform name.
bool isBuiltinUniformName(const std::string& name);
// Exact: "audio_trigger", "audio_express", "audio_logic", "audio_onsets",
// "audio_rhythm", "audio_spectrum0".."audio_spectrum3". The shader parser
// makes no parameter of a float uniform so named. ("audio_bands" and
// "audio_hits" are not among them.)
bool isAudioUniformName(const std::string& name);

#pragma once
// The IMPORT screen's moving picture of the selected shader: the shader
// compiled on its own, outside any box, drawn into a small framebuffer with
// the built-in uniforms and two fixed pictures as its inputs.

#include <string>

#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"
#include "platform/image.h"

class ShaderPreview {
public:
    // Seconds between two animated refreshes (about 30 a second).
    static constexpr float kRefreshSeconds = 0.033333335f;

    // Compiles the fragment file with the shared vertex shader unless it is
    // the one already running; renders one still picture when it compiles.
    // False when it did not compile (the shader kit logs why).
    bool load(const std::string& fragPath, int32_t renderWidth, int32_t renderHeight);
    void render(bool animated, int32_t renderWidth, int32_t renderHeight);
    // Forgets the current preview so the next load compiles afresh.
    void reset();
    // The frame loop's refresh rule.
    bool due(float now) const { return ready_ && (lastTime_ < 0.0f || now - lastTime_ >= kRefreshSeconds); }

    bool ready() const { return ready_; }
    const std::string& path() const { return path_; }
    const ofFbo& fbo() const { return fbo_; }
    float lastTime() const { return lastTime_; }

    ofImage image1;  // texture unit 0
    ofImage image2;  // texture unit 1

private:
    ofShader shader_;
    ofFbo fbo_;
    bool ready_ = false;
    std::string path_;
    float lastTime_ = -1.0f;
};

#pragma once
// Box kind 6: compares each picture of its one input with the picture that
// input had at this box's previous render, through the private shader
// "shaders/private/framedifference.frag". It receives the current picture as
// textura1, the previous one as textura2, its parameters "limit", "force" and
// "origcolor" (0.0 or 1.0) and the built-in uniforms. With no input linked the
// box shows a red disc.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"
#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"

class RKbox_framedifference : public RKbox {
public:
    RKbox_framedifference() = default;

    // Base setup; previousFrame at the framebuffer's size (within the
    // GPU-memory budget, and only when the box has a framebuffer); parameters limit 0.5 and
    // force 0.5 (no BPM sync) and origcolor off; kind 6; the port "textura1";
    // loads the shader (its result is not looked at); frame counter 0.
    void setup(std::string directory, std::string name) override;
    // Base update; previousFrame once the framebuffer came or the budget
    // changed after a refusal; render when scheduled; lays the port out;
    // counts the frame.
    void update() override;
    void draw() override;
    // The framebuffer's note, else the previous input's, else the feedback copy's.
    NodeStatus nodeStatus() const override { return memoryStatusWith({&previousFrameMemory, &ownPictureMemory}); }
    // Bypass pass-through; nothing while off or without previousFrame. Otherwise, into a cleared output,
    // the shader pass when the input is linked, else a red disc of 200 x 200 at
    // the centre; then a linked input's picture is copied into previousFrame.
    void render() override;
    // Base clear, previousFrame released too.
    void clear() override;
    // Allocates previousFrame at the framebuffer's size within the budget;
    // false (previousFrame released) without a framebuffer or when refused.
    bool allocatePreviousFrame();

    // On the bound program: every float parameter as a float uniform of its
    // name, every toggle as 1.0 or 0.0; each linked port k as the sampler of its
    // input name on unit k + 1; previousFrame as "textura2" on unit 2 when the
    // first port is linked.
    void bindParametersAndInputs();

    ofShader program;
    // The box's own frame number, sent as the built-in box frame number.
    int32_t frameCounter = 0;
    // The input's picture at the previous render, at the framebuffer's size,
    // and its share of the GPU-memory budget.
    ofFbo previousFrame;
    GpuMemoryClaim previousFrameMemory;
    // The box's own previous output, sampled as "feedback". A pass must not read
    // the framebuffer it draws into, so a program that declares "feedback"
    // reads this copy; allocated only for such programs, within the budget.
    ofFbo ownPicture;
    GpuMemoryClaim ownPictureMemory;
};

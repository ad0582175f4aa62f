#pragma once
// Box kind 11: the depth of the shared Kinect v2 source drawn as a cloud of
// points by the shader pair shaders/private/pointercloud, optionally coloured
// by its `color` input, with trails that fade the previous frame. One vertex
// per depth pixel is built once; each new depth frame is uploaded as a float
// texture. Until the source streams with known intrinsics (this build has no
// capture back end) the box writes the status into its output instead.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <memory>
#include <string>

#include "graph/RKbox.h"
#include "media/KinectV2CaptureSource.h"
#include "platform/gl/mesh.h"
#include "platform/gl/shader.h"
#include "platform/gl/texture.h"

// The density step the shader receives: the nearest integer to
// 1 + 11 x (1 - density), density clamped to 0..1 (1 every pixel, 0 every 12th).
int32_t pointCloudDensityStep(float density);
// Alpha of the black that fades the previous frame: trunc((1 - t) x 255) with
// t = trails clamped to 0..0.98; 255 (a plain clear) at 0.
int32_t pointCloudTrailAlpha(float trails);

class RKbox_pointercloud : public RKbox {
public:
    // Its framebuffer has a depth buffer (counted in the GPU-memory budget).
    RKbox_pointercloud() { framebufferDepth = true; }

    // Stores the centre and keeps the `color` port on the middle of the left edge.
    void setPosition(float px, float py) override;
    ~RKbox_pointercloud() override;
    // Base setup; directory "pointercloud"; kind 11; the sixteen parameters;
    // the `color` port; loads the shaders; builds the grid; takes the source.
    void setup(std::string directory, std::string name) override;
    // Base update; the port follows the box; the framebuffer follows the render
    // size (with a depth buffer); near mm and far mm kept in 500..4499 and
    // near + 1..4500; new intrinsics and depth taken; renders every frame.
    void update() override;
    // Chrome, preview, outlet and the `color` port (its name beside it under the mouse).
    void draw() override;
    // Bypass pass-through; nothing while off; otherwise opaque black (or the
    // previous frame faded by `trails`), then the points, or the status text
    // centred while they cannot be drawn.
    void render() override;
    // Once: the mesh, the depth texture, the shader, the source and the port,
    // then the base clear.
    void clear() override;

    // The source's status ("NOT AVAILABLE" without one); "STREAMING" becomes
    // "WAITING FOR DEPTH" while no depth camera geometry is known.
    std::string statusText() const;

    // One vertex (column, row, 0) per depth pixel, 512 x 424.
    void buildPointGrid();
    // Copies the intrinsics (logging them when they become valid) and uploads a
    // new depth frame of the right size.
    void updateIntrinsics();
    // Allocates the framebuffer (RGBA with depth) when the render size changed,
    // within the GPU-memory budget; a refused one is asked for again only once
    // the budget or the render size changed.
    void checkFramebuffer();
    // Shader, depth texture, intrinsics and grid all present.
    bool readyToDraw() const;

    std::shared_ptr<KinectV2CaptureSource> source;
    ofShader shader;
    ofVboMesh mesh;
    ofTexture depthTexture;
    KinectIntrinsics intrinsics;
    uint64_t lastSequence = 0;
    int32_t allocatedWidth = 0;
    int32_t allocatedHeight = 0;

private:
    bool cleared_ = false;
};

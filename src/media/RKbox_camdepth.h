#pragma once
// Box kind 12: a depth-like grey picture (near bright, far dark, or the
// reverse) estimated from one ordinary camera by three shader passes in
// shaders/private/: a motion pass at a quarter of the box size into a
// ping-pong pair of float framebuffers, the depth pass fed back its own last
// result, and an optional heat-ramp display pass. The camera is a shared
// capture source chosen by `camaraindex` as the camera box chooses it.
//
// Main thread only (OpenGL).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/RKbox.h"
#include "media/RKCameraCaptureSource.h"
#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"

class BoxParameterList;

// The values the depth and motion passes receive, from the parameters (or
// their defaults where a parameter is missing).
struct CamDepthUniforms {
    float pesoFoco = 0.5f, pesoBrillo = 0.5f, pesoVertical = 0.5f, pesoParalaje = 0.0f, pesoAire = 0.0f;
    // value x 15 + 1
    float radio = 4.75f;
    // 4 to the power (2 x value - 1)
    float contraste = 1.0f;
    float cerca = 0.0f, lejos = 1.0f, suavizado = 0.6f, bordes = 0.7f, curva = 0.4f;
    float invertir = 0.0f, pisoAbajo = 1.0f, espejo = 1.0f;
    // Motion pass: 0.5 + 0.49 x value clamped to 0..1, and value x 29 + 1.
    float retencion = 0.9165f;
    float ganancia = 15.5f;
};

// Motion framebuffer size for a box of w x h: a quarter on each side, at least 1.
inline int32_t camDepthMotionSide(int32_t side) { return side / 4 > 1 ? side / 4 : 1; }

class RKbox_camdepth : public RKbox {
public:
    // Parameter order, as compositions store them.
    enum Param : int32_t {
        kCamaraIndex = 0, kPesoFoco, kPesoBrillo, kPesoVertical, kRadio, kContraste, kCerca, kLejos, kSuavizado,
        kBordes, kCurva, kPesoParalaje, kPesoAire, kRetencion, kGananciaMov, kColores, kInvertir, kPisoAbajo,
        kEspejo, kParamCount
    };
    static const std::array<const char*, kParamCount> kParamNames;

    RKbox_camdepth() = default;
    ~RKbox_camdepth() override;

    // Base setup; kind 12; the nineteen parameters and their cached indices;
    // the device ids; acquires the device `camaraindex` (0) points at.
    void setup(std::string directory, std::string name) override;
    // Base update; after a rescan re-reads the ids and forces the device
    // choice; the device choice; then render (which checks the schedule).
    void update() override;
    // As the camera box: chrome, preview, outlet.
    void draw() override;
    // The framebuffer's note, else the previous-depth copy's.
    NodeStatus nodeStatus() const override { return memoryStatusWith({&previousDepthMemory}); }
    // Motion pass, depth pass, feedback copy and, with `colores`, the display
    // pass; nothing while off, unscheduled, without the depth shader, or
    // before the camera delivered a picture.
    void render() override;
    // Lets go of the source and the pass framebuffers (giving the
    // previous-depth copy's share of the budget back), then the base clear.
    void clear() override;

    void syncSource(bool force);
    // Loads the shaders not loaded yet; false while the depth shader does not
    // load (each failure is logged under "CAMDEPTH", at every try).
    bool loadCamDepthShaders();
    void renderCamDepthMotion();
    int32_t paramIndex(const std::string& name) const { return parameters.indexOf(name); }
    // What the passes receive now; `motionReady` false sends no parallax.
    CamDepthUniforms uniforms(bool motionReady) const;

    std::array<int32_t, kParamCount> indices{};
    ofShader depthShader, motionShader, showShader;
    ofFbo previousDepth;
    // previousDepth's share of the GPU-memory budget (it is at the render size).
    GpuMemoryClaim previousDepthMemory;
    std::array<ofFbo, 2> motion;
    // The motion framebuffer holding the newest result.
    int32_t motionIndex = 0;
    std::shared_ptr<RKCameraCaptureSource> source;
    std::vector<int32_t> deviceIds;
    int32_t currentDeviceId = -1;
    int32_t currentIndex = -1;
    int64_t seenGeneration = 0;
    int32_t requestedWidth = 640;
    int32_t requestedHeight = 480;

private:
    float value(Param p, float fallback) const;
};

#pragma once
// The shader box (kind 0): runs one user fragment shader from a .frag file,
// paired with the shared vertex stage "shaders/default.vert", over its whole
// output framebuffer. Its parameters and input ports come from the uniform
// lines of the file (ShaderGrammar.h). Each render binds the built-in uniforms,
// then its own parameters and connected inputs, and draws one rectangle
// through the program.
//
// Texture units: 0 is "feedback" (the box's own previous picture); input port k
// (counted from 0, connected or not) uses unit k + 1; the mapping masks use
// units 5 to 8.
//
// Failures never stop the box: a missing, empty or unreadable file, or a
// program that does not compile or link, is logged once per load and shown on
// the box as a status (getStatusText). A reload that fails keeps the last
// program that worked, so the picture goes on until a fixed file compiles.
//
// A box whose file stem is exactly "mapping_advanced" also carries a
// projection-mapping model (mapping/MappingState.h), which this box hosts and
// hands to the shader (mapping/MappingRender.h).
//
// Main thread only; all GL work happens inside the frame's update.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "mapping/GuidePhoto.h"
#include "mapping/MappingRender.h"
#include "mapping/MappingState.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"
#include "platform/image.h"

// What the box shows about its file and program.
enum class ShaderStatus {
    ok,
    // The file does not exist or cannot be read.
    missingFile,
    // The file holds no text.
    emptyFile,
    // The program does not compile or link (the last good one may still run).
    compileFailed,
};

// Where a box writes why its shader does not run: the status broken into
// lines that fit the box, on a band centred on the preview's centre (so that
// the box index at the bottom stays clear of it).
struct ShaderStatusLabel {
    std::vector<std::string> lines;
    // Baseline of each line.
    std::vector<float> baselines;
    ofRectangle band;
};
ShaderStatusLabel layoutShaderStatusLabel(const std::string& status, float centreX, float centreY, float boxWidth,
                                          float textHeight, const TextMeasure& measure);

class RKbox_shader : public RKbox {
public:
    RKbox_shader() = default;
    ~RKbox_shader() override;

    // Virtual operations in RKbox slot order.
    // Stores the centre, then lays the input ports out on the left edge.
    void setPosition(float px, float py) override;
    // Re-reads the file, carrying values and links over to the new parameters
    // and ports by name, and loads the program again. Called by the canvas
    // after it stored the file's new time; fileTime is left alone.
    void reload() override;
    // Builds the box from its .frag file: parameters, ports, program, fileTime.
    void setup(std::string directory, std::string name) override;
    // RKbox::update, render when renderThisFrame is set, then frameCounter + 1.
    void update() override;
    // Chrome, the framebuffer as preview, outlet, inlets and the status.
    void draw() override;
    // The framebuffer's note, else the feedback copy's. (What the file or the
    // program lacks is written across the preview by draw.)
    NodeStatus nodeStatus() const override { return memoryStatusWith({&previousFrameMemory}); }
    // Draws the shader into the output framebuffer; nothing while the box is
    // off or has no program (the framebuffer keeps its picture).
    void render() override;
    // Releases parameters, ports, framebuffers, program and mapping resources.
    void clear() override;
    // The "advancedMapping" element, only with advanced mapping set up.
    void saveCustomXml(ofXml& element) override;
    void loadCustomXml(const ofXml& element) override;
    // Copies the mapping of another shader box with advanced mapping.
    void copyCustomStateFrom(const RKbox& other) override;

    // Sets the box's own uniforms on the bound program: floats by value,
    // toggles as 1.0 or 0.0, connected ports as textures on unit index + 1.
    void bindParametersAndInputs();

    ShaderStatus getStatus() const { return status_; }
    // One line for the box ("" when all is well).
    std::string getStatusText() const;
    // The platform's full error text of the last failed load ("" after a success).
    const std::string& getStatusDetail() const { return statusDetail_; }
    // For the code editor: the status and the first line of the compiler's
    // text when the file does not compile; "" otherwise.
    std::string compileErrorLine() const;

    // ---- Mapping ----
    // The file stem of `directory` is exactly "mapping_advanced".
    bool hasAdvancedMapping() const;
    // Once per box: lays the default surface on all four layers and marks
    // their masks dirty. Nothing without advanced mapping.
    void ensureMappingLayers();
    // The mapping model (after ensureMappingLayers); null without advanced mapping.
    MappingState* mappingState();
    // Index of the input port "textura" + (k + 1) for layer k in 0..3; -1 otherwise.
    int32_t layerInputIndex(int32_t k) const;
    // k < 0 marks every layer; 0..3 that layer; other values nothing.
    void markLayerDirty(int32_t k);
    // Releases the mask framebuffers and the guide photo; marks every mask dirty.
    void releaseMappingResources();
    // The guide photo when its decode has finished, else null (main thread:
    // takes a finished decode over).
    ofImage* guideImage();
    // A guide photo is shown or on its way.
    bool hasGuideImage() const { return guidePhoto.isAllocated() || guidePhoto.isLoading(); }
    // Starts loading the guide photo (relative paths against the data folder)
    // off the main thread, within the GPU-memory budget; on success stores the
    // path and shows the guide once decoded. False without advanced mapping,
    // for an empty path, a file that is not a readable picture or a photo too
    // large for the budget (the previous photo is gone either way).
    bool loadGuideImage(const std::string& path);
    // Mapping history (mapping/MappingHistory.cpp). Records the step from
    // `before` to the current mapping unless they are equal: the redo tail
    // goes, the entry at the cursor takes `before`, `after` is appended; at
    // most kMappingHistoryLimit entries, the oldest dropped first.
    void recordMappingEdit(const MappingSnapshot& before);
    // Step the cursor and restore that entry; false when there is nothing to step.
    bool undoMappingEdit();
    bool redoMappingEdit();

    // ---- Fields ----
    // The box's frame number ("boxframeNum"); counts every update, 0 after a reload.
    int32_t frameCounter = 0;
    ofShader program;
    // Text of the .frag read by the last parse.
    ofBuffer sourceText;
    MappingState mapping;
    bool mappingInitialized = false;
    // Not saved and not copied with the box's state.
    std::vector<MappingSnapshot> mappingHistory;
    // The entry matching the current mapping.
    size_t mappingHistoryCursor = 0;
    // Single-channel mask of each mapping layer, at the output size.
    std::array<ofFbo, kMappingLayerCount> layerMaskFbos;
    std::array<bool, kMappingLayerCount> layerMaskDirty{true, true, true, true};
    // Per layer, the fill of each mask shape, by the shape's index (see
    // rasterizeLayerMask).
    std::array<std::vector<MaskShapeFill>, kMappingLayerCount> layerMaskFills;
    GuidePhoto guidePhoto;
    // The box's previous picture, sampled as "feedback". A shader must not read
    // the framebuffer it draws into (GL leaves the result undefined: drivers
    // give the old texel, the new one or a mix), so programs that declare
    // "feedback" read this copy. Allocated only for such programs, within the
    // GPU-memory budget (previousFrameMemory); without room the program runs
    // with no feedback picture.
    ofFbo previousFrame;
    GpuMemoryClaim previousFrameMemory;

private:
    // Copies the current picture into previousFrame; false when the copy does
    // not fit in the budget.
    bool keepPreviousFrame();
    // Loads the program from the vertex stage and `directory`. On failure keeps
    // the program it had and records the status.
    void loadProgram();
    // Status from the text just read and whether its file is there (before the
    // program is loaded).
    void setReadStatus(bool fileExists);

    ShaderStatus status_ = ShaderStatus::ok;
    std::string statusDetail_;
};

// Rebuilds a shader box's parameters and ports from its .frag file: unlinks and
// drops every port, clears the parameter list and names it `boxName`, reads the
// file into sourceText (missing or unreadable reads as empty; unreadable is
// logged) and applies the grammar. A port name that cannot be an XML element
// name is kept for the session but logged, since its link cannot be stored in
// a composition. `info`, when given, says whether the file is there and when
// it was last written, from the same read.
struct ofFileReadInfo;
void parseFragmentUniforms(BoxParameterList& parameters, RKbox_shader& box, const std::string& path,
                           const std::string& boxName, ofFileReadInfo* info = nullptr);

// The shared vertex stage of every box shader, preview and transition.
inline constexpr const char* kDefaultVertexShader = "shaders/default.vert";

// Last write time of a file as the hot-reload check compares it (nanoseconds
// since the Unix epoch, as ofFileModifiedNs; relative paths against the data
// folder); 0 when nothing is there.
int64_t shaderFileTime(const std::string& path);

// The canvas's per-frame hot-reload test for one box. Nothing while a file
// dialog is open, for a box that is not a shader box, or when its file is
// missing. When the file's write time differs from the box's fileTime: stores
// it, calls reload, prints "RElOAD SHADER", calls `afterReload` (where the
// canvas rebuilds its inspector when the box is selected) and prints a line of
// dashes; returns true. Main thread.
bool reloadShaderIfFileChanged(RKbox& box, const std::function<void()>& afterReload = {});

// Copies `picture` into `copy`, (re)allocated at its size: the previous
// picture a box samples as "feedback" while it draws the next one. The copy's
// share of the GPU-memory budget is held in `memory`; when it does not fit,
// `copy` is released and the result is false (logged once, naming `owner`,
// e.g. "box A").
bool keepPictureCopy(const ofFbo& picture, ofFbo& copy, GpuMemoryClaim& memory, const std::string& owner);

#pragma once
// Box kind 5: a nested graph. It owns an ordered list of inner boxes (nested
// presets included); the active inner box supplies the preset's picture. It is
// what a group of boxes becomes, and what a preset file is read into.
//
// Ownership: the preset owns its children. Its destructor does not delete them:
// whoever owns the preset calls clear() first, which clears and deletes them,
// depth first. Null slots in `children` are skipped by every walk.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graph/RKbox.h"

// One input of an inner box offered as an inlet of the preset.
struct ExposedInput {
    // The inlet's input name; unique within the preset.
    std::string name;
    // nombre of the inner box whose input is fed.
    std::string box;
    // Input name of that inner box's port.
    std::string sampler;
};

class RKbox_preset : public RKbox {
public:
    RKbox_preset() = default;

    // Base setup and kind 5; nothing shown yet. Reading the preset file the
    // directory names is not part of this build: a preset made from a file
    // starts empty, and says so in the log.
    void setup(std::string directory, std::string name) override;
    // Base update (automation), then render.
    void update() override;
    // Bypass pass-through; nothing while off. Otherwise updates the children
    // from last to first (only the active child is flagged as the active render,
    // and only while the preset is) and draws the active child into the output.
    // An empty preset, or one whose active index names no child, switches itself off.
    void render() override;
    // Chrome, the output as preview, outlet and inlets.
    void draw() override;
    // Clears and deletes the children (last first), empties the exposure tables
    // and the exposed inputs, and unlinks and drops the inlets. The preset keeps
    // its framebuffer and parameters, so it can be filled again (cue drafts are).
    void clear() override;

    // Draws the active child's picture into the output, stretched, on transparent
    // black with blending off. Nothing when the active index names no child.
    void drawActiveRender();

    // The first child named exactly so, or null.
    RKbox* findInnerBox(const std::string& name) const;
    // Both exposure tables get exactly n rows, each reset to as many cleared
    // entries as child r has parameters (0 past the list or for a null slot).
    void resizeExposedParams(int32_t n);
    // Inserts, at `row` (limited to the table's end), a row of cleared entries as
    // long as child `row`'s parameter list; the other rows keep their exposures.
    void insertExposedParamRow(int32_t row);
    // Sets or clears one bit; ignored when the row or the bit is outside the table.
    void setExposedParam(int32_t row, int32_t bit, bool on);

    // ---- Exposed inputs used by grouping and the edit history ----
    // (Bodies in PresetExposureStandIns.cpp until the preset box's own work
    // on exposed inputs lands; names are compared exactly.)
    // Exposes input `inputName` of child `boxName` as an inlet named after it
    // (made unique); an input already exposed keeps its entry. False, nothing
    // changed, when the child or its input is missing or the input is linked.
    // The exposed name goes to `outName` when given.
    bool exposeInput(const std::string& boxName, const std::string& inputName, std::string* outName = nullptr);
    // The base ("input" when empty) if free, else base + "_2", "_3", ...
    std::string uniqueExposedInputName(const std::string& base) const;
    // Points the exposed input `exposedName` at another child input; false when
    // the entry, the child or its input does not exist.
    bool retargetExposedInput(const std::string& exposedName, const std::string& boxName,
                              const std::string& inputName);
    // Every exposed input naming the old child name takes the new one.
    void renameBoxInExposedInputs(const std::string& oldName, const std::string& newName);
    // Drops the exposed inputs naming that child; the inlets are rebuilt and
    // laid out when any went. Whether any went.
    bool removeExposedInputsOfBox(const std::string& boxName);
    // Inlets rebuilt from the exposed inputs, in order, each keeping the link
    // of the old inlet of the same name (never the preset's own output).
    void rebuildExposedInputHandlers();
    // Inlets spread over the middle half of the left edge, first at the top.
    void layoutInputHandles();
    // Hands each inlet's link on to the child input it exposes (unlinks that
    // input when the inlet is not linked); never feeds a child its own output.
    void forwardExposedInputs();

    // ---- Fields ----
    // The nested graph, owned.
    std::vector<RKbox*> children;
    // Index of the child whose picture is the preset's output.
    int32_t activerender = 0;
    // One row per child, one bit per parameter of that child: shown as a control of the preset.
    std::vector<std::vector<bool>> exposedParams;
    // One row per child: for a bit beyond the child's own parameters, the
    // (inner box, parameter) it stands for inside that nested preset; (-1, -1) otherwise.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> exposedParamOriginalIndices;
    // The preset's inlets, in inlet order.
    std::vector<ExposedInput> exposedInputs;
    // Zoom and pan of the canvas's group view of this preset.
    float viewZoom = 1.0f;
    float viewPanX = 0.0f;
    float viewPanY = 0.0f;
    // Child shown when no cross-fade runs; -1 before anything was shown.
    int32_t shownIndex = -1;
    // "To" side of a running cross-fade; -1 when none runs.
    int32_t targetIndex = -1;
    bool crossfadeRunning = false;
};

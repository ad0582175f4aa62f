#pragma once
// Box kind 5: a nested graph. It owns an ordered list of inner boxes (nested
// presets included); the active inner box supplies the preset's picture, and
// a change of the active box crossfades inside the preset through a
// transition renderer of its own. It is what a group of boxes becomes, and
// what a preset file is read into (PresetXml.h has the file format).
//
// Ownership: the preset owns its children. Its destructor does not delete them:
// whoever owns the preset calls clear() first, which clears and deletes them,
// depth first. Null slots in `children` are skipped by every walk.
//
// Invariants kept by every operation here and by whoever edits `children`
// (grouping, the edit history, adding and pasting boxes): `exposedParams` and
// `exposedParamOriginalIndices` have one row per child, in child order; the
// inlets are exactly the exposed inputs, in order, inlet i carrying the
// exposed name of exposedInputs[i] as its input name.
//
// For whoever moves boxes in or out of `children`:
//   - a box added at index i:    insertExposedParamRow(i) (keeps the other rows);
//   - a box taken out at index i: eraseExposedParamRow(i) and
//                                 removeExposedInputsOfBox(its nombre);
//   - an inner box renamed:      renameBoxInExposedInputs(old, new), or the
//                                 next update drops its exposed inputs;
//   - a box put back:            insertExposedParamRow(i), then
//                                 rebuildExposedInputHandlers() and
//                                 forwardExposedInputs().
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graph/RKbox.h"
#include "graph/TransitionRenderer.h"

// One input of an inner box offered as an inlet of the preset.
struct ExposedInput {
    // The inlet's input name; unique within the preset.
    std::string name;
    // nombre of the inner box whose input is fed.
    std::string box;
    // Input name of that inner box's port.
    std::string sampler;

    bool operator==(const ExposedInput&) const = default;
};

class RKbox_preset : public RKbox {
public:
    RKbox_preset() = default;

    // Base setup, kind 5, nothing shown yet, everything cleared; then reads the
    // preset file the directory names (readPresetXml). A missing or unreadable
    // file gives an empty preset. A file that is already being read further up
    // (a preset that includes itself, directly or through others), or one
    // nested deeper than kMaxPresetNesting levels, is not read: the preset stays
    // empty and a warning (module "RKbox_preset") says why; fileLeftUnread
    // is then set.
    void setup(std::string directory, std::string name) override;
    // Base update (automation); drops exposed inputs whose inner input is gone,
    // lays the inlets out and hands their links to the inner inputs; then render.
    void update() override;
    // Bypass pass-through; nothing while off. Otherwise schedules the children
    // (the active one, and the shown one during a crossfade, with what feeds
    // them every frame while the preset itself is needed; the others every
    // fourth frame), updates them from last to first (only the active child is
    // flagged as the active render, and only while the preset is) and draws the
    // active child, or the running crossfade, into the output. An empty preset,
    // or one whose active index names no child, switches itself off.
    void render() override;
    // Chrome, the output as preview, outlet and inlets.
    void draw() override;
    // Clears and deletes the children (last first), empties the exposure tables
    // and the exposed inputs, unlinks and drops the inlets, and forgets what was
    // shown. The preset keeps its framebuffer and parameters, so it can be
    // filled again (cue drafts are).
    void clear() override;

    // Draws the active child's picture, or the crossfade from the shown child
    // to the active one, into the output (on transparent black, blending off).
    // A new active index starts a crossfade from the child still shown; going
    // back to the child shown during a crossfade ends it; the first picture
    // after setup or clear shows the active child at once.
    // Nothing when the active index names no child.
    void drawActiveRender();
    // Weight of the active child in the running crossfade, the eased progress
    // (3 - 2p) p^2; 1 when no crossfade runs.
    float crossfadeWeight() const;

    // Writes this preset's file and, depth first, those of the presets nested
    // in it. Before writing, every preset of this subtree whose directory is
    // empty, leads outside the data folder or is already used by a preset met
    // earlier (this one first, then depth first), or whose file was left
    // unread, gets a fresh group file, with a warning (module "RKbox_preset"),
    // so no nested graph overwrites another or a file it could not read.
    // Nothing is written when a file could not be read back whole
    // (writeCompositionTexts); files are written atomically. False when any
    // file was not written.
    bool savePreset();

    // The first child named exactly so, or null.
    RKbox* findInnerBox(const std::string& name) const;

    // ---- Exposed parameters ----
    // Both tables get exactly n rows, each reset to as many cleared entries as
    // child r has parameters (0 past the list or for a null slot): every
    // exposure is lost. Readers use it right after reading the children.
    void resizeExposedParams(int32_t n);
    // Inserts, at `row` (limited to the table's end), a row of cleared entries as
    // long as child `row`'s parameter list; the other rows keep their exposures.
    void insertExposedParamRow(int32_t row);
    // Removes row `row` of both tables; nothing outside the table.
    void eraseExposedParamRow(int32_t row);
    // Sets or clears one bit; ignored when the row or the bit is outside the table.
    void setExposedParam(int32_t row, int32_t bit, bool on);
    // Whether that bit is set [false outside the table].
    bool isParamExposed(int32_t row, int32_t bit) const;

    // ---- Exposed inputs ----
    // Exposes input `inputName` of the inner box named `boxName` as a new
    // inlet (named after the input, made unique); when that input is already
    // exposed, answers its existing name. False, and nothing changes, when there
    // is no such box or input, or the inner input is linked. The exposed name
    // goes to `outName` when given.
    bool exposeInput(const std::string& boxName, const std::string& inputName, std::string* outName = nullptr);
    // Removes the exposed input naming that box and input, unlinks the inner
    // input and rebuilds the inlets. False when there is no such entry.
    bool unexposeInput(const std::string& boxName, const std::string& inputName);
    // Whether an exposed input names that box and input.
    bool isInputExposed(const std::string& boxName, const std::string& inputName) const;
    bool hasExposedInput(const std::string& boxName, const std::string& inputName) const {
        return isInputExposed(boxName, inputName);
    }
    // "box.sampler" of the exposed input of that name; "" when none.
    std::string exposedInputTarget(const std::string& exposedName) const;
    // `base` ("input" when empty) when no exposed input bears it, else
    // base + "_" + n for the smallest free n from 2.
    std::string uniqueExposedInputName(const std::string& base) const;
    // Drops every exposed input whose inner box (by name) is missing or has no
    // input of that name; when any was dropped, rebuilds the inlets.
    void pruneExposedInputs();
    // Rebuilds the inlets from the exposed inputs, keeping the link of an old
    // inlet of the same name (never a link to the preset's own framebuffer).
    void rebuildExposedInputHandlers();
    // Removes every exposed input naming that box (rebuilding and laying out
    // the inlets when any was removed); whether any was.
    bool removeExposedInputsOfBox(const std::string& boxName);
    // Exposed inputs naming the old box name take the new one.
    void renameBoxInExposedInputs(const std::string& oldName, const std::string& newName);
    // Points the exposed input called `exposedName` at another inner box and
    // input; false when there is no such entry, box or input.
    bool retargetExposedInput(const std::string& exposedName, const std::string& boxName,
                              const std::string& inputName);
    // Replaces the list, then prunes, rebuilds and lays out the inlets.
    void setExposedInputs(const std::vector<ExposedInput>& inputs);
    // Hands each inlet's link to the inner input it exposes (an unlinked inlet
    // unlinks the inner input); an inner box is never fed its own picture.
    void forwardExposedInputs();
    // Places the inlets on the left edge, spread over its middle half.
    void layoutInputHandles();

    // ---- Fields ----
    // The nested graph, owned.
    std::vector<RKbox*> children;
    // Index of the child whose picture is the preset's output; -1 for an empty preset read from a file.
    int32_t activerender = 0;
    // One row per child, one bit per parameter of that child: shown as a control
    // of the preset. A row may be longer than its child's parameter list: the
    // bits beyond it stand for parameters that a nested preset exposes.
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
    // The crossfade between children; its own defaults (mix, 833 ms), untouched by the settings.
    TransitionRenderer transitionRenderer;
    bool crossfadeRunning = false;
    // Child shown when no crossfade runs, and the "from" side of a running
    // one; -1 before anything was shown.
    int32_t shownIndex = -1;
    // "To" side of a running crossfade; -1 when none runs.
    int32_t targetIndex = -1;
    // The file named by the directory exists but setup did not read it (it was
    // malformed, included itself or nested too deep). Such a preset is saved
    // to a fresh group file, so the file it could not read is never replaced
    // by its empty graph.
    bool fileLeftUnread = false;
};

// How deep preset files may nest: a preset read at this depth below a root
// preset is left empty.
inline constexpr int32_t kMaxPresetNesting = 16;

// One parameter a preset shows as its own control: parameter `paramIndex` of
// `box`, an inner box at any depth, marked in the exposure table of `owner`
// (row `row`).
struct ExposedParamRef {
    RKbox_preset* owner = nullptr;
    int32_t row = -1;
    RKbox* box = nullptr;
    int32_t paramIndex = -1;
    BoxParameter* param = nullptr;
};
// The parameters a preset shows as its own controls, for the inspector: for
// each row in order, each set bit that names a parameter the inner box really
// has (bits beyond its own parameters give nothing), then, for an inner box
// that is itself a preset, what that preset shows, recursively. Prints one line
// per parameter found, beginning "  collectExposedParams: found exposed param bi=".
std::vector<ExposedParamRef> collectExposedParams(RKbox_preset& preset);

// The preset box: reading and writing its file, its frame step with the
// inner render schedule and crossfade, and its exposed inputs and parameters.
//
// Index:
//   setup, savePreset         the preset file
//   update, render            the frame step
//   drawActiveRender          the picture and the crossfade
//   exposed parameters        the bit tables and collectExposedParams
//   exposed inputs            inlets that feed inner inputs
#include "composition/RKbox_preset.h"

#include <algorithm>

#include "composition/CompositionFiles.h"
#include "composition/PresetXml.h"
#include "graph/RKboxgroup.h"
#include "graph/RenderSchedule.h"
#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/time.h"

namespace {

constexpr const char* kModule = "RKbox_preset";

// The data folder paths of the preset files being read right now, outermost
// first. A preset setup nested inside another pushes its file here for the
// time of its reading, so a file that leads back to one of them is noticed.
std::vector<std::string>& filesBeingRead() {
    // A function-local static gives all presets one shared list, so nested setups see what the
    // outer ones are reading. There is no lock, because presets are set up on the main thread
    // only.
    static std::vector<std::string> files;
    return files;
}

// A null slot counts as out of range, so callers may dereference the child after a true answer.
// The sign is tested before the cast, so -1 never becomes a huge unsigned index.
bool inRange(int32_t index, const std::vector<RKbox*>& list) {
    return index >= 0 && index < int32_t(list.size()) && list[size_t(index)] != nullptr;
}

// The first inlet of that name wins; a second one with the same name cannot be reached through
// this lookup. -1 means no match.
int32_t findInlet(const RKbox& box, const std::string& inputName) {
    for (int32_t i = 0; i < box.getInletCount(); ++i) {
        if (box.inlets[size_t(i)].inputName == inputName) return i;
    }
    return -1;
}

}  // namespace

// ---- The preset file ----

void RKbox_preset::setup(std::string dir, std::string name) {
    // Both arguments are moved away here, so the rest of the method must read the members
    // `directory` and `nombre` instead.
    RKbox::setup(std::move(dir), std::move(name));
    tipo = int32_t(BoxKind::preset);
    crossfadeRunning = false;
    shownIndex = targetIndex = -1;
    // Empties what an earlier setup left behind, so a repeated setup does not add to the old
    // graph. clear() leaves activerender alone, which is why it is reset separately.
    clear();
    // An empty preset until its file says otherwise.
    activerender = -1;
    fileLeftUnread = false;
    if (directory.empty()) return;

    const std::string file = presetFilePath(directory);
    // A missing file is a new, empty preset: nothing to say about it.
    if (!ofFile::doesFileExist(file)) return;
    std::vector<std::string>& reading = filesBeingRead();
    // The comparison uses the data folder path, the same form that is pushed below, rather than
    // the directory text as given.
    if (std::find(reading.begin(), reading.end(), file) != reading.end()) {
        ofLogWarning(kModule) << "preset '" << nombre << "' includes its own file '" << directory
                              << "' again; the nested copy is left empty";
        fileLeftUnread = true;
        noteLoadDrop(LoadDrop::PresetFiles, 1);
        return;
    }
    // The list holds only the enclosing files, not this one. A root preset sees 0 and a preset 15
    // levels below it sees 15, so both are read; at 16 levels below, the test 16 >= 16 refuses the
    // file.
    if (int32_t(reading.size()) >= kMaxPresetNesting) {
        ofLogWarning(kModule) << "preset '" << nombre << "' ('" << directory << "') is nested more than "
                              << kMaxPresetNesting << " levels deep; it is left empty";
        fileLeftUnread = true;
        noteLoadDrop(LoadDrop::PresetFiles, 1);
        return;
    }
    ofXml document;
    // A failed load returns before the push, so there is nothing to pop on this path.
    if (!document.load(directory, compositionXmlLimits())) {
        fileLeftUnread = true;
        noteLoadDrop(LoadDrop::PresetFiles, 1);
        return;
    }
    // The push must precede the reading, because readPresetXml sets up nested presets, which come
    // back into this method and check the list. The pop afterwards lets sibling presets name this
    // same file without being taken for a loop.
    reading.push_back(file);
    readPresetXml(document, *this, RKboxgroup::createBoxOfKind);
    reading.pop_back();
}

bool RKbox_preset::savePreset() {
    // A preset with neither a directory nor children has nothing to store; it counts as saved and
    // gets no file.
    if (directory.empty() && children.empty()) return true;
    // The list starts empty, so only clashes inside this subtree are noticed, not files used by
    // presets elsewhere in the composition.
    std::vector<std::string> taken;
    // This may give presets new directories, so it has to run before the texts are built from
    // them.
    claimPresetFiles({this}, taken, kModule);
    std::vector<CompositionText> texts;
    writePresetTexts(*this, texts);
    const bool saved = writeCompositionTexts(texts);
    if (!saved) ofLogError(kModule) << "preset '" << nombre << "' could not be saved to '" << directory << "'";
    return saved;
}

// Exposed inputs refer to their inner box through this lookup. If two children share a name, only
// the earlier one can be fed.
RKbox* RKbox_preset::findInnerBox(const std::string& name) const {
    for (RKbox* child : children) {
        if (child && child->nombre == name) return child;
    }
    return nullptr;
}

// ---- The frame step ----

void RKbox_preset::update() {
    RKbox::update();
    // The order matters: pruning settles which inlets exist, the layout places them, and
    // forwarding must finish before render() so that the children draw from this frame's links.
    pruneExposedInputs();
    layoutInputHandles();
    forwardExposedInputs();
    render();
}

void RKbox_preset::render() {
    if (passThroughBypass()) return;
    if (!getOnoff()) return;

    // Stays empty when the preset itself is not needed this frame, so no child is requested on its
    // behalf.
    std::vector<int32_t> needed;
    if (renderThisFrame) {
        needed.push_back(activerender);
        // The outgoing child must keep rendering during a crossfade, or the fade would mix in a
        // stale picture.
        if (crossfadeRunning) needed.push_back(shownIndex);
    }
    scheduleBoxRenders(children, needed, ofGetFrameNum(), false);

    // The index is signed so that the countdown can end below 0; an unsigned one would wrap round
    // and never stop.
    for (int32_t i = int32_t(children.size()) - 1; i >= 0; --i) {
        RKbox* child = children[size_t(i)];
        if (!child) continue;
        // The flag passes down through nested presets: if this preset is not the active render,
        // none of its children is, not even the one at activerender.
        child->isActiveRender = isActiveRender && i == activerender;
        child->update();
    }

    // Tested after the loop, so the children still get their update in the frame where the preset
    // switches itself off. From the next call on, the getOnoff() test above returns before
    // reaching them.
    if (!inRange(activerender, children)) {
        setOnoff(false);
        return;
    }
    // When skipped, the output keeps its last picture and a running crossfade stands still, since
    // its progress advances only inside drawActiveRender().
    if (renderThisFrame) drawActiveRender();
}

// ---- The picture and the crossfade ----

void RKbox_preset::drawActiveRender() {
    // Repeats the test made in render() because this method is public and can be called on its
    // own.
    if (!inRange(activerender, children)) return;
    // Covers the first picture, when shownIndex is -1, and a shown child that has since left the
    // list: there is nothing to fade from, so the active child appears at once.
    if (!inRange(shownIndex, children)) {
        shownIndex = activerender;
        // With child 0 shown, choosing 2 starts a fade with target 2. Choosing 3 midway resets the
        // progress to 0 and sets the target to 3, still fading from 0. While the choice stays at
        // 3, the last part of the condition is false and the fade runs on undisturbed.
        crossfadeRunning = false;
    } else if (activerender != shownIndex && (!crossfadeRunning || activerender != targetIndex)) {
        // A new active child during a crossfade starts again from the child
        // still shown, not from the old target.
        transitionRenderer.setProgress(0.0f);
        targetIndex = activerender;
        crossfadeRunning = true;
    } else if (crossfadeRunning && activerender == shownIndex) {
        // Back to the child still shown: the fade would only draw that child
        // onto itself and then jump to the abandoned target; it ends here.
        crossfadeRunning = false;
        targetIndex = -1;
    }
    // The fade state above is already settled at this point; without an allocated output only the
    // drawing and the progress wait.
    if (!fbo.isAllocated()) return;

    RKbox* active = children[size_t(activerender)];
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    // Copies the child's pixels with their alpha as they are. With alpha blending, a white pixel
    // of alpha 0.5 over the cleared black would come out at half brightness.
    ofDisableBlendMode();
    bool faded = false;
    if (crossfadeRunning) {
        transitionRenderer.advanceFrame();
        // Not null here: the branches above either found shownIndex in range or replaced it with
        // the active index.
        RKbox* shown = children[size_t(shownIndex)];
        faded = transitionRenderer.drawTransition(&shown->fbo, &active->fbo, crossfadeWeight(), fbo.getWidth(),
                                                  fbo.getHeight());
    }
    // Reached with no crossfade, or when the transition could not be drawn; the active child is
    // then shown unmixed. If it has no framebuffer yet, the output stays transparent black.
    if (!faded) {
        ofSetColor(255);
        if (active->fbo.isAllocated()) active->fbo.draw(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
    }
    fbo.end();
    ofEnableAlphaBlending();
    ofPopStyle();

    // Checked after drawing, so the last frame of the fade is still drawn at full progress. While
    // a fade runs, targetIndex equals activerender, so the child that becomes the shown one is the
    // one just faded in.
    if (crossfadeRunning && transitionRenderer.getProgress() >= 1.0f) {
        shownIndex = targetIndex;
        crossfadeRunning = false;
    }
}

float RKbox_preset::crossfadeWeight() const {
    // At progress 0.25 the weight is 2.5 * 0.0625 = 0.15625, at 0.5 it is 0.5, and at 1 it is 1,
    // so the fade meets the plain picture without a jump.
    return crossfadeRunning ? TransitionRenderer::ease(transitionRenderer.getProgress()) : 1.0f;
}

void RKbox_preset::draw() {
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight * 0.5f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
    drawInlets();
    ofSetColor(255);
}

void RKbox_preset::clear() {
    crossfadeRunning = false;
    shownIndex = targetIndex = -1;
    // Each child is cleared before its deletion because the destructor of a nested preset does not
    // free that preset's own children.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*it) continue;
        (*it)->clear();
        delete *it;
    }
    // The pointers are dangling after the loop. The tables and inlets are emptied along with them,
    // which keeps the rule of one row per child and one inlet per exposed input.
    children.clear();
    exposedParams.clear();
    exposedParamOriginalIndices.clear();
    exposedInputs.clear();
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
}

// ---- Exposed parameters ----

void RKbox_preset::resizeExposedParams(int32_t n) {
    // A negative count is treated as 0 and empties both tables.
    const size_t rows = n > 0 ? size_t(n) : 0;
    exposedParams.assign(rows, {});
    exposedParamOriginalIndices.assign(rows, {});
    for (size_t r = 0; r < rows; ++r) {
        const RKbox* child = r < children.size() ? children[r] : nullptr;
        const size_t count = child ? size_t(child->parameters.size()) : 0;
        exposedParams[r].assign(count, false);
        exposedParamOriginalIndices[r].assign(count, {-1, -1});
    }
}

void RKbox_preset::insertExposedParamRow(int32_t row) {
    // A row past the end is appended: with 3 rows, asking for row 7 inserts at 3. A negative row
    // inserts at 0.
    const size_t at = std::min(row > 0 ? size_t(row) : 0, exposedParams.size());
    // The row's length comes from the child now at that index, so the box must be in `children`
    // before this is called; otherwise the row takes the length of whatever box stands there.
    const RKbox* child = row >= 0 && size_t(row) < children.size() ? children[size_t(row)] : nullptr;
    const size_t count = child ? size_t(child->parameters.size()) : 0;
    exposedParams.insert(exposedParams.begin() + std::ptrdiff_t(at), std::vector<bool>(count, false));
    // Limited by this table's own size, so the iterator stays valid even if the two tables differ
    // in length.
    const size_t atIndices = std::min(at, exposedParamOriginalIndices.size());
    exposedParamOriginalIndices.insert(exposedParamOriginalIndices.begin() + std::ptrdiff_t(atIndices),
                                       std::vector<std::pair<int32_t, int32_t>>(count, {-1, -1}));
}

void RKbox_preset::eraseExposedParamRow(int32_t row) {
    if (row < 0) return;
    if (size_t(row) < exposedParams.size()) exposedParams.erase(exposedParams.begin() + row);
    if (size_t(row) < exposedParamOriginalIndices.size()) {
        exposedParamOriginalIndices.erase(exposedParamOriginalIndices.begin() + row);
    }
}

void RKbox_preset::setExposedParam(int32_t row, int32_t bit, bool on) {
    if (row < 0 || size_t(row) >= exposedParams.size()) return;
    std::vector<bool>& bits = exposedParams[size_t(row)];
    // Rows are never grown here: a bit for a parameter the row was not sized for is dropped.
    if (bit < 0 || size_t(bit) >= bits.size()) return;
    bits[size_t(bit)] = on;
}

bool RKbox_preset::isParamExposed(int32_t row, int32_t bit) const {
    if (row < 0 || size_t(row) >= exposedParams.size()) return false;
    const std::vector<bool>& bits = exposedParams[size_t(row)];
    return bit >= 0 && size_t(bit) < bits.size() && bits[size_t(bit)];
}

namespace {

void collectInto(RKbox_preset& preset, std::vector<ExposedParamRef>& out, int32_t depth) {
    // The tree is finite; the bound only guards against a preset that was
    // wrongly made its own descendant.
    if (depth > kMaxPresetNesting) return;
    for (size_t r = 0; r < preset.children.size(); ++r) {
        RKbox* box = preset.children[r];
        if (!box) continue;
        if (r < preset.exposedParams.size()) {
            const std::vector<bool>& bits = preset.exposedParams[r];
            // With 5 bits and 3 own parameters only bits 0 to 2 are looked at. Bits 3 and 4 stand
            // for parameters inside a nested preset, which the recursion below lists under that
            // preset as their owner.
            const size_t own = std::min(bits.size(), size_t(box->parameters.size()));
            for (size_t k = 0; k < own; ++k) {
                if (!bits[k]) continue;
                BoxParameter& param = box->parameters.getParameter(int32_t(k));
                ofConsole("  collectExposedParams: found exposed param bi=" + ofToString(r) + " pi=" + ofToString(k) +
                          " box=" + box->nombre + " param=" + param.name);
                // The entry holds raw pointers into the live graph, so the list must not be kept
                // past a clear() or the removal of a box.
                out.push_back({&preset, int32_t(r), box, int32_t(k), &param});
            }
        }
        // The nested preset's own table decides what it adds; this preset's bits for it are not
        // consulted. Its entries follow the nested box's own parameters and precede those of the
        // next child.
        if (auto* nested = dynamic_cast<RKbox_preset*>(box)) collectInto(*nested, out, depth + 1);
    }
}

}  // namespace

std::vector<ExposedParamRef> collectExposedParams(RKbox_preset& preset) {
    std::vector<ExposedParamRef> out;
    collectInto(preset, out, 0);
    return out;
}

// ---- Exposed inputs ----

bool RKbox_preset::exposeInput(const std::string& boxName, const std::string& inputName, std::string* outName) {
    // This must come before the connection test below: once forwarding has linked an exposed inner
    // input, that test would refuse it instead of returning its name.
    for (const ExposedInput& input : exposedInputs) {
        if (input.box == boxName && input.sampler == inputName) {
            if (outName) *outName = input.name;
            return true;
        }
    }
    RKbox* box = findInnerBox(boxName);
    const int32_t inlet = box ? findInlet(*box, inputName) : -1;
    // A linked inner input is refused because forwardExposedInputs() would replace or clear that
    // link on the next update.
    if (inlet < 0 || box->isInletConnected(inlet)) return false;
    const std::string name = uniqueExposedInputName(inputName);
    exposedInputs.push_back({name, boxName, inputName});
    rebuildExposedInputHandlers();
    layoutInputHandles();
    if (outName) *outName = name;
    return true;
}

bool RKbox_preset::unexposeInput(const std::string& boxName, const std::string& inputName) {
    const auto it = std::find_if(exposedInputs.begin(), exposedInputs.end(), [&](const ExposedInput& input) {
        return input.box == boxName && input.sampler == inputName;
    });
    if (it == exposedInputs.end()) return false;
    // The link has to go while the entry still exists in name: once it is erased, forwarding no
    // longer touches this input and it would keep drawing from the old source.
    if (RKbox* box = findInnerBox(boxName)) box->clearInletLink(findInlet(*box, inputName));
    exposedInputs.erase(it);
    rebuildExposedInputHandlers();
    layoutInputHandles();
    return true;
}

bool RKbox_preset::isInputExposed(const std::string& boxName, const std::string& inputName) const {
    return std::any_of(exposedInputs.begin(), exposedInputs.end(), [&](const ExposedInput& input) {
        return input.box == boxName && input.sampler == inputName;
    });
}

std::string RKbox_preset::exposedInputTarget(const std::string& exposedName) const {
    for (const ExposedInput& input : exposedInputs) {
        if (input.name == exposedName) return input.box + "." + input.sampler;
    }
    return "";
}

std::string RKbox_preset::uniqueExposedInputName(const std::string& base) const {
    const std::string stem = base.empty() ? "input" : base;
    const auto taken = [&](const std::string& name) {
        return std::any_of(exposedInputs.begin(), exposedInputs.end(),
                           [&](const ExposedInput& input) { return input.name == name; });
    };
    if (!taken(stem)) return stem;
    // The list is finite, so the loop ends. With "tex" and "tex_2" taken, the result is "tex_3".
    for (size_t n = 2;; ++n) {
        std::string candidate = stem + "_" + ofToString(n);
        if (!taken(candidate)) return candidate;
    }
}

void RKbox_preset::pruneExposedInputs() {
    const auto gone = [&](const ExposedInput& input) {
        const RKbox* box = findInnerBox(input.box);
        return box == nullptr || findInlet(*box, input.sampler) < 0;
    };
    const auto first = std::remove_if(exposedInputs.begin(), exposedInputs.end(), gone);
    // This runs on every update, so the inlets are rebuilt only when an entry was really dropped.
    // The layout is left to the caller.
    if (first == exposedInputs.end()) return;
    exposedInputs.erase(first, exposedInputs.end());
    rebuildExposedInputHandlers();
}

void RKbox_preset::rebuildExposedInputHandlers() {
    // A copy taken before the ports are unlinked, since the links are restored from it below.
    const std::vector<RKFbohandler> old = inlets;
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
    for (const ExposedInput& input : exposedInputs) {
        addInputPort(input.name);
        RKFbohandler& port = inlets.back();
        for (const RKFbohandler& before : old) {
            // Old ports are matched by exposed name, not by position, so links survive when
            // entries before them are added or removed.
            if (before.inputName != input.name || !before.connected) continue;
            if (before.sourceFbo != nullptr && before.sourceFbo != outputFbo) {
                port.sourceFbo = before.sourceFbo;
                port.sourceName = before.sourceName;
                port.connected = true;
            }
            break;
        }
    }
    setInputPortsGeometry(x, y, outletSize, outletSize);
}

bool RKbox_preset::removeExposedInputsOfBox(const std::string& boxName) {
    // Works on the stored names alone, so it also serves when the box has already been taken out
    // of `children`.
    const auto first = std::remove_if(exposedInputs.begin(), exposedInputs.end(),
                                      [&](const ExposedInput& input) { return input.box == boxName; });
    if (first == exposedInputs.end()) return false;
    exposedInputs.erase(first, exposedInputs.end());
    rebuildExposedInputHandlers();
    layoutInputHandles();
    return true;
}

void RKbox_preset::renameBoxInExposedInputs(const std::string& oldName, const std::string& newName) {
    for (ExposedInput& input : exposedInputs) {
        // The exposed names do not change, so the inlets and their outside links stay valid and
        // need no rebuild.
        if (input.box == oldName) input.box = newName;
    }
}

bool RKbox_preset::retargetExposedInput(const std::string& exposedName, const std::string& boxName,
                                        const std::string& inputName) {
    const RKbox* box = findInnerBox(boxName);
    if (box == nullptr || findInlet(*box, inputName) < 0) return false;
    for (ExposedInput& input : exposedInputs) {
        if (input.name != exposedName) continue;
        // The entry keeps its name and place, so the inlet and its link stay; the next forwarding
        // hands that link to the new inner input.
        input.box = boxName;
        input.sampler = inputName;
        return true;
    }
    return false;
}

void RKbox_preset::setExposedInputs(const std::vector<ExposedInput>& inputs) {
    exposedInputs = inputs;
    pruneExposedInputs();
    // Needed even after the pruning, which rebuilds only when it drops something; a list with no
    // stale entry would otherwise leave the old inlets in place.
    rebuildExposedInputHandlers();
    layoutInputHandles();
}

void RKbox_preset::forwardExposedInputs() {
    for (const ExposedInput& input : exposedInputs) {
        RKbox* box = findInnerBox(input.box);
        const int32_t target = box ? findInlet(*box, input.sampler) : -1;
        const int32_t inlet = findInlet(*this, input.name);
        // An entry with a missing end is passed over here; pruneExposedInputs() is what removes
        // it.
        if (target < 0 || inlet < 0) continue;
        const RKFbohandler& port = inlets[size_t(inlet)];
        if (port.connected && port.sourceFbo != nullptr) {
            // setFboPointer refuses the inner box's own framebuffer.
            box->setFboPointer(port.sourceFbo, port.sourceName, target);
        } else {
            // The preset's inlet has the last word: any link set directly on an exposed inner
            // input is undone here while the inlet is unlinked.
            box->clearInletLink(target);
        }
    }
}

void RKbox_preset::layoutInputHandles() { layoutInputPorts(); }

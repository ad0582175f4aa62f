/*
 * Turns a preset and its inner boxes into XML and back. One builder serves both a document kept in
 * memory and texts that are flushed piece by piece, one per preset. Nested presets either get
 * their own text or are embedded in their box element, level by level. Reading makes the boxes
 * first and links them in a second pass, since a link may name a box that comes later. Before
 * presets are written to files, claimPresetFiles settles which path belongs to which preset, and
 * the texts take their path from there.
 */
#include "composition/PresetXml.h"

#include <algorithm>
#include <set>
#include <utility>

#include "composition/CompositionFiles.h"
#include "composition/RKbox_preset.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

constexpr const char* kModule = "RKbox_preset";

template <class T>
void appendValue(ofXml& parent, const char* name, const T& value) {
    parent.appendChild(name).set(value);
}

// Parameter indices at or past this count do not belong to the inner box itself. A row without a
// box counts 0, so all its indices are treated that way.
int32_t ownParamCount(const std::vector<RKbox*>& children, size_t row) {
    const RKbox* child = row < children.size() ? children[row] : nullptr;
    return child ? child->parameters.size() : 0;
}

void writeExposedInputs(ofXml& document, const std::vector<ExposedInput>& inputs) {
    if (inputs.empty()) return;
    ofXml element = document.appendChild("exposedInputs");
    for (const ExposedInput& input : inputs) {
        ofXml entry = element.appendChild("input");
        appendValue(entry, "name", input.name);
        appendValue(entry, "box", input.box);
        appendValue(entry, "sampler", input.sampler);
    }
}

void readExposedParamEntries(const ofXml& element, RKbox_preset& preset) {
    auto& bits = preset.exposedParams;
    auto& pairs = preset.exposedParamOriginalIndices;
    for (const ofXml& entry : element.getChildren()) {
        // The entry's own number is the row of the inner box; its param child holds the parameter
        // index in that row.
        const int32_t row = entry.getIntValue();
        const ofXml param = entry.getChild("param");
        if (!param) continue;
        const int32_t k = param.getIntValue();
        if (row < 0 || size_t(row) >= bits.size() || k < 0) continue;
        // Rows grow to fit the index, so without this bound one large number in a document would
        // allocate a huge row.
        if (k >= kMaxExposedParamBit) {
            ofLogWarning(kModule) << "exposed parameter " << k << " of row " << row << " in '"
                                  << ofLogExcerpt(preset.directory) << "' ignored: more than " << kMaxExposedParamBit
                                  << " parameters";
            continue;
        }
        const size_t bit = size_t(k);
        // Index 5 in a row of two flags grows it to six, with 2 to 4 left false. The pairs grow
        // alongside, so both lists can be indexed by the same row and bit.
        if (bits[size_t(row)].size() <= bit) bits[size_t(row)].resize(bit + 1, false);
        if (pairs.size() <= size_t(row)) pairs.resize(size_t(row) + 1);
        if (pairs[size_t(row)].size() <= bit) pairs[size_t(row)].resize(bit + 1, {-1, -1});
        bits[size_t(row)][bit] = true;
        const auto origBox = childInt(entry, "origBox");
        const auto origParam = childInt(entry, "origParam");
        // Half a pair is of no use, so unless both numbers are present the slot keeps what it had,
        // {-1, -1} when newly made.
        if (origBox && origParam) pairs[size_t(row)][bit] = {*origBox, *origParam};
    }
}

void readExposedInputs(const ofXml& element, RKbox_preset& preset) {
    // Sets rather than a walk of the list per entry, so that a file with very
    // many entries still reads in n log n.
    std::set<std::string> names;
    // Targets are tracked as well as names, so that one inner input is not exposed twice under
    // different names. The first entry wins.
    std::set<std::pair<std::string, std::string>> targets;
    // Inputs the preset already has are entered first and win over those in the document.
    for (const ExposedInput& input : preset.exposedInputs) {
        names.insert(input.name);
        targets.insert({input.box, input.sampler});
    }
    for (const ofXml& input : element.getChildren("input")) {
        ExposedInput entry{childText(input, "name"), childText(input, "box"), childText(input, "sampler")};
        if (entry.name.empty() || entry.box.empty() || entry.sampler.empty()) continue;
        if (names.count(entry.name) != 0 || targets.count({entry.box, entry.sampler}) != 0) continue;
        names.insert(entry.name);
        targets.insert({entry.box, entry.sampler});
        preset.exposedInputs.push_back(std::move(entry));
    }
}

}  // namespace

namespace {

// Builds a preset's document into `document`, calling `flush` (when given)
// after the view, after each box and at the end, so that a file can print
// what stands so far and let it go.
void buildPresetXml(ofXml& document, RKbox_preset& preset, const std::function<void(ofXml&)>& flush,
                    const std::function<void(RKbox_preset&)>& afterNestedPreset) {
    appendValue(document, "activerender", preset.activerender);
    appendValue(document, "viewportZoom", preset.viewZoom);
    appendValue(document, "viewportPanX", preset.viewPanX);
    appendValue(document, "viewportPanY", preset.viewPanY);
    // After a flush the document may have been emptied, so later parts are appended to it and do
    // not look back at earlier ones.
    if (flush) flush(document);
    for (RKbox* box : preset.children) {
        // An empty slot writes no element; appendGroupContent depends on this when it pairs
        // elements with children.
        if (box == nullptr) continue;
        ofXml element = document.appendChild("box");
        // An exposed input takes its picture from the preset's inlet, so its
        // link is not part of the nested graph.
        writeBoxElement(element, *box, BoxXmlFlavour::Preset, [&](int32_t inlet) {
            return preset.isInputExposed(box->nombre, box->inlets[size_t(inlet)].inputName);
        });
        if (flush) flush(document);
        if (auto* nested = dynamic_cast<RKbox_preset*>(box); nested && afterNestedPreset) afterNestedPreset(*nested);
    }
    writeExposedInputs(document, preset.exposedInputs);
    if (!preset.exposedParams.empty()) {
        writeExposedParams(document, preset.exposedParams, [&](ofXml& entry, int32_t row, int32_t k) {
            // For an inner box with 4 parameters, index 3 is its own and gets no origin, while
            // index 4 gets origBox and origParam if a pair is stored for it.
            if (k < ownParamCount(preset.children, size_t(row))) return;
            if (size_t(row) >= preset.exposedParamOriginalIndices.size()) return;
            const auto& pairs = preset.exposedParamOriginalIndices[size_t(row)];
            if (size_t(k) >= pairs.size()) return;
            appendValue(entry, "origBox", pairs[size_t(k)].first);
            appendValue(entry, "origParam", pairs[size_t(k)].second);
        });
    }
    if (flush) flush(document);
}

}  // namespace

ofXml writePresetXml(RKbox_preset& preset, const std::function<void(RKbox_preset&)>& afterNestedPreset) {
    ofXml document;
    buildPresetXml(document, preset, {}, afterNestedPreset);
    return document;
}

// The nested call runs while the outer text is still being built, and a text is added once
// complete: if A holds B and B holds C, the order is C, B, A. Directories have to be settled
// beforehand.
void writePresetTexts(RKbox_preset& preset, std::vector<CompositionText>& out) {
    CompositionText text(preset.directory);
    ofXml document;
    buildPresetXml(
        document, preset, [&](ofXml& done) { text.append(done); },
        [&](RKbox_preset& nested) { writePresetTexts(nested, out); });
    out.push_back(std::move(text));
}

void appendGroupContent(ofXml& boxElement, RKbox_preset& preset) {
    ofXml content = boxElement.appendChild(kGroupContentElement);
    // No callback is passed, because the loop below embeds the nested presets itself.
    const ofXml document = writePresetXml(preset);
    for (const ofXml& child : document.getChildren()) content.appendChild(child);
    // The box elements stand in the order of the non-empty child slots.
    auto child = preset.children.begin();
    // Walks the elements under content rather than those of the temporary document, since the
    // nested content has to end up inside boxElement. With children A, empty, B the second element
    // is paired with B.
    for (ofXml element : content.getChildren("box")) {
        while (child != preset.children.end() && *child == nullptr) ++child;
        if (child == preset.children.end()) break;
        if (auto* nested = dynamic_cast<RKbox_preset*>(*child)) appendGroupContent(element, *nested);
        ++child;
    }
}

// False means the preset was left as it was, either because the element carries no content or
// because the nesting limit was reached.
bool readGroupContent(const ofXml& boxElement, RKbox_preset& preset, const BoxMaker& makeBox) {
    const ofXml content = boxElement.getChild(kGroupContentElement);
    if (!content) return false;
    // Each level reads the next one inside it; the document alone bounds how
    // deep it goes otherwise.
    static thread_local int32_t depth = 0;
    // The counter holds the number of calls now active on this thread, so with a limit of N, N
    // levels are read and the next is refused.
    if (depth >= kMaxGroupContentNesting) {
        ofLogWarning(kModule) << "group '" << ofLogExcerpt(preset.nombre) << "' is nested more than "
                              << kMaxGroupContentNesting
                              << " levels deep in the copied graph; it keeps what its file holds";
        return false;
    }
    // Lowers the counter on every way out, exceptions included; otherwise later reads on this
    // thread would start too deep.
    struct Level {
        Level() { ++depth; }
        ~Level() { --depth; }
    } level;
    // Placed after both checks so that a refused preset keeps its boxes, and before the read
    // because readPresetXml appends to the children.
    preset.clear();
    readPresetXml(content, preset, makeBox);
    return true;
}

// The preset has to arrive without children: new boxes are appended, and the link pass pairs
// elements[i] with children[i].
void readPresetXml(const ofXml& document, RKbox_preset& preset, const BoxMaker& makeBox) {
    ofConsole(std::string(66, '*'));

    // The element each inner box was made from, parallel to the children.
    std::vector<ofXml> elements;
    for (const ofXml& element : document.getChildren("box")) {
        const StoredBox stored = readStoredBox(element);
        const std::optional<BoxKind> kind = storedBoxKind(stored.directory);
        // An unknown directory and a maker that returns null end the same way: the box is skipped
        // and noted as a load drop. Neither list grows then, so they stay parallel.
        RKbox* box = kind ? makeBox(*kind) : nullptr;
        if (box == nullptr) {
            ofLogWarning(kModule) << "skipping box '" << ofLogExcerpt(stored.nombre) << "' with unsupported directory '"
                                  << ofLogExcerpt(stored.directory) << "'";
            noteLoadDrop(LoadDrop::Boxes, 1);
            continue;
        }
        // Setup comes before the stored values, so that what it initialises does not overwrite
        // them.
        box->setup(toForwardSlashes(stored.directory), stored.nombre);
        // Content embedded in the element replaces whatever setup gave the nested preset. Without
        // such content the preset stays as setup left it.
        if (auto* nested = dynamic_cast<RKbox_preset*>(box)) readGroupContent(element, *nested, makeBox);
        box->setPosition(float(stored.x), float(stored.y));
        // A missing onoff means on and a missing tooutput means false. A missing bypass or uid
        // leaves what the box already has.
        box->setOnoff(stored.onoff.value_or(true));
        if (stored.bypass) box->setBypass(*stored.bypass);
        if (!stored.uid.empty()) box->uid = stored.uid;
        box->setTooutput(stored.tooutput.value_or(false));
        readParameters(element, box->parameters, ParamMatch::Position);
        box->loadCustomXml(element);
        releaseReadElements(element);
        preset.children.push_back(box);
        // Kept for the link pass, which reads the stored inputs from it once all boxes exist.
        elements.push_back(element);
    }

    // The rows have to exist first, because readExposedParamEntries ignores entries whose row lies
    // outside the list.
    preset.resizeExposedParams(int32_t(preset.children.size()));
    readExposedParamEntries(document.getChild("exposedParams"), preset);
    readExposedInputs(document.getChild("exposedInputs"), preset);
    preset.pruneExposedInputs();
    // Follows the pruning so that the inlets match the list that is left.
    preset.rebuildExposedInputHandlers();

    // The names are indexed after the loop, when the list is complete, so the first box can be
    // linked to the last one.
    const StoredBoxNames names = indexStoredBoxNames(preset.children);
    for (size_t i = 0; i < preset.children.size(); ++i) {
        linkStoredInputs(elements[i], *preset.children[i], names, false);
    }

    const int32_t last = int32_t(preset.children.size()) - 1;
    const int32_t stored = childInt(document, "activerender").value_or(0);
    // With three boxes a stored 7 becomes 2 and a stored -4 becomes 0. No boxes gives -1, kept
    // apart because clamp needs a lower bound that is not above the upper one.
    preset.activerender = last < 0 ? -1 : std::clamp(stored, 0, last);

    if (const auto zoom = childFloat(document, "viewportZoom")) preset.viewZoom = *zoom;
    const auto panX = childFloat(document, "viewportPanX");
    const auto panY = childFloat(document, "viewportPanY");
    // The pan is taken as a pair; with one half missing the view keeps both old values.
    if (panX && panY) {
        preset.viewPanX = *panX;
        preset.viewPanY = *panY;
    }
}

// The list of taken paths is shared by all levels, so a nested preset cannot end up with the file
// of one outside its group. Where two presets name the same file, the one visited first keeps it:
// list order, each preset before its own children.
void claimPresetFiles(const std::vector<RKbox*>& boxes, std::vector<std::string>& taken, const std::string& module) {
    const auto isTaken = [&](const std::string& directory) {
        // Compared in the form presetFilePath gives, so paths the caller puts into taken need that
        // form too.
        return std::find(taken.begin(), taken.end(), presetFilePath(directory)) != taken.end();
    };
    for (RKbox* box : boxes) {
        auto* preset = dynamic_cast<RKbox_preset*>(box);
        if (preset == nullptr) continue;
        if (preset->directory.empty()) {
            preset->directory = makeGroupPresetPath(isTaken);
            ofLogWarning(module) << "preset '" << ofLogExcerpt(preset->nombre) << "' had no file; it will be saved as '"
                                 << preset->directory << "'";
        } else if (preset->fileLeftUnread) {
            // A fresh path keeps a later save from overwriting a file whose content was not
            // loaded.
            const std::string fresh = makeGroupPresetPath(isTaken);
            ofLogWarning(module) << "preset '" << ofLogExcerpt(preset->nombre) << "' could not read its file '"
                                 << ofLogExcerpt(preset->directory) << "'; it will be saved as '" << fresh
                                 << "' and that file is left as it was";
            preset->directory = fresh;
        } else {
            preset->directory = confinePresetDirectory(preset->directory, module, isTaken);
            // Tested after confining, since that step can change the path and its result may still
            // be in use.
            if (isTaken(preset->directory)) {
                const std::string fresh = makeGroupPresetPath(isTaken);
                ofLogWarning(module) << "preset '" << ofLogExcerpt(preset->nombre) << "' shares the file '"
                                     << ofLogExcerpt(preset->directory)
                                     << "' with another preset; it will be saved as '" << fresh << "'";
                preset->directory = fresh;
            }
        }
        // The path is settled by now. Left set, the flag would make the next call move the preset
        // to yet another file.
        preset->fileLeftUnread = false;
        // Recorded before going into the children, so that an inner preset naming the same file
        // has to move and not this one.
        taken.push_back(presetFilePath(preset->directory));
        claimPresetFiles(preset->children, taken, module);
    }
}

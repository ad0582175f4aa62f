/*
 * Turns boxes into XML elements and back, and tells from a stored path which kind of box it names.
 * Writing goes through writeBoxElement, where the flavour picks the coordinate form, the order of
 * children and what is left out; a file is printed element by element, the clipboard as one
 * string. readCompositionXml works in two passes: it makes and fills the boxes, then links their
 * inputs by name, because a link may name a box that stands later in the document. Preset paths
 * that lead outside the data folder are replaced on the way.
 */
#include "composition/CompositionXml.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "composition/CompositionFiles.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "composition/XmlNames.h"
#include "graph/BoxParameterList.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"

namespace {

template <class T>
void appendValue(ofXml& parent, const char* name, const T& value) {
    parent.appendChild(name).set(value);
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool isImageExtension(const std::string& path) {
    const std::string ext = lowerFileExtension(path);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

// The float children of a float param that follow `lastmovtype`, in the order
// every flavour writes them.
void writeAutomationAndAudio(ofXml& param, const BoxParameter& p) {
    appendValue(param, "speed", p.speed);
    appendValue(param, "bpmrate", p.bpmrate);
    appendValue(param, "audiosource", p.audiosource);
    appendValue(param, "audiodiv", p.audiodiv);
    appendValue(param, "audiobase", p.audiobase);
    appendValue(param, "audioamount", p.audioamount);
    appendValue(param, "audioinvert", p.audioinvert);
    appendValue(param, "audiothreshold", p.audiothreshold);
    appendValue(param, "audiocurve", p.audiocurve);
    appendValue(param, "audioattackms", p.audioattackms);
    appendValue(param, "audioreleasems", p.audioreleasems);
}

// Each link is an element named after the input, with the source box's name as its text, which is
// why the input name has to be valid XML. leaveInletOut lets a caller drop single inlets by index.
void writeLinks(ofXml& box, const RKbox& source, const std::function<bool(int32_t)>& leaveInletOut) {
    std::optional<ofXml> links;
    for (int32_t i = 0; i < source.getInletCount(); ++i) {
        const RKFbohandler& inlet = source.inlets[size_t(i)];
        if (!inlet.connected || inlet.sourceName == nullptr) continue;
        if (leaveInletOut && leaveInletOut(i)) continue;
        if (!isValidXmlName(inlet.inputName)) {
            // An element with such a name would make the whole file unreadable.
            ofLogWarning("CompositionXml")
                << "link of input '" << ofLogExcerpt(inlet.inputName) << "' of box '" << ofLogExcerpt(source.nombre)
                << "' not saved: the input name is not a valid XML name";
            continue;
        }
        // Made at the first link kept, so a box without links gets no empty element.
        if (!links) links = box.appendChild("fboslinks");
        appendValue(*links, inlet.inputName.c_str(), *inlet.sourceName);
    }
}

bool fileExists(const std::string& path) { return ofFile::doesFileExist(presetFilePath(path)); }

}  // namespace

// ---- Values ----

std::string childText(const ofXml& parent, const std::string& name) { return parent.getChild(name).getValue(); }

// A value that is not finite counts as missing, so callers treat both cases alike: they take their
// fallback or keep what they have, and a NaN from a file reaches no parameter through here.
std::optional<float> childFloat(const ofXml& parent, const std::string& name) {
    const ofXml child = parent.getChild(name);
    if (!child) return std::nullopt;
    const float value = child.getFloatValue();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> childInt(const ofXml& parent, const std::string& name) {
    const ofXml child = parent.getChild(name);
    if (!child) return std::nullopt;
    return int32_t(child.getIntValue());
}

std::optional<bool> childBool(const ofXml& parent, const std::string& name) {
    const ofXml child = parent.getChild(name);
    if (!child) return std::nullopt;
    return child.getBoolValue();
}

// "1e3" gives 1000 and "-2.7" gives -2. A missing, non-finite or out-of-range number such as "3e9"
// gives 0; the range is tested before the cast because converting a double that does not fit in
// int32_t is undefined.
int32_t childCoordinate(const ofXml& parent, const std::string& name) {
    const ofXml child = parent.getChild(name);
    if (!child) return 0;
    // Read as a number and truncated, rather than as leading digits, so that a
    // coordinate the writer put in exponent form reads back whole.
    const double value = std::trunc(child.getDoubleValue());
    if (!std::isfinite(value) || value < double(std::numeric_limits<int32_t>::min()) ||
        value > double(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return int32_t(value);
}

std::string toForwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// ---- Parameters ----

void writeParamExtras(ofXml& param, const BoxParameter* parameter) {
    if (parameter == nullptr) return;
    appendValue(param, "randomlocked", parameter->randomlocked);
    if (parameter->isFloat()) {
        appendValue(param, "rangeenabled", parameter->rangeenabled);
        appendValue(param, "defaultvalue", parameter->defaultvalue);
    } else {
        appendValue(param, "defaultbool", parameter->defaultbool);
    }
}

void readParamExtras(const ofXml& param, BoxParameter* parameter) {
    if (parameter == nullptr) return;
    if (const auto locked = childBool(param, "randomlocked")) parameter->randomlocked = *locked;
    if (parameter->isFloat()) {
        // The stored default is held to the parameter's full range, rangeMin to rangeMax, not to
        // the min and max the user set. Without a usable one the parameter keeps its default.
        if (const auto def = childFloat(param, "defaultvalue")) {
            parameter->defaultvalue = clampParameter(*def, parameter->rangeMin, parameter->rangeMax);
        }
        // A missing element turns the range off, unlike the lock and the default, which stay as
        // they are when missing.
        parameter->setRangeEnabled(childBool(param, "rangeenabled").value_or(false));
    } else if (const auto def = childBool(param, "defaultbool")) {
        parameter->defaultbool = *def;
    }
}

void writeParamElement(ofXml& param, const BoxParameter& p, BoxXmlFlavour flavour) {
    appendValue(param, "name", p.name);
    if (!p.isFloat()) {
        appendValue(param, "value", p.boolValue);
        writeParamExtras(param, &p);
        return;
    }
    appendValue(param, "min", p.min);
    appendValue(param, "max", p.max);
    appendValue(param, "value", p.value);
    appendValue(param, "movtype", p.movtype);
    appendValue(param, "lastmovtype", p.lastmovtype);
    // Both branches write the same children and only the order differs. readParamElement finds
    // them by name, so it reads either order.
    if (flavour == BoxXmlFlavour::Composition) {
        writeParamExtras(param, &p);
        writeAutomationAndAudio(param, p);
    } else {
        writeAutomationAndAudio(param, p);
        writeParamExtras(param, &p);
    }
}

// An index outside the list is ignored. readParameters relies on this: it passes -1 for a stored
// parameter that has no counterpart.
void readParamElement(const ofXml& param, BoxParameterList& list, int32_t index) {
    if (index < 0 || index >= list.size()) return;
    if (!list.isFloat(index)) {
        list.setBool(childBool(param, "value").value_or(false), index);
        readParamExtras(param, &list.getParameter(index));
        return;
    }
    // Missing min, max, value, movtype and speed read as 0. The children guarded by an if below
    // leave the parameter's present setting alone when they are missing, so a short element does
    // not wipe the audio settings.
    list.setCustomMin(childFloat(param, "min").value_or(0.0f), index);
    list.setCustomMax(childFloat(param, "max").value_or(0.0f), index);
    const float value = childFloat(param, "value").value_or(0.0f);
    list.setFloatLerpValue(value, index);
    list.setValue(value, index);
    list.setMovType(childInt(param, "movtype").value_or(0), index);
    if (const auto v = childInt(param, "lastmovtype")) list.setLastMovType(*v, index);
    list.setSpeed(childFloat(param, "speed").value_or(0.0f), index);
    if (const auto v = childInt(param, "bpmrate")) list.setBpmRate(*v, index);
    if (const auto v = childInt(param, "audiosource")) list.setAudioSource(*v, index);
    if (const auto v = childInt(param, "audiodiv")) list.setAudioDiv(*v, index);
    if (const auto v = childFloat(param, "audiobase")) list.setAudioBase(*v, index);
    if (const auto v = childFloat(param, "audioamount")) list.setAudioAmount(*v, index);
    if (const auto v = childBool(param, "audioinvert")) list.setAudioInvert(*v, index);
    if (const auto v = childFloat(param, "audiothreshold")) list.setAudioThreshold(*v, index);
    if (const auto v = childFloat(param, "audiocurve")) list.setAudioCurve(*v, index);
    if (const auto v = childFloat(param, "audioattackms")) list.setAudioAttackMs(*v, index);
    if (const auto v = childFloat(param, "audioreleasems")) list.setAudioReleaseMs(*v, index);
    readParamExtras(param, &list.getParameter(index));
}

// Fills the list from the stored parameters, by name when asked and otherwise by place. With the
// list a, b, c and the stored c, x, the first goes to index 2 by its name, and x, which no entry
// matches, goes to index 1, its own place in the document.
void readParameters(const ofXml& box, BoxParameterList& list, ParamMatch match) {
    int32_t position = 0;
    for (const ofXml& param : box.getChild("parameters").getChildren()) {
        int32_t target = -1;
        if (match == ParamMatch::NameThenPosition) target = list.indexOf(childText(param, "name"));
        if (target < 0 && position < list.size()) target = position;
        readParamElement(param, list, target);
        // Counts every stored parameter, also those matched by name, so that the fallback uses the
        // place in the document.
        ++position;
    }
}

// ---- Boxes ----

void writeBoxElement(ofXml& box, RKbox& source, BoxXmlFlavour flavour,
                     const std::function<bool(int32_t)>& leaveInletOut) {
    appendValue(box, "nombre", source.nombre);
    if (flavour == BoxXmlFlavour::Clipboard) {
        // Whole numbers for the clipboard: 12.9 becomes 12, 1e12 becomes 2147483520 and NaN
        // becomes 0. The limit is 2^31 - 128 because the int32_t maximum rounds up to 2^31 as a
        // float, and casting that would overflow.
        const auto whole = [](float v) {
            constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
            return std::isfinite(v) ? int32_t(clampParameter(v, -kLimit, kLimit)) : 0;
        };
        appendValue(box, "x", whole(source.x));
        appendValue(box, "y", whole(source.y));
    } else {
        appendValue(box, "x", source.x);
        appendValue(box, "y", source.y);
    }
    appendValue(box, "directory", source.directory);
    // The clipboard text carries no uid, so a paste cannot take over the identity of the box it
    // was copied from.
    if (flavour != BoxXmlFlavour::Clipboard) appendValue(box, "uid", source.uid);
    appendValue(box, "tooutput", source.getTooutput());
    appendValue(box, "onoff", source.getOnoff());
    appendValue(box, "bypass", source.getBypass());

    source.saveCustomXml(box);

    if (source.parameters.size() > 0) {
        ofXml parameters = box.appendChild("parameters");
        for (int32_t i = 0; i < source.parameters.size(); ++i) {
            ofXml param = parameters.appendChild("param");
            writeParamElement(param, source.parameters.getParameter(i), flavour);
        }
    }

    writeLinks(box, source, leaveInletOut);

    // Only this flavour writes the marks here. readCompositionXml gives them back through
    // addExposedParamMarks once the preset has its rows.
    if (flavour == BoxXmlFlavour::Composition) {
        if (auto* preset = dynamic_cast<RKbox_preset*>(&source); preset && !preset->exposedParams.empty()) {
            writeExposedParams(box, preset->exposedParams);
        }
    }
}

// Writes one "box" entry per marked parameter, not per row: marks at row 2, columns 0 and 3, give
// two entries with the text 2, one holding param 0 and the other param 3. decorate may add
// children to each entry. The outer element is written even when nothing is marked.
void writeExposedParams(ofXml& parent, const ExposedParamRows& rows,
                        const std::function<void(ofXml&, int32_t, int32_t)>& decorate) {
    ofXml element = parent.appendChild("exposedParams");
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t k = 0; k < rows[r].size(); ++k) {
            if (!rows[r][k]) continue;
            ofXml entry = element.appendChild("box");
            entry.set(int32_t(r));
            appendValue(entry, "param", int32_t(k));
            if (decorate) decorate(entry, int32_t(r), int32_t(k));
        }
    }
}

// Only sets marks and never clears one, and rows must already have its final sizes, since entries
// that point outside it are skipped. The tests for negative numbers come before the casts to
// size_t, where -1 would turn into a huge index.
void addExposedParamMarks(const ofXml& exposedParams, ExposedParamRows& rows) {
    for (const ofXml& entry : exposedParams.getChildren("box")) {
        const int32_t row = entry.getIntValue();
        if (row < 0 || size_t(row) >= rows.size()) continue;
        for (const ofXml& param : entry.getChildren("param")) {
            const int32_t k = param.getIntValue();
            if (k >= 0 && size_t(k) < rows[size_t(row)].size()) rows[size_t(row)][size_t(k)] = true;
        }
    }
}

// Cuts by UTF-8 characters, not bytes. Bytes of the form 10xxxxxx continue a character and are not
// counted, so the cut falls before a lead byte and splits no character. If the limit were 3,
// "añbc" would become "añb", which is 4 bytes.
std::string boundedStoredName(const std::string& name) {
    // A string has at least as many bytes as characters, so one this short needs no counting.
    if (name.size() <= kMaxStoredNameCharacters) return name;
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++characters > kMaxStoredNameCharacters) return name.substr(0, i);
    }
    return name;
}

// Collects what the element says without applying it. The has flags and the optional values keep a
// missing child apart from an empty or false one, and leave the choice of defaults to the caller.
StoredBox readStoredBox(const ofXml& box) {
    StoredBox stored;
    const ofXml nombre = box.getChild("nombre");
    const ofXml directory = box.getChild("directory");
    stored.hasNombre = bool(nombre);
    stored.hasDirectory = bool(directory);
    stored.nombre = boundedStoredName(nombre.getValue());
    if (stored.nombre.size() < nombre.getValue().size()) {
        ofLogWarning("RKboxgroup") << "a box name of " << nombre.getValue().size() << " bytes is cut to its first "
                                   << kMaxStoredNameCharacters << " characters";
    }
    stored.directory = directory.getValue();
    stored.x = childCoordinate(box, "x");
    stored.y = childCoordinate(box, "y");
    stored.uid = childText(box, "uid");
    stored.onoff = childBool(box, "onoff");
    stored.bypass = childBool(box, "bypass");
    stored.tooutput = childBool(box, "tooutput");
    return stored;
}

// Frees the parsed children of a box that has been read. The copy is a handle on the same
// document, so the caller's element loses them too; only "fboslinks" stays, because
// linkStoredInputs reads it after all the boxes exist.
void releaseReadElements(const ofXml& box) {
    ofXml element = box;
    for (ofXml child = element.getFirstChild(); child;) {
        // The sibling has to be fetched before the removal, which takes the child out of the
        // chain.
        const ofXml next = child.getNextSibling();
        if (child.getName() != "fboslinks") element.removeChild(child);
        child = next;
    }
}

// The order of the tests decides, since several can match one path: "paint/cam.png" is an image by
// its extension, and "camdepth" must be tested before "cam", which it contains. The name tests are
// case-sensitive and look at the whole path. No match gives nullopt, and readCompositionXml then
// skips the box.
std::optional<BoxKind> storedBoxKind(const std::string& directory) {
    if (isShaderPath(directory)) return BoxKind::shader;
    if (isImageExtension(directory)) return BoxKind::image;
    if (isVideoPath(directory)) return BoxKind::video;
    if (contains(directory, "kinect2")) return BoxKind::kinect2;
    if (contains(directory, "pointercloud")) return BoxKind::pointercloud;
    if (contains(directory, "camdepth")) return BoxKind::camdepth;
    if (contains(directory, "cam")) return BoxKind::cam;
    if (contains(directory, "ndiReceiver")) return BoxKind::ndi;
    if (contains(directory, "spoutReceiver")) return BoxKind::spout;
    if (isXmlPath(directory)) return BoxKind::preset;
    if (contains(directory, "framedifference")) return BoxKind::framedifference;
    if (contains(directory, "paint")) return BoxKind::paint;
    return std::nullopt;
}

// Keeps the last two boxes of each name in list order: for three namesakes A, B, C it holds C,
// then B. Two are enough, because the only source a box must pass over is itself. A unique name
// has null in second place. The index holds plain pointers, so the boxes must outlive it.
StoredBoxNames indexStoredBoxNames(const std::vector<RKbox*>& list) {
    StoredBoxNames names;
    names.lastTwo.reserve(list.size());
    for (RKbox* box : list) {
        if (box == nullptr) continue;
        auto& [last, before] = names.lastTwo[box->nombre];
        before = last;
        last = box;
    }
    return names;
}

void linkStoredInputs(const ofXml& box, RKbox& target, const StoredBoxNames& names, bool trace) {
    for (const ofXml& link : box.getChild("fboslinks").getChildren()) {
        const std::string inputName = link.getName();
        int32_t input = -1;
        for (int32_t i = 0; i < target.getInletCount(); ++i) {
            if (target.inlets[size_t(i)].inputName == inputName) {
                input = i;
                break;
            }
        }
        // A link to an input the box does not have, or below to a name no box bears, is passed
        // over and the inlet stays as it was.
        if (input < 0) continue;
        // readStoredBox cuts box names the same way; an uncut long name would find no box in the
        // index.
        const std::string sourceName = boundedStoredName(link.getValue());
        const auto found = names.lastTwo.find(sourceName);
        if (found == names.lastTwo.end()) continue;
        // The last box of that name wins; setFboPointer refuses the box's own
        // framebuffer, so a box never feeds itself and an earlier namesake
        // feeds it instead.
        for (RKbox* source : {found->second.first, found->second.second}) {
            if (source == nullptr || !target.setFboPointer(source->outputFbo, &source->nombre, input)) continue;
            if (trace) {
                ofConsole("LINK FBO " + ofLogExcerpt(source->nombre) + " -> " + ofLogExcerpt(target.nombre) + " " +
                          ofLogExcerpt(inputName));
            }
            break;
        }
    }
}

// ---- Compositions ----

namespace {

// Builds a composition into `document`, calling `flush` (when given) after
// each top-level element, so that a file can print the element and let it go.
void buildCompositionXml(ofXml& document, const std::vector<RKbox*>& boxes, int32_t activeRender,
                         const std::function<void(ofXml&)>& flush) {
    appendValue(document, "activerender", activeRender);
    // flush may empty the document, as CompositionText::append does. Each box is therefore
    // appended to the document itself, and no element handle is used after its flush.
    if (flush) flush(document);
    for (RKbox* box : boxes) {
        if (box == nullptr) continue;
        ofXml element = document.appendChild("box");
        writeBoxElement(element, *box, BoxXmlFlavour::Composition);
        if (flush) flush(document);
    }
}

}  // namespace

ofXml writeCompositionXml(const std::vector<RKbox*>& boxes, int32_t activeRender) {
    ofXml document;
    buildCompositionXml(document, boxes, activeRender, {});
    return document;
}

// Builds and prints one top-level element at a time, so only one box is held as a tree. The result
// is still a temporary file: the target changes only when writeCompositionTexts commits it.
CompositionText writeCompositionText(const std::string& path, const std::vector<RKbox*>& boxes,
                                     int32_t activeRender) {
    CompositionText text(path);
    ofXml document;
    buildCompositionXml(document, boxes, activeRender, [&](ofXml& done) { text.append(done); });
    return text;
}

std::string writeClipboardXml(const std::vector<RKbox*>& boxes) {
    ofXml document;
    // Always 0, as the clipboard has no active box. It also lets isCompositionDocument recognise
    // the text when the list is empty.
    appendValue(document, "activerender", int32_t(0));
    for (RKbox* box : boxes) {
        if (box == nullptr) continue;
        ofXml element = document.appendChild("box");
        writeBoxElement(element, *box, BoxXmlFlavour::Clipboard);
        // A group takes its nested graph along in the text, so a paste does not depend on the
        // group's file.
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) appendGroupContent(element, *preset);
    }
    return kXmlDeclaration + document.toString("\t");
}

// Either child is enough, because a composition without boxes still has its activerender.
bool isCompositionDocument(const ofXml& document) {
    return bool(document.getChild("activerender")) || bool(document.getChild("box"));
}

// Makes each box through makeBox, fills it from its element and links them all at the end. The
// result holds plain pointers that nothing here deletes, so they pass to the caller. Boxes of
// unknown kind, or for which makeBox gives null, are logged, noted as dropped and left out.
CompositionContent readCompositionXml(const ofXml& document, const BoxMaker& makeBox) {
    CompositionContent content;
    // The element each new box was made from, parallel to content.boxes.
    std::vector<ofXml> elements;

    ofConsole(std::string(66, '*'));

    // The directories of the presets read so far, looked up once per preset.
    std::unordered_set<std::string> presetPaths;
    const auto takenPresetPath = [&](const std::string& path) { return presetPaths.count(path) != 0; };

    for (const ofXml& element : document.getChildren("box")) {
        const StoredBox stored = readStoredBox(element);
        const std::optional<BoxKind> kind = storedBoxKind(stored.directory);
        RKbox* box = kind ? makeBox(*kind) : nullptr;
        if (box == nullptr) {
            ofLogWarning("RKboxgroup") << "skipping box '" << ofLogExcerpt(stored.nombre)
                                       << "' with unsupported directory '" << ofLogExcerpt(stored.directory) << "'";
            noteLoadDrop(LoadDrop::Boxes, 1);
            continue;
        }
        // setup has to come before readParameters, which fills only entries the parameter list
        // already has and drops the rest.
        box->setup(toForwardSlashes(stored.directory), stored.nombre);
        box->setPosition(float(stored.x), float(stored.y));
        // Without stored flags a box comes up switched on, not bypassed and not sent to the
        // output.
        box->setOnoff(stored.onoff.value_or(true));
        box->setBypass(stored.bypass.value_or(false));
        if (!stored.uid.empty()) box->uid = stored.uid;
        box->setTooutput(stored.tooutput.value_or(false));
        readParameters(element, box->parameters, ParamMatch::NameThenPosition);
        box->loadCustomXml(element);
        if (*kind == BoxKind::spout) {
            ofConsole("RELOAD CAJA DE SPOUT ");
            box->reload();
        }
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) {
            // The preset has read its own file from the stored path; from now on
            // it is written to a path inside the data folder.
            preset->directory = confinePresetDirectory(preset->directory, "RKboxgroup", takenPresetPath);
            // A fresh path has no file yet, so the disk cannot show that it is in use. Recording
            // it keeps two replaced presets of one load from getting the same path.
            presetPaths.insert(preset->directory);
            addExposedParamMarks(element.getChild("exposedParams"), preset->exposedParams);
        }
        // Must follow the last read of this element: from here on it holds nothing but its links.
        releaseReadElements(element);
        content.boxes.push_back(box);
        // Pushed together with the box, and a skipped box reaches neither list, so the same index
        // pairs a box with its element in the second pass.
        elements.push_back(element);
    }

    ofConsole("COMIENZA LINKS DE LOS FBO ");
    const StoredBoxNames names = indexStoredBoxNames(content.boxes);
    for (size_t i = 0; i < content.boxes.size(); ++i) {
        linkStoredInputs(elements[i], *content.boxes[i], names, true);
    }

    const int32_t stored = childInt(document, "activerender").value_or(0);
    const int32_t last = int32_t(content.boxes.size()) - 1;
    // Held to the boxes that were made: a stored 7 with three boxes gives 2, and a negative number
    // or an empty list gives 0.
    content.activeRender = last < 0 ? 0 : (stored < 0 ? 0 : (stored > last ? last : stored));
    ofConsole("TERMINA LINKS DE LOS FBO ");
    return content;
}

// ---- Preset paths ----

std::string presetFilePath(const std::string& directory) { return ofToDataPath(directory); }

// Judges the text of the path only and does not look at the disk. Backslashes count as separators.
// An empty path passes, "a/../b" is refused although it would end up inside, and "a..b" passes
// because only a whole segment ".." counts.
bool isInsideDataFolder(const std::string& path) {
    const std::string p = toForwardSlashes(path);
    if (!p.empty() && p[0] == '/') return false;
    // A drive letter ("C:/...", "C:..."): absolute on the system the file came from.
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        return false;
    }
    size_t start = 0;
    // Walks the segments between slashes. For "a/.." it compares "a", then from 2 to 4 "..", and
    // refuses. When end is the length of the path, start moves past it and the loop ends.
    while (start <= p.size()) {
        const size_t end = std::min(p.find('/', start), p.size());
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Names a path from the current time and adds "-2", "-3" and so on while it is in use. It creates
// no file, so a caller that hands out several before saving must report them through taken.
std::string makeGroupPresetPath(const std::function<bool(const std::string&)>& taken) {
    const std::string stem = "data/groups/group_" + ofGetTimestampString("%Y-%m-%d-%H-%M-%S-%i");
    std::string path = stem + ".xml";
    for (int n = 2; (taken && taken(path)) || fileExists(path); ++n) {
        path = stem + "-" + ofToString(n) + ".xml";
    }
    return path;
}

// A path inside the folder comes back exactly as written. Any other is replaced by a new group
// path that keeps nothing of the old name; no file is moved or copied, only the place of the next
// save changes.
std::string confinePresetDirectory(const std::string& directory, const std::string& module,
                                   const std::function<bool(const std::string&)>& taken) {
    if (isInsideDataFolder(directory)) return directory;
    std::string fresh = makeGroupPresetPath(taken);
    ofLogWarning(module) << "preset path '" << ofLogExcerpt(directory)
                         << "' leads outside the data folder; the preset will be saved as '" << fresh << "'";
    return fresh;
}

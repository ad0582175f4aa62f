// Creating boxes by kind, adding them to the list shown, and naming them.

#include <algorithm>
#include <charconv>
#include <string_view>
#include <iostream>

#include "composition/BoxBudget.h"
#include "composition/RKbox_preset.h"
#include "graph/BoxFiles.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/RKbox_cam.h"
#include "media/RKbox_camdepth.h"
#include "media/RKbox_image.h"
#include "media/RKbox_kinect2.h"
#include "media/RKbox_ndi.h"
#include "media/RKbox_pointercloud.h"
#include "media/RKbox_spout.h"
#include "media/RKbox_video.h"
#include "paint/RKbox_paint.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/window.h"
#include "shaders/RKbox_framedifference.h"
#include "shaders/RKbox_shader.h"

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Names are compared exactly, so "Clip" and "clip" count as two names. Null slots in the list are
// skipped and never take a name.
bool nameTaken(const std::string& name, const std::vector<RKbox*>& list) {
    for (const RKbox* box : list) {
        if (box && box->nombre == name) return true;
    }
    return false;
}

}  // namespace

bool isPicturePath(const std::string& path) {
    const std::string ext = lowerFileExtension(path);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

bool isBoxFilePath(const std::string& path) {
    return isShaderPath(path) || isPicturePath(path) || isVideoPath(path) || isXmlPath(path);
}

// ---- Factory ----

RKbox* RKboxgroup::createBoxForPath(const std::string& directory) {
    // The order matters: a shader file whose name holds a keyword is still a
    // shader, and "camdepth" must be tried before "cam". Files are told by
    // their extension, so a folder named like a file changes nothing.
    if (isShaderPath(directory)) return new RKbox_shader();
    if (isPicturePath(directory)) return new RKbox_image();
    if (isVideoPath(directory)) return new RKbox_video();
    if (isXmlPath(directory)) return new RKbox_preset();
    // From here on the test is for a keyword anywhere in the string, in exactly this case:
    // "webcam1" gives a camera box, while "CAM" matches nothing. A box returned here is bare;
    // addBox still has to call setup on it and put it in a list.
    if (contains(directory, "kinect2")) return new RKbox_kinect2();
    if (contains(directory, "pointercloud")) return new RKbox_pointercloud();
    if (contains(directory, "camdepth")) return new RKbox_camdepth();
    if (contains(directory, "cam")) return new RKbox_cam();
    if (contains(directory, "spoutReceiver")) return new RKbox_spout();
    if (contains(directory, "framedifference")) return new RKbox_framedifference();
    if (contains(directory, "paint")) return new RKbox_paint();
    if (contains(directory, "ndiReceiver")) return new RKbox_ndi();
    return nullptr;
}

RKbox* RKboxgroup::createBoxOfKind(BoxKind kind) {
    switch (kind) {
        case BoxKind::shader: return new RKbox_shader();
        case BoxKind::image: return new RKbox_image();
        case BoxKind::video: return new RKbox_video();
        case BoxKind::cam: return new RKbox_cam();
        case BoxKind::spout: return new RKbox_spout();
        case BoxKind::preset: return new RKbox_preset();
        case BoxKind::framedifference: return new RKbox_framedifference();
        case BoxKind::ndi: return new RKbox_ndi();
        case BoxKind::kinect2: return new RKbox_kinect2();
        case BoxKind::pointercloud: return new RKbox_pointercloud();
        case BoxKind::camdepth: return new RKbox_camdepth();
        case BoxKind::paint: return new RKbox_paint();
    }
    // Reached only when the value is none of the kinds listed, such as one cast from an integer,
    // so a caller must be ready for null.
    return nullptr;
}

// Undoes the view's pan first and its zoom second. With a pan of (100, 50) and a zoom of 2, the
// screen point (300, 250) becomes the offset (200, 200) and then the graph point (100, 100).
glm::vec2 RKboxgroup::screenToGraph(float sx, float sy) const {
    const glm::vec2 offset(sx - viewPan.x, sy - viewPan.y);
    // A zoom of zero would divide by zero, so the offset is returned unscaled.
    return viewZoom == 0.0f ? offset : offset / viewZoom;
}

bool RKboxgroup::addBoxAtMouse(const std::string& directory) {
    const glm::vec2 at = screenToGraph(float(ofGetMouseX()), float(ofGetMouseY()));
    return addBox(directory, at.x, at.y);
}

bool RKboxgroup::addBox(const std::string& directory, float px, float py) {
    // The limit covers the whole tree, children of presets included, and not just the list the box
    // goes into. A directory may stand for several boxes, so the number it would create is counted
    // before anything is built; reaching kMaxGraphBoxes exactly is still allowed.
    const int64_t present = countTreeBoxes(boxes);
    const int64_t wouldCreate = countBoxesForDirectory(directory);
    if (present + wouldCreate > kMaxGraphBoxes) {
        ofLogError("RKboxgroup") << boxLimitRefusal("adding '" + directory + "'", present, wouldCreate);
        return false;
    }
    const std::string paintRefusal = showPaintRefusal("adding '" + directory + "'", "Not added",
                                                      treePaintContent(boxes), {}, countPaintForDirectory(directory));
    // An empty text means the paint content fits; otherwise the text itself is what the user is
    // told.
    if (!paintRefusal.empty()) {
        tellUser(paintRefusal);
        return false;
    }
    // Comes after both limit checks, so an add refused by either of them leaves the redo steps as
    // they were.
    truncateRedo();

    // Stays null in the root view and also when the group path leads to no preset; in both cases
    // the box goes into the root list.
    RKbox_preset* preset = groupPath.empty() ? nullptr : getActivePreset();
    std::vector<RKbox*>& list = preset ? preset->children : boxes;

    // The name only has to be unique within the list that receives the box, so a child may share
    // its name with a root box.
    const std::string name = uniqueBoxName(makeNameFromDirectory(directory), list);
    RKbox* box = createBoxForPath(directory);
    if (!box) return false;
    // Setup runs before the box joins the list, so code walking the list never meets a box without
    // its name and directory.
    box->setup(directory, name);
    box->setOnoff(true);
    box->setPosition(px, py);
    list.push_back(box);
    const int32_t index = int32_t(list.size()) - 1;

    if (preset) {
        // The preset keeps one exposure row per child, so the new child needs its row before the
        // inspector is rebuilt for it below.
        addExposureRowForChild(*preset, index);
        gIdx = index;
        setControllers();
        std::cout << "addBox: added sub-box \"" << name << "\" to active preset (group view)" << std::endl;
        return true;
    }

    // While a cue holds drafts, the new root box becomes the selected one and its uid is noted as
    // created during the cue. The flag defers the cue's rebuild to the next update(), which clears
    // it and calls rebuildCueAfterGraphChange().
    if (cue.mode == CueMode::Drafts) {
        openNum = index;
        cue.newBoxUids.push_back(box->uid);
        cueGraphChanged = true;
    }
    return true;
}

void RKboxgroup::addExposureRowForChild(RKbox_preset& preset, int32_t index) {
    // Inserting is right only if both tables hold exactly one row for each earlier child. For a
    // third child, index 2, two tables of 2 rows get a row inserted at 2; if either has another
    // size, both are brought to 3 rows through the resize instead.
    if (preset.exposedParams.size() == size_t(index) && preset.exposedParamOriginalIndices.size() == size_t(index)) {
        preset.insertExposedParamRow(index);
    } else {
        preset.resizeExposedParams(index + 1);
    }
}

// ---- Naming ----

std::string RKboxgroup::makeNameFromDirectory(const std::string& path) {
    // The first match wins, so "camdepth" has to stand before "cam": the other way round, a depth
    // camera would be named "CAMARITA".
    static const std::pair<const char*, const char*> kKeywordNames[] = {
        {"camdepth", "CAM DEPTH"},   {"cam", "CAMARITA"},          {"kinect2", "KINECT2"},
        {"pointercloud", "PointerCloud"}, {"spoutReceiver", "SPOUT"}, {"framedifference", "frameDif"},
        {"paint", "PAINT"},          {"ndiReceiver", "NDI"},
    };
    for (const auto& [keyword, name] : kKeywordNames) {
        if (contains(path, keyword)) return name;
    }
    return ofFilePath::getBaseName(path);
}

std::string RKboxgroup::uniqueBoxName(const std::string& name, const std::vector<RKbox*>& list) {
    if (!nameTaken(name, list)) return name;
    // Numbering starts at 2 because the plain name counts as the first. With "clip" and "clip2"
    // taken the result is "clip3". The number is put after the original name each time, not after
    // the last candidate, and the loop ends because a finite list can't hold every candidate.
    for (uint64_t n = 2;; ++n) {
        std::string candidate = name + std::to_string(n);
        if (!nameTaken(candidate, list)) return candidate;
    }
}

std::string RKboxgroup::nextGroupName(const std::vector<RKbox*>& list) {
    static constexpr std::string_view kPrefix = "group";
    // Starts at zero so that a list without numbered groups gives "group1". Gaps are not filled:
    // "group1" and "group4" lead to "group5".
    uint64_t largest = 0;
    for (const RKbox* box : list) {
        if (!box) continue;
        const std::string_view name = box->nombre;
        // The length test drops a bare "group", so at least one character is left to parse.
        if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) continue;
        const std::string_view digits = name.substr(kPrefix.size());
        uint64_t n = 0;
        // Parsing into an unsigned number accepts no sign, so "group-3" is an error, while
        // "group007" counts as 7. For "group7b" the parse stops at the "b", which the end test
        // below catches.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Only "group" followed by digits and nothing else counts; numbers too
        // large to count are passed over.
        if (error != std::errc() || end != digits.data() + digits.size()) continue;
        largest = std::max(largest, n);
    }
    return std::string(kPrefix) + std::to_string(largest + 1);
}

#include "composition/BoxBudget.h"

#include <algorithm>
#include <unordered_map>

#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "paint/PaintBounds.h"
#include "paint/PaintXml.h"
#include "paint/RKbox_paint.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

class BoxCounter {
public:
    // `countsPaint`: also sum the drawings of the paint boxes counted.
    explicit BoxCounter(int64_t stopAbove, bool countsPaint = false)
        : stopAbove_(stopAbove), countsPaint_(countsPaint) {}

    // `withContent`: whether the reader of this document replaces a group's
    // boxes by the nested graph its element carries.
    int64_t document(const ofXml& doc, bool withContent) {
        for (const ofXml& element : doc.getChildren("box")) {
            boxElement(element, withContent);
            if (count_ > stopAbove_) break;
        }
        return count_;
    }

    void directory(const std::string& dir) {
        const std::optional<BoxKind> kind = storedBoxKind(dir);
        if (!kind) return;
        ++count_;
        if (*kind == BoxKind::preset && count_ <= stopAbove_) presetFile(dir);
    }

    int64_t count() const { return count_; }
    const PaintContent& paint() const { return paint_; }

private:
    // A box element: its box, its preset file's boxes and, for a group that
    // carries its nested graph (the clipboard's form), the boxes of that graph
    // too (the file's boxes are made first and then replaced).
    void boxElement(const ofXml& element, bool withContent) {
        const std::string dir = element.getChild("directory").getValue();
        const std::optional<BoxKind> kind = storedBoxKind(dir);
        const ofXml content =
            withContent && kind == BoxKind::preset ? element.getChild(kGroupContentElement) : ofXml();
        const bool carries = content && contentDepth_ < kMaxGroupContentNesting;
        // The file's drawings are replaced by those the element carries: they
        // count as boxes made, not as paint the show keeps.
        if (carries) ++paintPaused_;
        directory(dir);
        if (carries) --paintPaused_;
        if (countsPaint_ && paintPaused_ == 0 && kind == BoxKind::paint) paint_ += storedPaintContent(element);
        if (!carries || count_ > stopAbove_) return;
        ++contentDepth_;
        document(content, true);
        --contentDepth_;
    }

    // A preset file's document, read once.
    const ofXml& documentOf(const std::string& file, const std::string& dir) {
        auto found = files_.find(file);
        if (found != files_.end()) return found->second;
        ofXml& doc = files_[file];
        if (!doc.load(dir, compositionXmlLimits())) doc = ofXml();
        return doc;
    }

    void presetFile(const std::string& dir) {
        if (dir.empty()) return;
        const std::string file = presetFilePath(dir);
        // The same rules as the preset box's own reading: a missing file, a
        // file already being read further out and a level past the nesting
        // limit all leave the preset empty.
        if (!ofFile::doesFileExist(file)) return;
        if (std::find(stack_.begin(), stack_.end(), file) != stack_.end()) return;
        if (int32_t(stack_.size()) >= kMaxPresetNesting) return;
        stack_.push_back(file);
        // A handle on the same document: reading nested files may grow the
        // table and move its entries.
        const ofXml doc = documentOf(file, dir);
        document(doc, true);
        stack_.pop_back();
    }

    int64_t stopAbove_;
    bool countsPaint_;
    int32_t paintPaused_ = 0;
    PaintContent paint_;
    int64_t count_ = 0;
    int32_t contentDepth_ = 0;
    std::vector<std::string> stack_;
    std::unordered_map<std::string, ofXml> files_;
};

}  // namespace

int64_t countBoxesToCreate(const ofXml& document, int64_t stopAbove, bool readsGroupContent) {
    return BoxCounter(stopAbove).document(document, readsGroupContent);
}

int64_t countBoxesForDirectory(const std::string& directory, int64_t stopAbove) {
    // A directory of no kind the reader knows still makes the one box the
    // factory picks for it.
    if (!storedBoxKind(directory)) return 1;
    BoxCounter counter(stopAbove);
    counter.directory(directory);
    return counter.count();
}

PaintContent countPaintToCreate(const ofXml& document, bool readsGroupContent) {
    BoxCounter counter(kMaxGraphBoxes, true);
    counter.document(document, readsGroupContent);
    return counter.paint();
}

PaintContent countPaintForDirectory(const std::string& directory) {
    BoxCounter counter(kMaxGraphBoxes, true);
    counter.directory(directory);
    return counter.paint();
}

int64_t countTreeBoxes(const std::vector<RKbox*>& boxes) {
    int64_t count = 0;
    for (RKbox* box : boxes) {
        if (box == nullptr) continue;
        ++count;
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) count += countTreeBoxes(preset->children);
    }
    return count;
}

PaintContent documentPaintContent(const PaintDocument& document) {
    return document.content();
}

PaintContent treePaintContent(const std::vector<RKbox*>& boxes) {
    PaintContent content;
    for (RKbox* box : boxes) {
        if (box == nullptr) continue;
        if (auto* paint = dynamic_cast<RKbox_paint*>(box)) content += documentPaintContent(paint->document);
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) content += treePaintContent(preset->children);
    }
    return content;
}

namespace {
std::function<PaintContent()>& showPaintContentSource() {
    static std::function<PaintContent()> source;
    return source;
}
}  // namespace

void setShowPaintContentSource(std::function<PaintContent()> source) {
    showPaintContentSource() = std::move(source);
}

PaintContent showPaintContent() {
    const auto& source = showPaintContentSource();
    return source ? source() : PaintContent{};
}

std::string showPaintRefusal(const std::string& what, const std::string& refused, const PaintContent& present,
                             const PaintContent& removed, const PaintContent& added) {
    PaintContent after = present;
    after -= removed;
    after += added;
    const PaintBound bound = showPaintBound(present, after);
    if (bound == PaintBound::None) return std::string();
    const bool strokes = bound == PaintBound::ShowStrokes;
    const std::string unit = strokes ? " strokes" : " points";
    ofLogError("RKboxgroup") << what << " would bring the show's drawings to "
                             << (strokes ? after.strokes : after.points) << unit << "; they hold at most "
                             << (strokes ? kMaxShowPaintStrokes : kMaxShowPaintPoints) << unit
                             << " together, so nothing was changed";
    return paintBoundRefusal(refused, bound);
}

std::string boxLimitRefusal(const std::string& what, int64_t present, int64_t wouldCreate) {
    std::string text = what + " would create ";
    text += wouldCreate > kMaxGraphBoxes ? "more than " + std::to_string(kMaxGraphBoxes)
                                         : std::to_string(wouldCreate);
    text += " boxes";
    if (present > 0) text += " next to the " + std::to_string(present) + " the graph holds";
    text += "; a graph holds at most " + std::to_string(kMaxGraphBoxes) + " boxes, so nothing was changed";
    return text;
}

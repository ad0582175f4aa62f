/*
 * Keeps what one running load shares, and holds a save back until all its texts have been tested.
 * A function-local static points at the running load: the constructor puts itself there and the
 * destructor puts the former one back, so the limits and the drop notes find it without being
 * passed it. For a save, each CompositionText sends the same text to a temporary file and to a
 * measurer, and writeCompositionTexts checks the measured shapes before it commits the first file.
 */
#include "composition/CompositionFiles.h"

#include "composition/CompositionXml.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

CompositionLoad*& currentLoad() {
    static CompositionLoad* load = nullptr;
    return load;
}

// One file's own limits, without a load's budget. Loads add theirs in compositionXmlLimits, while
// checkCompositionTexts makes a fresh budget, so a save is tested the same whether or not a load
// is running.
ofXmlLimits fileLimits() {
    ofXmlLimits limits;
    limits.maxBytes = kMaxCompositionFileBytes;
    limits.maxParseBytes = kMaxCompositionParseBytes;
    return limits;
}

// "1 stroke", "3 strokes".
std::string counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ofXmlLimits compositionXmlLimits() {
    ofXmlLimits limits = fileLimits();
    // The limits point into the running load, so they must not be kept beyond it.
    if (CompositionLoad* load = CompositionLoad::current()) limits.shared = &load->xmlBudget;
    return limits;
}

// ---- One load ----

CompositionLoad::CompositionLoad() : outer_(currentLoad()) { currentLoad() = this; }

CompositionLoad::~CompositionLoad() { currentLoad() = outer_; }

CompositionLoad* CompositionLoad::current() { return currentLoad(); }

// The kind is the array index: dropped_ has five slots for the five LoadDrop values, so a new kind
// needs a larger array.
void CompositionLoad::noteDropped(LoadDrop kind, uint64_t count) { dropped_[size_t(kind)] += count; }

uint64_t CompositionLoad::dropped(LoadDrop kind) const { return dropped_[size_t(kind)]; }

std::string CompositionLoad::droppedSummary() const {
    // "a", "a and b", "a, b and c".
    const auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
            text += parts[i];
        }
        return text;
    };
    std::vector<std::string> paint;
    if (const uint64_t n = dropped(LoadDrop::PaintStrokes)) paint.push_back(counted(n, "stroke", "strokes"));
    if (const uint64_t n = dropped(LoadDrop::PaintFrames)) paint.push_back(counted(n, "frame", "frames"));
    if (const uint64_t n = dropped(LoadDrop::PaintLayers)) paint.push_back(counted(n, "layer", "layers"));
    std::vector<std::string> parts;
    // The paint drops become one phrase first: 3 strokes, 1 layer and 2 unknown boxes give "Left
    // out 3 strokes and 1 layer past the paint bounds and 2 boxes of no known kind (see the log)".
    if (!paint.empty()) parts.push_back(joined(paint) + " past the paint bounds");
    if (const uint64_t n = dropped(LoadDrop::Boxes)) {
        parts.push_back(counted(n, "box of no known kind", "boxes of no known kind"));
    }
    if (const uint64_t n = dropped(LoadDrop::PresetFiles)) {
        parts.push_back(counted(n, "group file it could not read", "group files it could not read"));
    }
    if (parts.empty()) return {};
    return "Left out " + joined(parts) + " (see the log)";
}

void noteLoadDrop(LoadDrop kind, uint64_t count) {
    if (count == 0) return;
    if (CompositionLoad* load = CompositionLoad::current()) load->noteDropped(kind, count);
}

// ---- Saving ----

namespace {

std::string makingFolder(const std::string& path) {
    ofDirectory::createDirectory(ofFilePath::getEnclosingDirectory(path), false, true);
    return path;
}

}  // namespace

// Members are initialised in the order they are declared: path takes the argument, then
// makingFolder creates the folder from path before file_ is built. Declaring file_ before path
// would hand it an unset string.
CompositionText::CompositionText(std::string where) : path(std::move(where)), file_(makingFolder(path)) {
    appendText(kXmlDeclaration);
}

void CompositionText::appendText(std::string_view text) {
    measurer_.feed(text);
    file_.write(text);
}

void CompositionText::append(ofXml& document) {
    document.print([this](std::string_view text) { appendText(text); });
    document.clear();
}

std::string checkCompositionTexts(const std::vector<CompositionText>& texts, std::string* refusedFile) {
    const ofXmlLimits limits = fileLimits();
    ofXmlReadBudget together(kMaxCompositionParseBytes);
    for (const CompositionText& file : texts) {
        const std::string where = ofToDataPath(file.path);
        const ofXmlShape shape = file.shape();
        std::string why = ofXmlLimitFailure(shape, limits);
        // The budget is charged across the files: two that take 600 MiB each once parsed pass
        // alone, but together they exceed the 1024 MiB one load has.
        if (why.empty()) why = together.charge(where, shape.parseBytes());
        if (!why.empty()) {
            if (refusedFile) *refusedFile = ofFilePath::getFileName(file.path);
            return where + " could not be read back: " + why;
        }
    }
    return {};
}

bool writeCompositionTexts(std::vector<CompositionText>& texts, std::string* failure) {
    if (failure) failure->clear();
    std::string refusedFile;
    const std::string refused = checkCompositionTexts(texts, &refusedFile);
    if (!refused.empty()) {
        ofLogError("CompositionFiles") << "not saved, and every file is kept as it was: " << refused;
        if (failure) *failure = "the show would make " + refusedFile + " too large to open again";
        for (CompositionText& file : texts) file.file_.abandon();
        return false;
    }
    bool saved = true;
    for (CompositionText& file : texts) {
        if (!file.file_.commit()) {
            ofLogError("CompositionFiles") << "could not save '" << ofLogExcerpt(file.path) << "'";
            saved = false;
        }
    }
    return saved;
}

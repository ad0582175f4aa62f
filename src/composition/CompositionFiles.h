#pragma once
// Composition texts on disk (composition files, preset files; the canvas's
// clipboard for its limits): what they may take, what one load of a
// composition may take and leave out, and how a save writes them.
//
// The limits follow what the program can make: a show at the show's paint
// bound (BoxBudget.h), written as the program writes it, is read back whole.
// The same test decides both sides: a load refuses a text over the limits
// before parsing it, and a save refuses to write a text the load would refuse
// (checkCompositionTexts), so that no file is ever written that its own reader
// refuses.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "composition/BoxBudget.h"
#include "platform/xml.h"

// ---- Limits ----
//
// A show at the paint bound, as the program writes it, takes some 115 MB of
// text and 230 MB once parsed per paint document at its own bound (a stroke of
// 16 points is some 460 bytes and seven parsed elements): some 920 MB for the
// four documents the show holds (bench/largest_show_memory.sh measures the
// program loading and saving it). The files one load reads (the composition
// and every preset file it leads to, each counted once) may take this much
// once parsed, between them; one file may take as much.
inline constexpr uint64_t kMaxCompositionParseBytes = uint64_t(1) << 30;
// The bytes of one composition or preset file, or of the clipboard text.
inline constexpr size_t kMaxCompositionFileBytes = size_t(kMaxCompositionParseBytes);

// The limits a composition text is read within: during a load, the files
// also share that load's budget.
ofXmlLimits compositionXmlLimits();

// ---- One load ----

// What a load left out, by kind.
enum class LoadDrop {
    // Box elements of no kind the reader knows.
    Boxes,
    // Preset files left unread: unreadable, over the limits, nested too deep
    // or including themselves.
    PresetFiles,
    // Frames and layers past a paint document's bounds.
    PaintFrames,
    PaintLayers,
    // Strokes past a paint document's bounds or the show's paint bound, or
    // whose points were malformed.
    PaintStrokes,
};

// One load of a composition, from its file to the last preset file it leads
// to. While one lives (on the stack of the loader), the readers below it share
// its budgets: the XML reads share one budget of parse memory, and the paint
// documents the show's paint bound; and every reader that leaves content out
// notes it here, so that the loader can tell the user in one line. Without a
// load running (a box added alone, a paste), readers keep their own bounds and
// note nothing. Loads do not nest: an inner one stands in for the outer one
// while it lives.
class CompositionLoad {
public:
    CompositionLoad();
    ~CompositionLoad();
    CompositionLoad(const CompositionLoad&) = delete;
    CompositionLoad& operator=(const CompositionLoad&) = delete;

    // The load running now, or null.
    static CompositionLoad* current();

    // Shared by every composition text read during the load.
    ofXmlReadBudget xmlBudget{kMaxCompositionParseBytes};
    // The paint the documents read so far still leave under the show's bound.
    PaintContent paintLeft{kMaxShowPaintStrokes, kMaxShowPaintPoints};

    void noteDropped(LoadDrop kind, uint64_t count);
    uint64_t dropped(LoadDrop kind) const;
    // One short line for the user: what was left out, or "" when nothing was.
    std::string droppedSummary() const;

private:
    CompositionLoad* outer_ = nullptr;
    uint64_t dropped_[5] = {};
};

// Notes a drop in the load running now, if any.
void noteLoadDrop(LoadDrop kind, uint64_t count);

// Why a composition could not be loaded, for the user.
struct CompositionLoadFailure {
    // Something is there that the reader refused (unreadable, over the
    // limits, malformed, cut short, no composition, too many boxes): a save
    // to its path would lose it. False when nothing is there.
    bool refused = false;
    // Why, in a few words: "it is cut short", "it is too large to read".
    std::string why;
};

// ---- Saving ----

// One file a save would write. Its text goes, as it is made, to a temporary
// file beside the target and through the reader's measuring pass, so that a
// large show is never held as one tree or one text: each top-level element is
// built in a document of its own, printed and let go. The target is replaced
// only by writeCompositionTexts, once every file of the save passed the
// reader's test.
struct CompositionText {
    std::string path;
    // Makes the target's folder and the temporary file, and writes the
    // declaration.
    explicit CompositionText(std::string where);
    // Prints the top-level elements of a document made for this text after
    // what stands and empties the document, which can then take the next ones.
    void append(ofXml& document);
    // Adds text as it stands.
    void appendText(std::string_view text);
    // What the text written so far makes once parsed.
    ofXmlShape shape() const { return measurer_.shape(); }

private:
    friend bool writeCompositionTexts(std::vector<CompositionText>& texts, std::string* failure);
    ofAtomicFile file_;
    ofXmlMeasurer measurer_;
};

// Why a load could not read back what a save would write, in one sentence
// naming the file (and `refusedFile`, when given, its file name); empty when
// it could. The load's own test: each text within the limits, and all of them
// together within one load's budget.
std::string checkCompositionTexts(const std::vector<CompositionText>& texts, std::string* refusedFile = nullptr);
// Replaces every target by its text, after checkCompositionTexts passed; when
// it does not, no target is touched, every temporary file is removed,
// `failure` says why in a few words for the user and the answer is false.
// Also false when any file could not be written (then `failure` stays empty);
// the others are written all the same.
bool writeCompositionTexts(std::vector<CompositionText>& texts, std::string* failure = nullptr);

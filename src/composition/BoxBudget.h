#pragma once
// How many boxes the whole graph may hold, and how many a load would create.
//
// Every box owns a framebuffer at the render size, so a graph without a bound
// lets a few bytes of input (a preset file naming two presets that each name
// two more, a flood of OSC messages) ask for gigabytes. Loads count what they
// would create, nested presets included, before they create anything, and are
// refused whole when the count passes the limit.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "paint/PaintDocument.h"

class ofXml;
class RKbox;

// The most boxes the graph holds at once, counted at every nesting level.
inline constexpr int64_t kMaxGraphBoxes = 4096;

// The boxes a document of box elements (a composition, a preset file or the
// clipboard) would create: one per element of a known kind, and for a preset
// element also every box its file holds, through nested presets, with the same
// cycle and depth rules the preset box follows when it reads its file, and the
// boxes of the nested graph a preset element of a preset file carries (as the
// clipboard writes groups). Each preset file is read once. Counting stops as
// soon as it passes `stopAbove`, and then answers a number above it.
// `readsGroupContent`: the document's own preset elements bring their nested
// graph too (the clipboard; a composition's do not).
int64_t countBoxesToCreate(const ofXml& document, int64_t stopAbove = kMaxGraphBoxes, bool readsGroupContent = false);
// The boxes adding one box for this directory would create: 1, plus for a
// preset file every box it holds as countBoxesToCreate counts them.
int64_t countBoxesForDirectory(const std::string& directory, int64_t stopAbove = kMaxGraphBoxes);
// The boxes of a list and of every preset inside it, at every depth.
int64_t countTreeBoxes(const std::vector<RKbox*>& boxes);

// The log sentence for a refused load: what would have been created, the
// limit, and that nothing changed.
std::string boxLimitRefusal(const std::string& what, int64_t present, int64_t wouldCreate);

// ---- Paint the whole graph may hold ----
//
// Every paint document has bounds of its own (PaintDocument.h); the graph as a
// whole holds at most what four documents at those bounds hold, counted over
// every paint box at every nesting level. This is what keeps a show's memory,
// and the files it is saved to, within what the program reads back.

inline constexpr uint64_t kMaxShowPaintStrokes = 4 * uint64_t(kPaintMaxStrokes);
inline constexpr uint64_t kMaxShowPaintPoints = 4 * uint64_t(kPaintMaxPoints);

// What one document holds (PaintContent, PaintDocument.h; kept by the document,
// so asking costs nothing like a walk of its strokes).
PaintContent documentPaintContent(const PaintDocument& document);
// Of every paint box of a list and of every preset inside it, at every depth.
PaintContent treePaintContent(const std::vector<RKbox*>& boxes);

// The paint of the drawings a document of box elements (or adding one box for
// a directory) would bring into the show, counted as countBoxesToCreate
// counts boxes, each drawing at most at its own bounds; a group that carries
// its nested graph brings that graph's drawings, not its file's.
PaintContent countPaintToCreate(const ofXml& document, bool readsGroupContent = false);
PaintContent countPaintForDirectory(const std::string& directory);

// When the show, holding `present`, cannot take `added` in place of
// `removed` without its drawings passing their bound: logs "<what> would
// bring the show's drawings to ...; ..., so nothing was changed" and answers
// the line for the user ("<refused>: the show's drawings hold at most ...").
// Empty when it fits.
std::string showPaintRefusal(const std::string& what, const std::string& refused, const PaintContent& present,
                             const PaintContent& removed, const PaintContent& added);

// What the show holds now: the canvas of the application registers its own
// count (RKboxgroup::setup) and takes it back when destroyed. Without one
// (tests of a lone box) the show holds nothing.
void setShowPaintContentSource(std::function<PaintContent()> source);
PaintContent showPaintContent();

#pragma once
// What reading one XML document may take, and the one test of it that both
// reading and writing run.
//
// A parsed document keeps its text and, beside it, a node for every element
// and for every text that is not the first content of its element, and a
// record for every attribute. A text of many tiny elements therefore takes
// many times its size once parsed, so the byte count alone does not bound the
// memory a read takes: before anything is parsed, one pass over the text
// measures what the parse will make (never less than it will), and the text is
// refused when that passes its kind's limit. A writer runs the same test on
// the text it would write, so that no file is written that its reader refuses.
//
// Nothing is shared: a measurer or a budget belongs to the one thread that
// uses it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// What parsing a text makes, as counted by ofXmlMeasurer.
struct ofXmlShape {
    uint64_t bytes = 0;
    // The document, elements, texts that stand after another child of their
    // element, and CDATA sections.
    uint64_t nodes = 0;
    uint64_t attributes = 0;
    // The text is not plain UTF-8 (a byte-order mark or zero bytes of UTF-16
    // or UTF-32, or a declared encoding other than UTF-8), so the parse makes a
    // converted copy of it.
    bool converted = false;
    // The text ends inside an element (as a file cut short does).
    bool endsInsideElement = false;
    // The most memory the parsed document takes, its text included.
    uint64_t parseBytes() const;
};

// One pass over a text, without parsing it, fed in pieces cut anywhere (a
// writer's output as it comes): the shape of the pieces joined.
class ofXmlMeasurer {
public:
    void feed(std::string_view piece);
    ofXmlShape shape() const;

private:
    enum class State { Text, Open, Bang, Comment, CData, Skip, EndTag, StartTag };
    void endText();

    ofXmlShape shape_{0, 1, 0, false, false};
    State state_ = State::Text;
    // The text run now holds more than blanks.
    bool textHasContent_ = false;
    // Right after a start tag, a text is its element's first content and is
    // kept in the element itself rather than in a node of its own.
    bool opened_ = false;
    // Elements opened and not yet closed.
    int64_t depth_ = 0;
    // Inside a start tag: the quote of the attribute value read, or 0; the
    // character before.
    char quote_ = 0;
    char previous_ = 0;
    // "<!" and what follows it, until it says which construct it begins; the
    // last characters read inside a comment or CDATA section.
    std::string bang_;
    char tail_[2] = {0, 0};
    // The first bytes of the text, which say its encoding.
    std::string head_;
};

// The shape of a whole text.
ofXmlShape ofMeasureXml(std::string_view text);

// Small documents (keymaps, settings, favourites, palettes, SVG): their bytes
// and what they may take once parsed.
inline constexpr uint64_t kMaxDocumentParseBytes = uint64_t(4) * kMaxDocumentFileBytes;

// What several documents read together (a composition and every preset file
// it leads to) may take between them once parsed. Each file counts once,
// however often it is read: together they never take more than the budget,
// even when all of them are held at once. Not thread-safe.
class ofXmlReadBudget {
public:
    explicit ofXmlReadBudget(uint64_t maxParseBytes) : max_(maxParseBytes) {}
    // Counts a file (any text naming it, usually its absolute path) that
    // takes `parseBytes` once parsed. A file counted before is free. Empty
    // when it fits, else why not (and nothing is counted).
    std::string charge(const std::string& file, uint64_t parseBytes);
    uint64_t used() const { return used_; }
    uint64_t max() const { return max_; }

private:
    uint64_t max_;
    uint64_t used_ = 0;
    std::vector<std::string> files_;
};

struct ofXmlLimits {
    // The file or the text itself.
    size_t maxBytes = kMaxDocumentFileBytes;
    // The parsed document, its text included (ofXmlShape::parseBytes).
    uint64_t maxParseBytes = kMaxDocumentParseBytes;
    // When given, a file is also counted against this budget, which it
    // shares with the other files of the same read (texts in memory are not).
    ofXmlReadBudget* shared = nullptr;
};

// Why a text cannot be read within the limits, in one sentence ("it holds N
// bytes, more than the M ..."); empty when it can.
std::string ofXmlLimitFailure(std::string_view text, const ofXmlLimits& limits);
// The same for a shape already measured.
std::string ofXmlLimitFailure(const ofXmlShape& shape, const ofXmlLimits& limits);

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
// No state; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

// What parsing a text makes, as counted by ofMeasureXml.
struct ofXmlShape {
    uint64_t bytes = 0;
    // Elements, texts that stand after another child of their element, and
    // CDATA sections.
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

// One pass over the text, without parsing it.
ofXmlShape ofMeasureXml(std::string_view text);

// Small documents (keymaps, settings, favourites, palettes, SVG): their bytes
// and what they may take once parsed.
inline constexpr uint64_t kMaxDocumentParseBytes = uint64_t(4) * kMaxDocumentFileBytes;

struct ofXmlLimits {
    // The file or the text itself.
    size_t maxBytes = kMaxDocumentFileBytes;
    // The parsed document, its text included (ofXmlShape::parseBytes).
    uint64_t maxParseBytes = kMaxDocumentParseBytes;
};

// Why a text cannot be read within the limits, in one sentence ("it holds N
// bytes, more than the M ..."); empty when it can.
std::string ofXmlLimitFailure(std::string_view text, const ofXmlLimits& limits);
// The same for a shape already measured.
std::string ofXmlLimitFailure(const ofXmlShape& shape, const ofXmlLimits& limits);

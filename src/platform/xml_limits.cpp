#include "platform/xml_limits.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// What the XML library takes per node and per attribute on a 64-bit system
// (eight and five pointer-sized fields), and its pages' bookkeeping, one part
// in 64 of what they hold.
constexpr uint64_t kNodeBytes = 64;
constexpr uint64_t kAttributeBytes = 40;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes of the head that say the encoding: a declaration fits well within.
constexpr size_t kHeadBytes = 256;

// Whether the parse converts the text to UTF-8 before reading it, from its head.
bool needsConversion(std::string_view head) {
    for (size_t i = 0; i < std::min<size_t>(head.size(), 4); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c == 0x00 || c == 0xFE || c == 0xFF) return true;
    }
    if (head.compare(0, 5, "<?xml") != 0) return false;
    const size_t end = head.find("?>");
    // A declaration longer than the head may name any encoding.
    if (end == std::string_view::npos) return head.size() >= kHeadBytes;
    const std::string_view declaration = head.substr(0, end);
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return true;
    std::string name;
    for (size_t i = quote + 1; i < declaration.size() && declaration[i] != declaration[quote]; ++i) {
        name += char(std::tolower(static_cast<unsigned char>(declaration[i])));
    }
    return name != "utf-8" && name != "utf8";
}

}  // namespace

uint64_t ofXmlShape::parseBytes() const {
    const uint64_t records = nodes * kNodeBytes + attributes * kAttributeBytes;
    // A converted copy holds at most two bytes of UTF-8 for each byte read.
    return bytes + (converted ? 2 * bytes : 0) + records + records / 64;
}

void ofXmlMeasurer::endText() {
    // Text of nothing but blanks is not kept.
    if (textHasContent_) {
        if (!opened_) ++shape_.nodes;
        opened_ = false;
    }
    textHasContent_ = false;
}

void ofXmlMeasurer::feed(std::string_view piece) {
    if (head_.size() < kHeadBytes) head_.append(piece.substr(0, kHeadBytes - head_.size()));
    shape_.bytes += piece.size();
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        switch (state_) {
            case State::Text: {
                // Runs of text are the bulk of a file: skip to the next '<' at once.
                const void* found = std::memchr(p, '<', size_t(end - p));
                const char* stop = found ? static_cast<const char*>(found) : end;
                for (const char* q = p; !textHasContent_ && q < stop; ++q) textHasContent_ = !isSpace(*q);
                p = stop;
                if (p < end) {
                    endText();
                    state_ = State::Open;
                    ++p;
                }
                break;
            }
            case State::Open: {
                const char c = *p++;
                if (c == '/') {
                    state_ = State::EndTag;
                } else if (c == '!') {
                    bang_ = "<!";
                    state_ = State::Bang;
                } else if (c == '?') {
                    // A processing instruction or the declaration: not kept.
                    state_ = State::Skip;
                } else {
                    ++shape_.nodes;
                    quote_ = 0;
                    previous_ = c;
                    state_ = State::StartTag;
                    if (c == '>') {
                        // "<>": the parse refuses it; counted as an element all the same.
                        opened_ = true;
                        ++depth_;
                        state_ = State::Text;
                    }
                }
                break;
            }
            case State::Bang: {
                bang_ += *p++;
                if (bang_ == "<!--") {
                    tail_[0] = tail_[1] = 0;
                    state_ = State::Comment;
                } else if (bang_ == "<![CDATA[") {
                    ++shape_.nodes;
                    opened_ = false;
                    tail_[0] = tail_[1] = 0;
                    state_ = State::CData;
                } else if (std::string_view("<!--").substr(0, bang_.size()) != bang_ &&
                           std::string_view("<![CDATA[").substr(0, bang_.size()) != bang_) {
                    // A document type: not kept. Stopping at the first '>' never
                    // counts less than the parse makes.
                    state_ = bang_.back() == '>' ? State::Text : State::Skip;
                }
                break;
            }
            case State::Comment:
            case State::CData: {
                const char c = *p++;
                const char close = state_ == State::Comment ? '-' : ']';
                if (c == '>' && tail_[0] == close && tail_[1] == close) state_ = State::Text;
                tail_[0] = tail_[1];
                tail_[1] = c;
                break;
            }
            case State::Skip:
            case State::EndTag: {
                const void* found = std::memchr(p, '>', size_t(end - p));
                if (!found) {
                    p = end;
                    break;
                }
                p = static_cast<const char*>(found) + 1;
                if (state_ == State::EndTag) {
                    opened_ = false;
                    --depth_;
                }
                state_ = State::Text;
                break;
            }
            case State::StartTag: {
                const char c = *p++;
                if (quote_ != 0) {
                    if (c == quote_) quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '=') {
                    ++shape_.attributes;
                } else if (c == '>') {
                    opened_ = previous_ != '/';
                    if (opened_) ++depth_;
                    state_ = State::Text;
                }
                previous_ = c;
                break;
            }
        }
    }
}

ofXmlShape ofXmlMeasurer::shape() const {
    ofXmlShape shape = shape_;
    if (state_ == State::Text && textHasContent_ && !opened_) ++shape.nodes;
    shape.converted = needsConversion(head_);
    // A start tag cut short leaves its element open.
    shape.endsInsideElement = depth_ + (state_ == State::StartTag ? 1 : 0) > 0;
    return shape;
}

ofXmlShape ofMeasureXml(std::string_view text) {
    ofXmlMeasurer measurer;
    measurer.feed(text);
    return measurer.shape();
}

std::string ofXmlLimitFailure(const ofXmlShape& shape, const ofXmlLimits& limits) {
    if (shape.bytes > limits.maxBytes) {
        return "it holds " + std::to_string(shape.bytes) + " bytes, more than the " +
               std::to_string(limits.maxBytes) + " this kind of file may have";
    }
    if (shape.parseBytes() > limits.maxParseBytes) {
        return "its " + std::to_string(shape.nodes) + " elements and texts would take " +
               std::to_string(shape.parseBytes()) + " bytes once read, more than the " +
               std::to_string(limits.maxParseBytes) + " this kind of file may take";
    }
    return {};
}

std::string ofXmlLimitFailure(std::string_view text, const ofXmlLimits& limits) {
    // The byte count first, so that an oversized text is refused without a pass over it.
    if (text.size() > limits.maxBytes) {
        ofXmlShape shape;
        shape.bytes = text.size();
        return ofXmlLimitFailure(shape, limits);
    }
    return ofXmlLimitFailure(ofMeasureXml(text), limits);
}

std::string ofXmlReadBudget::charge(const std::string& file, uint64_t parseBytes) {
    if (std::find(files_.begin(), files_.end(), file) != files_.end()) return {};
    if (parseBytes > max_ - std::min(used_, max_)) {
        return "with the " + std::to_string(files_.size()) + " file(s) read with it, which take " +
               std::to_string(used_) + " bytes, it would take " + std::to_string(used_ + parseBytes) +
               " bytes once read, more than the " + std::to_string(max_) + " they may take together";
    }
    used_ += parseBytes;
    files_.push_back(file);
    return {};
}

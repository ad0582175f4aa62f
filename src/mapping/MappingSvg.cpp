/*
 * Carries one layer's surface and mask shapes to and from SVG. Export turns them into two paths,
 * "surface" and "mask", in a 1000 by 1000 view box. Import finds the path data in the text, splits
 * it into letters and numbers, lets PathBuilder collect shapes in view box units, and then
 * normalises them to the output picture. The functions on text need neither a box nor a file;
 * exportMappingSvg and importMappingSvg add those around them. Failures return false with a
 * message in the error string, and an import reaches the box only once everything required has
 * succeeded.
 */
#include "mapping/MappingSvg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include <glm/geometric.hpp>

#include "platform/file_read_info.h"
#include "platform/files.h"
#include "shaders/RKbox_shader.h"

namespace {

// Plain ASCII tests: they do not depend on the locale, and bytes of other characters, which may be
// negative as char, match none of them.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one decimal number at text[pos] (optional sign, digits, point,
// exponent; full stop whatever the locale). Returns the bytes used, 0 when no
// number starts there.
size_t readNumber(const std::string& text, size_t pos, double* value) {
    size_t i = pos;
    // The sign is taken off here because std::from_chars accepts a minus but no plus. What follows
    // must be a digit or a point, so "+-5" is not a number.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits or a point may follow, so that "inf" and "nan" never read as numbers.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.')) return 0;
    double magnitude = 0.0;
    const char* begin = text.data() + i;
    const auto result = std::from_chars(begin, text.data() + text.size(), magnitude, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    // from_chars leaves magnitude untouched in this case, so infinity is put in for the callers'
    // range checks to refuse. The end pointer still lies behind the whole number, so its digits
    // are not read again.
    if (result.ec == std::errc::result_out_of_range) magnitude = HUGE_VAL;
    *value = negative ? -magnitude : magnitude;
    return size_t(result.ptr - text.data()) - pos;
}

// Scales to the 1000-unit view box: 0.5 becomes "500.000". Values that are not finite become 0,
// and negative zero loses its sign. The buffer suffices for any finite float, which needs at most
// 39 digits before the point.
std::string fixed3(float v) {
    float scaled = v * 1000.0f;
    if (!std::isfinite(scaled) || scaled == 0.0f) scaled = 0.0f;
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), scaled, std::chars_format::fixed, 3);
    return std::string(buffer.data(), result.ptr);
}

std::string point(glm::vec2 p) { return fixed3(p.x) + "," + fixed3(p.y); }

// Walks the outline c0, c1, c2, c3 and back. The bottom and left edges are stored against that
// direction, so h5 comes before h4 (s[9], s[8]) and h7 before h6 (s[11], s[10]).
// importMappingSvgText undoes exactly this order.
std::string surfaceData(const MappingSurface& s) {
    return "M " + point(s[0]) + " C " + point(s[4]) + " " + point(s[5]) + " " + point(s[1]) + " C " + point(s[6]) +
           " " + point(s[7]) + " " + point(s[2]) + " C " + point(s[9]) + " " + point(s[8]) + " " + point(s[3]) +
           " C " + point(s[11]) + " " + point(s[10]) + " " + point(s[0]) + " Z";
}

std::string maskData(const std::vector<MaskShape>& masks) {
    std::string data;
    for (const MaskShape& shape : masks) {
        if (!shape.takesPartInMask()) continue;
        if (!data.empty()) data += " ";
        data += "M " + point(shape.points[0].anchor);
        const size_t n = shape.points.size();
        // The wrap to point 0 writes the closing segment out in full, since Z alone could not
        // carry its curve. The first anchor therefore appears twice: a triangle gives M and three
        // segments, which parseSvgPath reads as four points and folds back to three.
        for (size_t i = 0; i < n; ++i) {
            const MaskPoint& a = shape.points[i];
            const MaskPoint& b = shape.points[(i + 1) % n];
            if (a.smooth || b.smooth) {
                data += " C " + point(a.out) + " " + point(b.in) + " " + point(b.anchor);
            } else {
                data += " L " + point(b.anchor);
            }
        }
        data += " Z";
    }
    // A layer without a shape that cuts shows everywhere, which as a path is the whole picture.
    return data.empty() ? "M 0,0 L 1000,0 L 1000,1000 L 0,1000 Z" : data;
}

// Reads a regular file of at most kMaxSvgBytes through the shared reader,
// which opens the path once without waiting and checks what it opened.
bool readSvgFile(const std::string& path, std::string& text, std::string& error) {
    ofFileReadInfo info;
    std::string read;
    if (!ofReadFile(path, kMaxSvgBytes, read, nullptr, nullptr, info)) {
        switch (info.failure) {
            case ofFileReadInfo::Failure::NotRegular: error = kSvgNotRegularFile; break;
            case ofFileReadInfo::Failure::TooLarge: error = kSvgTooLarge; break;
            default: error = kSvgCouldNotRead; break;
        }
        return false;
    }
    if (read.empty()) {
        // An empty file is reported like an unreadable one. The caller's text is assigned only on
        // success.
        error = kSvgCouldNotRead;
        return false;
    }
    text = std::move(read);
    return true;
}

// The builder of parseSvgPath: the current shape, points and control flags.
class PathBuilder {
public:
    // Shapes go into the caller's vector, which must outlive the builder. Coordinates are absolute
    // and in view box units; relative commands are resolved before they get here.
    explicit PathBuilder(std::vector<MaskShape>& out) : out_(out) {}

    // Starts a new shape, so the one before is stored first. The flags are reset because a smooth
    // command right after a move has no control point to mirror.
    bool moveTo(glm::vec2 p) {
        if (!flushShape()) return false;
        start_ = current_ = p;
        cubic_ = quadratic_ = false;
        return appendStraight(p);
    }
    bool lineTo(glm::vec2 p) {
        current_ = p;
        cubic_ = quadratic_ = false;
        return appendStraight(p);
    }
    bool cubicTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 end) {
        if (!curveTo(c1, c2, end)) return false;
        lastCubic_ = c2;
        cubic_ = true;
        quadratic_ = false;
        return true;
    }
    // Mirrors the previous curve's second control point about the current point: at (10, 0) with
    // the last one at (8, 3), c1 is (12, -3). After a move or a line, c1 is the current point
    // itself.
    bool smoothCubicTo(glm::vec2 c2, glm::vec2 end) {
        const glm::vec2 c1 = cubic_ ? 2.0f * current_ - lastCubic_ : current_;
        return cubicTo(c1, c2, end);
    }
    // Raises the quadratic curve to the same curve as a cubic, whose control points lie two thirds
    // of the way from each end to q. From (0, 0) with q (3, 3) to (6, 0) they are (2, 2) and (4,
    // 2).
    bool quadraticTo(glm::vec2 q, glm::vec2 end) {
        const float f = 0.6666667f;
        const glm::vec2 c1 = current_ + f * (q - current_);
        const glm::vec2 c2 = end + f * (q - end);
        if (!curveTo(c1, c2, end)) return false;
        lastCubic_ = c2;
        lastQuadratic_ = q;
        cubic_ = quadratic_ = true;
        return true;
    }
    // Goes through quadraticTo, which stores the mirrored q, so a run of these commands keeps
    // mirroring from one to the next.
    bool smoothQuadraticTo(glm::vec2 end) {
        const glm::vec2 q = quadratic_ ? 2.0f * current_ - lastQuadratic_ : current_;
        return quadraticTo(q, end);
    }
    // Only marks the shape; it is stored at the next move or at the end of the data. The current
    // point returns to the start, so a relative move after "z" counts from there.
    void closePath() {
        shape_.closed = true;
        current_ = start_;
    }
    // Called before each move and once after the last command; with no points yet, as at the first
    // move, it does nothing.
    bool flushShape() {
        if (shape_.points.empty()) return true;
        if (out_.size() >= kMaxMaskShapesPerLayer) return fail(kSvgTooManyShapes);
        out_.push_back(std::move(shape_));
        // Needed after the move: closed would otherwise stay true and pass to the next shape.
        shape_ = MaskShape();
        return true;
    }

    glm::vec2 current() const { return current_; }
    const char* error() const { return error_; }

private:
    bool fail(const char* text) {
        error_ = text;
        return false;
    }
    // Counts the points of all shapes together, including closing points that are folded away
    // later. Point 4096 still passes, the next one fails.
    bool room() {
        if (++points_ > kMaxMaskPointsPerLayer) return fail(kSvgTooManyPoints);
        return true;
    }
    bool appendStraight(glm::vec2 p) {
        if (!room()) return false;
        shape_.points.push_back(MaskPoint::at(p));
        return true;
    }
    bool curveTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 end) {
        // A curve needs a point to start from, so when the shape is empty the current point
        // becomes its first.
        if (shape_.points.empty() && !appendStraight(current_)) return false;
        if (!room()) return false;
        // The first control point belongs to the point already there, the second to the new one,
        // as MaskShape lays out its segments. The new point's out stays on its anchor until
        // another curve leaves it, so a line that follows remains straight although the point is
        // smooth.
        shape_.points.back().out = c1;
        shape_.points.back().smooth = true;
        shape_.points.push_back(MaskPoint{end, c2, end, true});
        current_ = end;
        return true;
    }

    std::vector<MaskShape>& out_;
    MaskShape shape_;
    glm::vec2 current_{0.0f, 0.0f};
    glm::vec2 start_{0.0f, 0.0f};
    glm::vec2 lastCubic_{0.0f, 0.0f};
    glm::vec2 lastQuadratic_{0.0f, 0.0f};
    bool cubic_ = false;
    bool quadratic_ = false;
    size_t points_ = 0;
    // The message for a failure that never went through fail(), such as the default case in
    // parseSvgPath.
    const char* error_ = kSvgBadCommand;
};

// How many numbers one use of the command takes, or -1 for a letter that is not supported. Z also
// gives -1, so parseSvgPath handles it before asking.
int32_t numbersOf(char upper) {
    switch (upper) {
        case 'M':
        case 'L':
        case 'T': return 2;
        case 'H':
        case 'V': return 1;
        case 'C': return 6;
        case 'S':
        case 'Q': return 4;
        case 'A': return 7;
        default: return -1;
    }
}

// Normalises a point into the view box; false when it lands out of range.
bool normalise(glm::vec2& p, const ofRectangle& box) {
    // With a box from x = 100 of width 400, x = 300 becomes 0.5. The box must have a size above
    // zero. p is overwritten even when the result is false, so callers then drop or replace it.
    p = {(p.x - box.x) / box.width, (p.y - box.y) / box.height};
    return isUsableMappingCoordinate(p.x) && isUsableMappingCoordinate(p.y);
}

}  // namespace

std::vector<SvgPathItem> tokenizeSvgPath(const std::string& data) {
    std::vector<SvgPathItem> items;
    size_t i = 0;
    // Stops one item past the limit, which lets parseSvgPath tell data that is too long from data
    // that just fits.
    while (i < data.size() && items.size() <= kMaxSvgPathItems) {
        const char c = data[i];
        if (isLetter(c)) {
            items.push_back({true, c, 0.0f});
            ++i;
            continue;
        }
        if (isSpace(c) || c == ',') {
            ++i;
            continue;
        }
        double value = 0.0;
        // Numbers need no separator: "10-5" gives 10 and -5, "1.5.5" gives 1.5 and 0.5. An
        // exponent's "e" is consumed here and so never taken for a command.
        const size_t used = readNumber(data, i, &value);
        if (used == 0) {
            // Any other character is stepped over, which also guarantees that the loop moves on.
            ++i;
            continue;
        }
        // Numbers that are not finite or absurdly large are left out, as if missing.
        if (std::isfinite(value) && std::abs(value) <= double(kMaxSvgNumber)) items.push_back({false, 0, float(value)});
        i += used;
    }
    return items;
}

bool readSvgAttribute(const std::string& tag, const std::string& name, std::string& value) {
    if (name.empty()) return false;
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // The name must follow white space and, as checked below, lead to "=". Searching for "d"
        // thus passes over the end of "id" and the start of a longer name.
        if (at == 0 || !isSpace(tag[at - 1])) continue;
        size_t i = at + name.size();
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        const size_t open = tag.find_first_of("\"'", i + 1);
        if (open == std::string::npos) return false;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind. It is returned as written, with entities left undecoded.
        const size_t close = tag.find(tag[open], open + 1);
        if (close == std::string::npos) return false;
        value = tag.substr(open + 1, close - open - 1);
        return true;
    }
    return false;
}

bool findSvgPathData(const std::string& text, const std::string& id, std::string& data) {
    size_t pathStart = std::string::npos;
    if (!id.empty()) {
        size_t at = text.find("id=\"" + id + "\"");
        if (at == std::string::npos) at = text.find("id='" + id + "'");
        if (at == std::string::npos) return false;
        // Searches backwards because the id may stand behind other attributes, "d" included. An
        // empty id takes the first path in the text instead.
        pathStart = text.rfind("<path", at);
    } else {
        pathStart = text.find("<path");
    }
    if (pathStart == std::string::npos) return false;
    const size_t end = text.find('>', pathStart);
    if (end == std::string::npos) return false;
    return readSvgAttribute(text.substr(pathStart, end - pathStart + 1), "d", data);
}

ofRectangle readSvgViewBox(const std::string& text) {
    // Matches the view box mappingSvgText writes, and serves whenever the tag, the attribute or
    // one of its four numbers cannot be used.
    const ofRectangle fallback(0.0f, 0.0f, 1000.0f, 1000.0f);
    const size_t start = text.find("<svg");
    if (start == std::string::npos) return fallback;
    const size_t end = text.find('>', start);
    if (end == std::string::npos) return fallback;
    std::string value;
    if (!readSvgAttribute(text.substr(start, end - start + 1), "viewBox", value)) return fallback;
    // Lets one loop read both "0 0 640 480" and "0,0,640,480". In that box the point (320, 240)
    // later becomes (0.5, 0.5).
    std::replace(value.begin(), value.end(), ',', ' ');
    std::array<double, 4> numbers{};
    size_t count = 0;
    size_t i = 0;
    while (count < 4) {
        while (i < value.size() && isSpace(value[i])) ++i;
        const size_t used = i < value.size() ? readNumber(value, i, &numbers[count]) : 0;
        if (used == 0) break;
        i += used;
        ++count;
    }
    if (count < 4) return fallback;
    for (double n : numbers) {
        if (!std::isfinite(n) || std::abs(n) > double(kMaxSvgNumber)) return fallback;
    }
    // The size becomes a divisor in normalise, so zero and negative sizes are refused.
    if (!(numbers[2] > 0.0) || !(numbers[3] > 0.0)) return fallback;
    return ofRectangle(float(numbers[0]), float(numbers[1]), float(numbers[2]), float(numbers[3]));
}

// Works in two stages: the commands are first turned into shapes in view box units, then each
// shape is tidied and normalised. On failure shapes may be left half built, so callers pass a
// vector of their own and use it only on success.
bool parseSvgPath(const std::string& data, const ofRectangle& viewBox, std::vector<MaskShape>& shapes,
                  std::string& error) {
    shapes.clear();
    const std::vector<SvgPathItem> items = tokenizeSvgPath(data);
    if (items.size() > kMaxSvgPathItems) {
        error = kSvgTooManyPoints;
        return false;
    }
    PathBuilder path(shapes);
    char command = 0;
    size_t i = 0;
    while (i < items.size()) {
        if (items[i].isCommand) {
            command = items[i].letter;
            ++i;
            const char upper = char(std::toupper(static_cast<unsigned char>(command)));
            if (upper == 'Z') {
                path.closePath();
                // Z takes no numbers, so a number right after it is refused for lack of a command.
                command = 0;
                continue;
            }
            if (numbersOf(upper) < 0) {
                error = kSvgBadCommand;
                return false;
            }
        } else if (command == 0) {
            error = kSvgNoCommand;
            return false;
        }
        // The command stays in force until another letter comes, so "L 1,1 2,2" draws two lines,
        // one group of numbers per pass.
        const char upper = char(std::toupper(static_cast<unsigned char>(command)));
        const bool relative = command != upper;
        const size_t need = size_t(numbersOf(upper));
        // Checked before the group is read, so the indexing below stays inside items. A letter
        // inside the group, as in "L 10 M", is refused in the loop.
        if (i + need > items.size()) {
            error = kSvgBadCommand;
            return false;
        }
        std::array<float, 7> n{};
        for (size_t k = 0; k < need; ++k) {
            if (items[i + k].isCommand) {
                error = kSvgBadCommand;
                return false;
            }
            n[k] = items[i + k].number;
        }
        i += need;
        // Fixed before the command runs: both control points and the end of a relative curve count
        // from the point where the curve starts.
        const glm::vec2 origin = relative ? path.current() : glm::vec2(0.0f, 0.0f);
        const auto pt = [&](size_t k) { return origin + glm::vec2(n[k], n[k + 1]); };
        bool ok = true;
        switch (upper) {
            case 'M':
                ok = path.moveTo(pt(0));
                // Further pairs after a move are lines: "m 10,10 5,0" moves to (10, 10) and draws
                // to (15, 10).
                command = relative ? 'l' : 'L';
                break;
            case 'L': ok = path.lineTo(pt(0)); break;
            case 'H': ok = path.lineTo({n[0] + origin.x, path.current().y}); break;
            case 'V': ok = path.lineTo({path.current().x, n[0] + origin.y}); break;
            // An arc becomes a straight line to its end point, the last two of its seven numbers;
            // the other five are read but not used.
            case 'A': ok = path.lineTo(pt(5)); break;
            case 'C': ok = path.cubicTo(pt(0), pt(2), pt(4)); break;
            case 'S': ok = path.smoothCubicTo(pt(0), pt(2)); break;
            case 'Q': ok = path.quadraticTo(pt(0), pt(2)); break;
            case 'T': ok = path.smoothQuadraticTo(pt(0)); break;
            default: ok = false; break;
        }
        if (!ok) {
            error = path.error();
            return false;
        }
    }
    // No move follows the last shape, so it is stored here.
    if (!path.flushShape()) {
        error = path.error();
        return false;
    }
    if (shapes.empty()) {
        error = kSvgTooFewPoints;
        return false;
    }
    // A ten-thousandth of the longer side, 0.1 in a 1000-unit box. It is in view box units, so the
    // comparison has to come before normalising.
    const float tolerance = 0.0001f * std::max(viewBox.width, viewBox.height);
    for (MaskShape& shape : shapes) {
        std::vector<MaskPoint>& points = shape.points;
        // The end of a closing segment repeats the first point. Its incoming handle shapes that
        // segment, so it moves to the first point before the duplicate goes. An exported surface
        // thus shrinks from five points to four, with h6 in the first point's in. At least four
        // points are required so that three remain.
        if (shape.closed && points.size() >= 4 && glm::distance(points.front().anchor, points.back().anchor) <= tolerance) {
            points.front().in = points.back().in;
            points.front().smooth = points.front().smooth || points.back().smooth;
            points.pop_back();
        }
        std::vector<MaskPoint> kept;
        kept.reserve(points.size());
        for (MaskPoint p : points) {
            // The anchor is normalised before the handles because they fall back to it. A point
            // whose anchor is out of range is left out, while an unusable handle only collapses
            // onto its anchor.
            if (!normalise(p.anchor, viewBox)) continue;
            if (!normalise(p.in, viewBox)) p.in = p.anchor;
            if (!normalise(p.out, viewBox)) p.out = p.anchor;
            kept.push_back(p);
        }
        points = std::move(kept);
        // Counted after the removals above; one shape that is too small fails the whole path.
        if (points.size() < 3) {
            error = kSvgTooFewPointsPerShape;
            return false;
        }
    }
    return true;
}

// The two ids are the ones importMappingSvgText looks for, and the view box agrees with the scale
// of fixed3.
std::string mappingSvgText(const MappingLayer& layer) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n";
    text += "  <path id=\"surface\" fill=\"none\" stroke=\"#00b8c8\" d=\"" + surfaceData(layer.surface) + "\"/>\n";
    text += "  <path id=\"mask\" fill=\"#ffffff\" stroke=\"#ffbd4a\" d=\"" + maskData(layer.masks) + "\"/>\n";
    text += "</svg>\n";
    return text;
}

bool exportMappingSvg(RKbox_shader& box, int32_t k, const std::string& path, std::string& error) {
    // A mapping that was never initialised has no surface laid down yet, so there is nothing to
    // export; importing, in contrast, accepts one.
    if (!box.hasAdvancedMapping() || k < 0 || k >= kMappingLayerCount || !box.mappingInitialized) {
        error = kSvgInvalidLayer;
        return false;
    }
    if (path.empty() || !ofWriteFileAtomic(path, mappingSvgText(box.mapping.layers[size_t(k)]))) {
        error = kSvgCouldNotWrite;
        return false;
    }
    return true;
}

bool importMappingSvgText(MappingLayer& layer, const std::string& text, std::string& error) {
    const ofRectangle viewBox = readSvgViewBox(text);
    std::string data;
    // Without usable data under "mask" the first path in the text serves, so a drawing without
    // these ids can be imported as a mask.
    if (!findSvgPathData(text, "mask", data) && !findSvgPathData(text, "", data)) {
        error = kSvgNoPath;
        return false;
    }
    std::vector<MaskShape> masks;
    if (!parseSvgPath(data, viewBox, masks, error)) return false;
    for (MaskShape& shape : masks) {
        // Only closed shapes cut the picture, so outlines left open are closed. parseSvgPath has
        // already refused shapes of fewer than three points.
        if (shape.points.size() > 2) shape.closed = true;
    }
    // The first change to the layer: a failure up to here leaves it as it was.
    layer.masks = std::move(masks);

    std::string surfaceText;
    std::vector<MaskShape> surface;
    std::string ignored;
    // The surface is optional: if it is missing, unreadable or without exactly four points, the
    // layer keeps its own and the import still succeeds with the mask alone.
    if (findSvgPathData(text, "surface", surfaceText) && parseSvgPath(surfaceText, viewBox, surface, ignored) &&
        surface.front().points.size() == 4) {
        const std::vector<MaskPoint>& p = surface.front().points;
        MappingSurface& s = layer.surface;
        for (size_t c = 0; c < 4; ++c) s[c] = p[c].anchor;
        // The reverse of surfaceData: each edge takes the out of the corner it leaves and the in
        // of the corner it reaches. An edge drawn as a line gives handles lying on its corners.
        s[4] = p[0].out;
        s[5] = p[1].in;
        s[6] = p[1].out;
        s[7] = p[2].in;
        s[9] = p[2].out;
        s[8] = p[3].in;
        s[11] = p[3].out;
        s[10] = p[0].in;
    }
    return true;
}

bool importMappingSvg(RKbox_shader& box, int32_t k, const std::string& path, std::string& error) {
    if (!box.hasAdvancedMapping() || k < 0 || k >= kMappingLayerCount) {
        error = kSvgInvalidLayer;
        return false;
    }
    std::string text;
    if (!readSvgFile(path, text, error)) return false;
    // Worked on a copy, so that a failure leaves even an unset mapping as it was.
    MappingLayer layer = box.mapping.layers[size_t(k)];
    // The file may bring no surface, and an unset one has all its points at (0, 0).
    if (!box.mappingInitialized) layer.surface = defaultMappingSurface();
    if (!importMappingSvgText(layer, text, error)) return false;
    // Reached only after a successful import, and done before the store, so nothing it sets up in
    // the layers can replace the imported one.
    box.ensureMappingLayers();
    box.mapping.layers[size_t(k)] = std::move(layer);
    box.markLayerDirty(k);
    return true;
}

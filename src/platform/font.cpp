/*
 * Turns a font file into one RGBA glyph atlas with FreeType, then lays out UTF-8 text as quads
 * that sample it. load() does all the FreeType work on the CPU and needs no GL context; the atlas
 * goes to the texture at the first draw that finds one. layout() is where the pen moves, and
 * measuring and drawing both go through it, so they agree on positions. Its quads point into
 * glyphs_, so they must not outlive a clear() or load().
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "platform/files.h"
#include "platform/gl/renderer.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/window.h"

namespace {

constexpr const char* kModule = "ofTrueTypeFont";
// characterSet() leaves this out, so layout() finds no glyph for it and a malformed byte takes the
// width of one space.
constexpr char32_t kReplacement = 0xFFFD;
// Empty pixels around every glyph in the atlas, so filtering never picks up a neighbour.
constexpr int kPadding = 1;
constexpr int kTabSpaces = 4;

// Decodes the code point starting at text[i] and moves i past it. A malformed
// sequence (bad lead or continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut short) gives U+FFFD and consumes one byte, so decoding always
// resynchronises on the next character.
char32_t nextCodepoint(const std::string& text, size_t& i) {
    uint32_t cp = 0;
    size_t length = 0;
    if (!ofUTF8Decode(text, i, cp, length)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return char32_t(cp);
}

// The ranges are inclusive and skip the control codes 0x7F to 0x9F. The basic set has 95 + 96 =
// 191 characters and the full one 356; load() tries every ordered pair for kerning, so its cost
// grows with the square of this count.
std::vector<char32_t> characterSet(bool full) {
    std::vector<char32_t> set;
    const auto addRange = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) set.push_back(c);
    };
    addRange(0x20, 0x7E);
    addRange(0xA0, 0xFF);
    if (full) {
        addRange(0x100, 0x17F);    // Latin Extended-A
        addRange(0x2010, 0x2027);  // dashes, quotes, bullet, ellipsis
        addRange(0x2030, 0x203A);  // per mille, primes, angle quotes
        set.push_back(0x20AC);     // euro
        set.push_back(0x2122);     // trade mark
    }
    return set;
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    ~FreeTypeLibrary() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
};
struct FreeTypeFace {
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// One rendered glyph before it goes into the atlas.
struct Raster {
    char32_t codepoint = 0;
    // FreeType's glyph index, kept because the kerning lookup takes indices, not code points.
    FT_UInt index = 0;
    float advance = 0.0f;
    // left runs from the pen to the bitmap's first column, top from the baseline up to its first
    // row; both are in pixels.
    int left = 0, top = 0, width = 0, height = 0;
    int atlasX = 0, atlasY = 0;
    std::vector<uint8_t> coverage;  // width x height, rows top to bottom
};

// Copies the bitmap out of FreeType's glyph slot, which the next FT_Load_Glyph overwrites. A glyph
// without ink, such as the space, ends with zero size and no coverage.
void copyCoverage(const FT_Bitmap& bitmap, Raster& raster) {
    raster.width = int(bitmap.width);
    raster.height = int(bitmap.rows);
    raster.coverage.assign(size_t(raster.width) * size_t(raster.height), 0);
    const int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < raster.height; ++y) {
        // A negative pitch means the rows are stored bottom-up.
        const unsigned char* row =
            bitmap.buffer + size_t(bitmap.pitch >= 0 ? y : raster.height - 1 - y) * size_t(pitch);
        uint8_t* dst = raster.coverage.data() + size_t(y) * size_t(raster.width);
        for (int x = 0; x < raster.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Mono bitmaps pack eight pixels to a byte, leftmost in the high bit: x = 10 reads
                // byte 1 with mask 0x80 >> 2 = 0x20. Widening to 0 or 255 gives both modes the
                // same coverage format.
                dst[x] = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
            } else {
                dst[x] = row[x];
            }
        }
    }
}

// Shelf packing, tallest glyphs first. Returns the atlas size.
void pack(std::vector<Raster>& rasters, int& atlasWidth, int& atlasHeight) {
    size_t area = 0;
    int widest = 0;
    std::vector<Raster*> order;
    for (Raster& r : rasters) {
        // Inkless glyphs take no room; layout() makes no quad for them, so their atlas position is
        // not used.
        if (r.width <= 0 || r.height <= 0) continue;
        area += size_t(r.width + kPadding) * size_t(r.height + kPadding);
        widest = std::max(widest, r.width);
        order.push_back(&r);
    }
    // The width doubles until its square holds the padded area and the widest glyph fits between
    // its margins. For 191 glyphs of 12 x 16 the area is 191 * 13 * 17 = 42211, so 64 and 128 are
    // too small and 256 is taken.
    atlasWidth = 64;
    while (size_t(atlasWidth) * size_t(atlasWidth) < area || atlasWidth < widest + 2 * kPadding) atlasWidth *= 2;
    // With the tallest first, the first glyph on a shelf sets its height and little is wasted
    // below the others. The stable sort keeps glyphs of equal height in character order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Raster* a, const Raster* b) { return a->height > b->height; });
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (Raster* r : order) {
        // Starts a new shelf when the glyph and its right margin would pass the edge. The width
        // chosen above ensures that any glyph fits on a fresh shelf.
        if (x + r->width + kPadding > atlasWidth) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        r->atlasX = x;
        r->atlasY = y;
        x += r->width + kPadding;
        rowHeight = std::max(rowHeight, r->height);
    }
    // The height follows the shelves, not the square: the 12 x 16 glyphs above go 19 to a shelf,
    // so 11 shelves end at 171 + 16 + 1 = 188.
    atlasHeight = std::max(y + rowHeight + kPadding, 1);
}

}  // namespace

// Also puts letter spacing and space size back to 1. Since load() begins with this call, spacing
// set before a load is lost.
void ofTrueTypeFont::clear() {
    loaded_ = false;
    size_ = 0;
    lineHeight_ = ascender_ = descender_ = spaceAdvance_ = 0.0f;
    letterSpacing_ = spaceSize_ = 1.0f;
    glyphs_.clear();
    kerning_.clear();
    atlas_.clear();
    texture_.clear();
    textureDirty_ = false;
}

// The previous font is dropped first, so a failed load leaves the object empty rather than with
// its old glyphs.
bool ofTrueTypeFont::load(const std::string& path, int fontSize, bool antialiased, bool fullCharacterSet,
                          bool makeContours, float simplifyAmt, int dpi) {
    (void)makeContours;
    (void)simplifyAmt;
    clear();
    const std::string fullPath = ofToDataPath(path, false);
    if (fontSize <= 0) {
        ofLogError(kModule) << "size " << fontSize << " is not positive, not loading " << fullPath;
        return false;
    }
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(fullPath, ec)) {
            ofLogError(kModule) << "no such font file: " << fullPath;
            return false;
        }
        // The declaration order matters: destructors run in reverse, so the face is released
        // before the library that owns it, on every return path.
        FreeTypeLibrary library;
        FreeTypeFace face;
        if (FT_Init_FreeType(&library.library) != 0) {
            ofLogError(kModule) << "could not start FreeType";
            return false;
        }
        if (FT_New_Face(library.library, fullPath.c_str(), 0, &face.face) != 0) {
            ofLogError(kModule) << "could not read font " << fullPath;
            return false;
        }
        // With a positive dpi the size is in points, passed in 1/64 units: 12 points at 96 dpi
        // gives 12 * 96 / 72 = 16 pixels. Otherwise fontSize is the pixel size itself.
        const FT_Error sizeError =
            dpi > 0 ? FT_Set_Char_Size(face.face, 0, FT_F26Dot6(fontSize) * 64, FT_UInt(dpi), FT_UInt(dpi))
                    : FT_Set_Pixel_Sizes(face.face, 0, FT_UInt(fontSize));
        if (sizeError != 0) {
            ofLogError(kModule) << "font " << fullPath << " has no size " << fontSize;
            return false;
        }

        const FT_Int32 loadFlags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
        std::vector<Raster> rasters;
        for (char32_t cp : characterSet(fullCharacterSet)) {
            Raster r;
            r.codepoint = cp;
            r.index = FT_Get_Char_Index(face.face, FT_ULong(cp));
            // A character the font lacks stays unknown rather than drawing the
            // font's missing-glyph box.
            if (r.index == 0 || FT_Load_Glyph(face.face, r.index, loadFlags) != 0) continue;
            const FT_GlyphSlot slot = face.face->glyph;
            // FreeType gives advances in 1/64 pixel, so 608 means 9.5 pixels.
            r.advance = float(slot->advance.x) / 64.0f;
            r.left = slot->bitmap_left;
            r.top = slot->bitmap_top;
            copyCoverage(slot->bitmap, r);
            rasters.push_back(std::move(r));
        }
        if (rasters.empty()) {
            ofLogError(kModule) << "font " << fullPath << " has none of the characters to load";
            return false;
        }

        int atlasWidth = 0, atlasHeight = 0;
        pack(rasters, atlasWidth, atlasHeight);
        atlas_.allocate(atlasWidth, atlasHeight, 4);
        // Colour is white everywhere and coverage goes into alpha alone, so filtering at a glyph's
        // edge fades it without mixing in a dark colour.
        for (size_t i = 0; i < atlas_.size(); i += 4) atlas_[i] = atlas_[i + 1] = atlas_[i + 2] = 255;
        for (const Raster& r : rasters) {
            for (int y = 0; y < r.height; ++y) {
                for (int x = 0; x < r.width; ++x) {
                    atlas_[atlas_.getPixelIndex(r.atlasX + x, r.atlasY + y) + 3] =
                        r.coverage[size_t(y) * size_t(r.width) + size_t(x)];
                }
            }
            glyphs_[r.codepoint] = Glyph{r.advance, r.left, r.top, r.width, r.height, r.atlasX, r.atlasY};
        }

        // Only non-zero pairs are stored; kerning() reads a missing pair as 0.
        if (FT_HAS_KERNING(face.face)) {
            for (const Raster& a : rasters) {
                for (const Raster& b : rasters) {
                    FT_Vector delta{0, 0};
                    if (FT_Get_Kerning(face.face, a.index, b.index, FT_KERNING_DEFAULT, &delta) == 0 && delta.x != 0) {
                        // The left character fills the high 32 bits: "AV" has key
                        // 0x0000004100000056. It must be widened before the shift, and kerning()
                        // must build the key the same way.
                        kerning_[(uint64_t(a.codepoint) << 32) | uint64_t(b.codepoint)] = float(delta.x) / 64.0f;
                    }
                }
            }
        }

        const FT_Size_Metrics& metrics = face.face->size->metrics;
        ascender_ = float(metrics.ascender) / 64.0f;
        descender_ = float(metrics.descender) / 64.0f;
        lineHeight_ = float(metrics.height) / 64.0f;
        const Glyph* space = findGlyph(U' ');
        // A font without a space glyph gets a quarter of fontSize, so size 16 gives 4 pixels.
        spaceAdvance_ = space != nullptr ? space->advance : float(fontSize) * 0.25f;
        size_ = fontSize;
        loaded_ = true;
        textureDirty_ = true;
        return true;
    } catch (const std::exception& e) {
        // An exception, such as a failed allocation, can come with the atlas or glyph table half
        // filled, hence the second clear().
        ofLogError(kModule) << "could not load font " << fullPath << ": " << e.what();
        clear();
        return false;
    }
}

const ofTrueTypeFont::Glyph* ofTrueTypeFont::findGlyph(char32_t codepoint) const {
    const auto it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? &it->second : nullptr;
}

float ofTrueTypeFont::kerning(char32_t left, char32_t right) const {
    if (kerning_.empty()) return 0.0f;
    const auto it = kerning_.find((uint64_t(left) << 32) | uint64_t(right));
    return it != kerning_.end() ? it->second : 0.0f;
}

// Returns the widest line's advance and, when quads is given, appends to it without clearing. y is
// the first line's baseline: at y = 100 with a line height of 20, the second line of "A\nB" sits
// at 120. Trailing spaces count towards the width.
float ofTrueTypeFont::layout(const std::string& text, float x, float y, std::vector<Quad>* quads) const {
    if (!loaded_) return 0.0f;
    const float spaceWidth = spaceAdvance_ * spaceSize_;
    float penX = 0.0f;
    float lineY = y;
    float widest = 0.0f;
    char32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodepoint(text, i);
        if (cp == U'\n') {
            widest = std::max(widest, penX);
            penX = 0.0f;
            lineY += lineHeight_;
            previous = 0;
            continue;
        }
        // Skipped without moving the pen, so "\r\n" is a single line break.
        if (cp == U'\r') continue;
        // Spaces skip the glyph table even when the font has one, so that spaceSize_ applies.
        // Characters that were not loaded also advance by one space.
        const Glyph* glyph = cp == U' ' || cp == U'\t' ? nullptr : findGlyph(cp);
        if (glyph == nullptr) {
            penX += cp == U'\t' ? spaceWidth * float(kTabSpaces) : spaceWidth;
            // Forgetting the previous character stops kerning from reaching across the gap.
            previous = 0;
            continue;
        }
        if (previous != 0) penX += kerning(previous, cp);
        if (quads != nullptr && glyph->width > 0 && glyph->height > 0) {
            // Whole pixels keep the glyphs as crisp as they were rasterised.
            quads->push_back({glyph, std::round(x + penX) + float(glyph->left), std::round(lineY) - float(glyph->top)});
        }
        // Letter spacing scales the advance only, not kerning or spaces: an advance of 10 at 1.2
        // moves the pen 12.
        penX += glyph->advance * letterSpacing_;
        previous = cp;
    }
    // The last line has no newline to record its width, so it is compared here.
    return std::max(widest, penX);
}

float ofTrueTypeFont::stringWidth(const std::string& text) const {
    return layout(text, 0.0f, 0.0f, nullptr);
}

// This is the height of the ink, not of the lines: text made only of spaces gives 0.
float ofTrueTypeFont::stringHeight(const std::string& text) const {
    return getStringBoundingBox(text, 0.0f, 0.0f).height;
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y) const {
    std::vector<Quad> quads;
    layout(text, x, y, &quads);
    if (quads.empty()) return ofRectangle(x, y, 0.0f, 0.0f);
    // Starting from the first quad rather than from (x, y) keeps the box tight to the ink, which
    // may begin away from the pen.
    float left = quads.front().x, top = quads.front().y;
    float right = left, bottom = top;
    for (const Quad& q : quads) {
        left = std::min(left, q.x);
        top = std::min(top, q.y);
        right = std::max(right, q.x + float(q.glyph->width));
        bottom = std::max(bottom, q.y + float(q.glyph->height));
    }
    return ofRectangle(left, top, right - left, bottom - top);
}

void ofTrueTypeFont::uploadAtlas() const {
    // Without a context the dirty flag stays set, so a later draw tries again.
    if (!textureDirty_ || !ofHasCurrentGLContext()) return;
    texture_.allocate(atlas_);
    textureDirty_ = false;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!loaded_ || text.empty()) return;
    std::vector<Quad> quads;
    layout(text, x, y, &quads);
    drawQuads(quads);
}

void ofTrueTypeFont::drawStrings(const std::vector<ofTextRun>& runs) const {
    if (!loaded_ || runs.empty()) return;
    std::vector<Quad> quads;
    // Quads from all the runs gather in one list and go out in a single draw.
    for (const ofTextRun& run : runs) layout(run.text, run.x, run.y, &quads);
    drawQuads(quads);
}

void ofTrueTypeFont::drawQuads(const std::vector<Quad>& quads) const {
    if (quads.empty()) return;
    uploadAtlas();
    if (!texture_.isAllocated()) return;

    const float atlasWidth = float(atlas_.getWidth());
    const float atlasHeight = float(atlas_.getHeight());
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texcoords;
    positions.reserve(quads.size() * 6);
    texcoords.reserve(quads.size() * 6);
    for (const Quad& q : quads) {
        const Glyph& g = *q.glyph;
        const float x0 = q.x, y0 = q.y, x1 = q.x + float(g.width), y1 = q.y + float(g.height);
        // Atlas pixels become 0 to 1 coordinates: a glyph 12 wide at atlasX 64 in a 256-wide atlas
        // spans u from 0.25 to 0.296875.
        const float u0 = float(g.atlasX) / atlasWidth, v0 = float(g.atlasY) / atlasHeight;
        const float u1 = float(g.atlasX + g.width) / atlasWidth, v1 = float(g.atlasY + g.height) / atlasHeight;
        // Two triangles share the diagonal from (x0, y0) to (x1, y1); the texture coordinates
        // below must keep the same corner order.
        positions.insert(
            positions.end(),
            {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}});
        texcoords.insert(texcoords.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
    }
    morvane::gl::VertexInput input;
    input.mode = GL_TRIANGLES;
    input.positions = positions;
    input.texcoords = texcoords;

    // The caller may have a texture of its own bound for drawing; it is bound again afterwards.
    const GLuint previous = morvane::gl::drawTexture();
    texture_.bind(0);
    morvane::gl::drawVertices(input);
    texture_.unbind(0);
    if (previous != 0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, previous);
        // The renderer's own record is restored along with the GL binding, so that drawTexture()
        // reports the caller's texture again.
        morvane::gl::setDrawTexture(previous);
    }
}

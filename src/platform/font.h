#pragma once
// Text from a TrueType/OpenType font, rasterised once at load into one glyph
// atlas. Positions and sizes are in pixels with y pointing down; a string is
// placed by the start of its first baseline.
//
// Text is UTF-8. The printable Latin-1 characters (32..126, 160..255) are always
// loaded, so accented Latin text (á é í ó ú ñ ¿ ¡) draws; a character outside the
// loaded set, or one the font lacks, draws nothing and advances by the space width.
//
// load() and the metrics need no GL and may be used before a window exists; the
// atlas goes to a texture on the first drawString, on the main thread. Copies
// are cheap and share the atlas.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/texture.h"
#include "platform/pixels.h"
#include "platform/rectangle.h"

// One text placed by the start of its first baseline.
struct ofTextRun {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
};

class ofTrueTypeFont {
public:
    // Loads the font file (path through ofToDataPath). fontSize is the em size in
    // pixels when dpi is 0, otherwise in points at that resolution. fullCharacterSet
    // adds Latin Extended-A, common punctuation (quotes, dashes, ellipsis, bullet)
    // and the euro sign. makeContours and simplifyAmt are accepted for callers'
    // sake; outlines are not kept. On failure logs one error line under
    // "ofTrueTypeFont" and leaves the font empty (not loaded).
    bool load(const std::string& path, int fontSize, bool antialiased = true, bool fullCharacterSet = false,
              bool makeContours = false, float simplifyAmt = 0.3f, int dpi = 0);
    bool isLoaded() const { return loaded_; }
    void clear();

    // Draws with the current colour (alpha from the glyph coverage); (x, y) is the
    // start of the first baseline and "\n" starts a new line getLineHeight() lower.
    // Glyphs are placed on whole pixels, so they stay as crisp as rasterised.
    // Main thread, with a GL context. Nothing happens when the font is not loaded.
    void drawString(const std::string& text, float x, float y) const;
    // Draws every run as drawString would, in one draw call: pages of text
    // in one colour cost about as much as a single string.
    void drawStrings(const std::vector<ofTextRun>& runs) const;

    // Pen distance of the longest line: advances, letter spacing and kerning,
    // trailing spaces included (so it places a caret after the text).
    float stringWidth(const std::string& text) const;
    // Height of the inked box of the text (getStringBoundingBox().height).
    float stringHeight(const std::string& text) const;
    // Tight box around the inked pixels of the text drawn at (x, y), exactly as
    // drawString places them. A text with no ink gives a zero-size box at (x, y).
    ofRectangle getStringBoundingBox(const std::string& text, float x, float y) const;

    // Baseline to baseline distance in pixels; the font's own value until set.
    float getLineHeight() const { return lineHeight_; }
    void setLineHeight(float height) { lineHeight_ = height; }
    // Above the baseline, positive.
    float getAscenderHeight() const { return ascender_; }
    // Below the baseline, negative (or 0).
    float getDescenderHeight() const { return descender_; }
    // The size passed to load(); 0 when not loaded.
    int getSize() const { return size_; }
    // Factor on every glyph's advance (spaces follow the space size); 1 is the
    // font's own spacing.
    float getLetterSpacing() const { return letterSpacing_; }
    void setLetterSpacing(float spacing) { letterSpacing_ = spacing; }
    // Factor on the width of a space (and of tabs, 4 spaces, and unknown characters); 1 is the font's own.
    float getSpaceSize() const { return spaceSize_; }
    void setSpaceSize(float size) { spaceSize_ = size; }

private:
    struct Glyph {
        float advance = 0.0f;
        // Bitmap offset from the pen position: left to the right, top above the baseline.
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        // Top-left corner in the atlas, in pixels.
        int atlasX = 0;
        int atlasY = 0;
    };
    struct Quad {
        const Glyph* glyph;
        float x, y;  // top-left corner on screen
    };

    const Glyph* findGlyph(char32_t codepoint) const;
    float kerning(char32_t left, char32_t right) const;
    // Lays the text out from (x, y): fills `quads` with the inked glyphs (when not
    // null) and returns the widest line's pen distance.
    float layout(const std::string& text, float x, float y, std::vector<Quad>* quads) const;
    // One draw call for the glyphs, tinted by the current colour.
    void drawQuads(const std::vector<Quad>& quads) const;
    void uploadAtlas() const;

    bool loaded_ = false;
    int size_ = 0;
    float lineHeight_ = 0.0f;
    float ascender_ = 0.0f;
    float descender_ = 0.0f;
    float spaceAdvance_ = 0.0f;
    float letterSpacing_ = 1.0f;
    float spaceSize_ = 1.0f;

    std::unordered_map<char32_t, Glyph> glyphs_;
    // Non-zero kerning in pixels, keyed by (left << 32) | right.
    std::unordered_map<uint64_t, float> kerning_;
    // RGBA: white with the coverage as alpha, so the texture draws tinted by the current colour.
    ofPixels atlas_;
    // Made from atlas_ on the first draw. Copies of a font share it; it never
    // changes after that upload.
    mutable ofTexture texture_;
    mutable bool textureDirty_ = false;
};

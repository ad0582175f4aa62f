#pragma once
// A GL_TEXTURE_2D picture on the GPU. Row 0 of the texture is the top of the
// picture, both for uploaded pixels and for framebuffer textures, so texture
// coordinate (0, 0) is the top-left corner everywhere.
//
// ofTexture copies are cheap: copies share one GL texture, which is deleted
// when the last copy goes (only while a GL context is current; otherwise it is
// left to the context). allocate() and clear() detach this copy from the
// others, which keep the old texture.
//
// Main thread only, with a GL context current. One-channel textures (GL_R8,
// GL_R32F, ...) are swizzled to draw as grey with alpha 1; GL_LUMINANCE_ALPHA
// becomes a two-channel texture drawn as grey (red) with alpha (green).

#include <memory>

#include <glm/vec3.hpp>

#include "platform/gl/gl.h"
#include "platform/pixels.h"
#include "platform/rectangle.h"

struct ofTextureData {
    // GL name; 0 when not allocated.
    unsigned int textureID = 0;
    int textureTarget = GL_TEXTURE_2D;
    // The internal format the texture was allocated with, as asked (GL_RGBA,
    // GL_RGBA8, GL_R32F, ...).
    int glInternalFormat = GL_RGBA8;
    // Picture size and allocated size, in pixels (equal for 2D textures).
    float width = 0.0f;
    float height = 0.0f;
    float tex_w = 0.0f;
    float tex_h = 0.0f;
    // Largest texture coordinates of the picture (1 for normalised 2D textures).
    float tex_t = 0.0f;
    float tex_u = 0.0f;
    // When set, draw() shows the texture upside down; the layer's own textures never set it.
    bool bFlipTexture = false;
    bool bAllocated = false;
    int minFilter = GL_LINEAR;
    int magFilter = GL_LINEAR;
    int wrapModeHorizontal = GL_CLAMP_TO_EDGE;
    int wrapModeVertical = GL_CLAMP_TO_EDGE;
};

class ofTexture {
public:
    ofTexture() = default;

    // Allocates an empty texture (contents undefined) of width x height pixels.
    // glFormat and pixelType only document the data later loaded; they default
    // to the ones matching the internal format. Supported internal formats:
    // GL_RGBA/RGBA8/RGBA16/RGBA16F/RGBA32F, GL_RGB/RGB8/RGB16F/RGB32F,
    // GL_RG/RG8/RG16F/RG32F, GL_RED/R8/R16/R16F/R32F, GL_LUMINANCE,
    // GL_LUMINANCE_ALPHA, and GL_BGRA: eight-bit RGBA that the implementation
    // may store blue first, the byte order of X11 windows, so that copying it
    // into such a window can be a plain copy of memory. A size below 1 or
    // another format logs an error and leaves the texture cleared.
    void allocate(int width, int height, int glInternalFormat);
    void allocate(int width, int height, int glInternalFormat, int glFormat, int pixelType);
    // Allocates for the pixels (GL_R8/RGB8/RGBA8, or the 32F formats for float
    // pixels) and uploads them.
    void allocate(const ofPixels& pixels);
    void allocate(const ofFloatPixels& pixels);

    // Uploads pixels (rows top to bottom). A texture not allocated, or of
    // another size or channel count, is allocated for the pixels first.
    void loadData(const ofPixels& pixels);
    void loadData(const ofFloatPixels& pixels);
    // Uploads raw rows (top to bottom, tightly packed) of glFormat (GL_RED, GL_RG,
    // GL_RGB, GL_RGBA) and type (GL_UNSIGNED_BYTE, GL_FLOAT, ...). The size must
    // be the allocated one; a texture not allocated yet is allocated to match.
    void loadData(const void* data, int width, int height, int glFormat, int type = GL_UNSIGNED_BYTE);
    void loadData(const uint8_t* data, int width, int height, int glFormat);
    void loadData(const float* data, int width, int height, int glFormat);

    // Reads the texture back, rows top to bottom: 1 channel for red textures,
    // 3 for RGB ones, 4 otherwise. Nothing when not allocated.
    void readToPixels(ofPixels& pixels) const;
    void readToPixels(ofFloatPixels& pixels) const;

    // Draws the whole texture with the current colour as tint; x, y follow the
    // rect mode. Sizes in pixels; the natural size when not given.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;
    void draw(const ofRectangle& r) const { draw(r.x, r.y, r.width, r.height); }
    // Draws the part sx, sy, sw, sh (pixels of the texture, top-left origin) at x, y, w, h.
    void drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw, float sh) const;
    // The whole texture stretched over a quad given by its corners, the
    // texture's top-left corner at `topLeft`; the rect mode plays no part.
    void draw(const glm::vec3& topLeft, const glm::vec3& topRight, const glm::vec3& bottomRight,
              const glm::vec3& bottomLeft) const;
    void drawSubsection(float x, float y, float w, float h, float sx, float sy) const {
        drawSubsection(x, y, w, h, sx, sy, w, h);
    }

    // Binds the texture to a texture unit. On unit 0 the drawing calls sample it
    // (ofMesh::draw, ofDrawRectangle, ...) until unbind(0).
    void bind(int textureUnit = 0) const;
    void unbind(int textureUnit = 0) const;

    // GL_NEAREST, GL_LINEAR, ... ; GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT, ...
    // Kept across later allocations of this object.
    void setTextureMinMagFilter(int minFilter, int magFilter);
    void setTextureWrap(int wrapModeHorizontal, int wrapModeVertical);
    // Sets one swizzle parameter (GL_TEXTURE_SWIZZLE_R/G/B/A) to a channel
    // (GL_RED ... GL_ALPHA, GL_ZERO, GL_ONE).
    void setSwizzle(int swizzleParameter, int channel);

    bool isAllocated() const { return texData_.bAllocated; }
    float getWidth() const { return texData_.width; }
    float getHeight() const { return texData_.height; }
    ofTextureData& getTextureData() { return texData_; }
    const ofTextureData& getTextureData() const { return texData_; }

    // Lets go of this copy's texture; the GL texture is deleted when no copy holds it.
    void clear();

private:
    struct Name;
    void allocateWithFormat(int width, int height, int internalFormat);
    void applyParameters() const;
    // Draws the quad at `positions` (top-left, top-right, bottom-right, bottom-left) with these texture coordinates.
    void drawCorners(const glm::vec3 (&positions)[4], float u0, float v0, float u1, float v1) const;

    ofTextureData texData_;
    std::shared_ptr<Name> name_;
};

/*
 * Keeps a GL texture behind a shared, reference-counted name, together with a plain record of its
 * size, format and sampling settings. The pixel overloads of allocate and loadData end in the raw
 * loadData, which uploads, and allocateWithFormat is where storage is made. Drawing computes
 * texture coordinates and hands four corners to drawCorners, which lends the texture to the
 * renderer for one draw. Because the renderer may hold draws back, code here that changes a
 * texture's contents or parameters first flushes those draws and afterwards reports the change
 * with noteTextureChanged.
 */
#include "platform/gl/texture.h"

#include <utility>
#include <vector>

#include "platform/gl/graphics.h"
#include "platform/gl/renderer.h"
#include "platform/log.h"
#include "platform/window.h"

// Owns one GL texture name. ofTexture copies hold it through a shared_ptr, so the destructor runs
// when the last of them lets go.
struct ofTexture::Name {
    GLuint id = 0;
    // Recorded at creation, so that the destructor can ask whether objects of that generation
    // still exist before it makes any GL call.
    uint64_t generation = ofGetGLGeneration();
    Name() { glGenTextures(1, &id); }
    ~Name() {
        if (id != 0 && ofGLObjectsAlive(generation)) {
            // A kept draw may still sample it.
            morvane::gl::flushBatchedDraws();
            // Done before the deletion because GL may hand the same number out again for a new
            // texture, which leftover renderer state would then confuse with this one.
            morvane::gl::forgetTexture(id);
            glDeleteTextures(1, &id);
        }
    }
    // A copy would delete the same GL name twice.
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
};

namespace {

enum class Swizzle { None, Grey, GreyAlpha };

// What glTexImage2D needs for one internal format, plus the channel count and the swizzle. The
// default-built value has sized 0, which allocateWithFormat refuses.
struct FormatInfo {
    GLint sized = 0;  // 0: unsupported
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    int channels = 4;
    // Stands last so that the lists in formatInfo can leave it out and get None.
    Swizzle swizzle = Swizzle::None;
};

// Maps the format asked for to the one really stored. For example, GL_LUMINANCE becomes GL_R8 with
// the Grey swizzle, since core profiles have no luminance textures. An unknown format gives the
// default value with sized 0.
FormatInfo formatInfo(int internalFormat) {
    switch (internalFormat) {
        case GL_RGBA:
        case GL_RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
        // Unsized on purpose: given blue-first data, the implementation is
        // free to keep that layout.
        case GL_BGRA: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        case GL_RGBA16: return {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 4};
        case GL_RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_FLOAT, 4};
        case GL_RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 4};
        case GL_RGB:
        case GL_RGB8: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3};
        case GL_RGB16F: return {GL_RGB16F, GL_RGB, GL_FLOAT, 3};
        case GL_RGB32F: return {GL_RGB32F, GL_RGB, GL_FLOAT, 3};
        case GL_RG:
        case GL_RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2};
        case GL_RG16F: return {GL_RG16F, GL_RG, GL_FLOAT, 2};
        case GL_RG32F: return {GL_RG32F, GL_RG, GL_FLOAT, 2};
        case GL_RED:
        case GL_R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, Swizzle::Grey};
        case GL_R16: return {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 1, Swizzle::Grey};
        case GL_R16F: return {GL_R16F, GL_RED, GL_FLOAT, 1, Swizzle::Grey};
        case GL_R32F: return {GL_R32F, GL_RED, GL_FLOAT, 1, Swizzle::Grey};
        case GL_LUMINANCE: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, Swizzle::Grey};
        case GL_LUMINANCE_ALPHA: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, Swizzle::GreyAlpha};
        default: return {};
    }
}

// The upload and read-back format for ofPixels data. There is no case for two channels, as
// ofPixels holds 1, 3 or 4.
GLenum formatForChannels(int channels) {
    switch (channels) {
        case 1: return GL_RED;
        case 3: return GL_RGB;
        default: return GL_RGBA;
    }
}

// The result lies between 1 and 4, so loadData can use it directly as an index into its five-entry
// format tables. GL_BGRA is among those that take the default of 4.
int channelsOfFormat(int glFormat) {
    switch (glFormat) {
        case GL_RED:
        case GL_LUMINANCE: return 1;
        case GL_RG:
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB:
        case GL_BGR: return 3;
        default: return 4;
    }
}

// Binds a texture on the active unit for the guard's lifetime.
class ScopedTexture2D {
public:
    // Both the query and the bind act on the active unit, so the active unit must not change while
    // a guard lives, or the old binding would be restored on the wrong unit.
    explicit ScopedTexture2D(GLuint id) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, id);
    }
    ~ScopedTexture2D() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }
    ScopedTexture2D(const ScopedTexture2D&) = delete;
    ScopedTexture2D& operator=(const ScopedTexture2D&) = delete;

private:
    GLint previous_ = 0;
};

// Tightly packed rows for uploads and read-backs, whatever the row width.
class ScopedPackAlignment {
public:
    // GL's default alignment is 4, which pads rows: an RGB byte row 5 pixels wide has 15 bytes,
    // but GL would step 16 and skew the picture. With alignment 1 it steps 15.
    ScopedPackAlignment() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~ScopedPackAlignment() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_);
        glPixelStorei(GL_PACK_ALIGNMENT, pack_);
    }
    ScopedPackAlignment(const ScopedPackAlignment&) = delete;
    ScopedPackAlignment& operator=(const ScopedPackAlignment&) = delete;

private:
    GLint unpack_ = 4;
    GLint pack_ = 4;
};

// Swizzling is core only from GL 3.3, so a 3.2 context needs the extension.
bool swizzleSupported() { return GLEW_VERSION_3_3 || GLEW_ARB_texture_swizzle; }

// Copies level 0 into pixels, resizing them to fit. The type must match T, because GL writes
// straight into the buffer allocated for T. GL converts from the stored format, so reading a float
// texture as bytes clamps to 0..1: a stored 2.0 comes back as 255.
template <class T>
void readBack(const ofTextureData& data, int internalFormat, ofPixels_<T>& pixels, GLenum type) {
    if (!data.bAllocated) return;
    // ofPixels holds 1, 3 or 4 channels; two-channel textures come back as RGBA.
    const int stored = formatInfo(internalFormat).channels;
    // 1 and 3 stay as they are, while 2 becomes 4; GL then fills the missing blue with 0 and alpha
    // with 1.
    const int channels = stored == 1 || stored == 3 ? stored : 4;
    pixels.allocate(int(data.width), int(data.height), channels);
    morvane::gl::finishBeforeReadBack();
    ScopedTexture2D bound(data.textureID);
    ScopedPackAlignment packing;
    glGetTexImage(GL_TEXTURE_2D, 0, formatForChannels(channels), type, pixels.getData());
}

}  // namespace

void ofTexture::allocate(int width, int height, int glInternalFormat) {
    allocateWithFormat(width, height, glInternalFormat);
}

void ofTexture::allocate(int width, int height, int glInternalFormat, int, int) {
    allocateWithFormat(width, height, glInternalFormat);
}

// The format table is indexed by channel count, and a 0 entry marks a count that is refused. On
// refusal the old texture is let go as well.
void ofTexture::allocate(const ofPixels& pixels) {
    const int formats[] = {0, GL_R8, 0, GL_RGB8, GL_RGBA8};
    const int channels = pixels.getNumChannels();
    // The range tests come before the table lookup, so short-circuiting keeps the index within
    // 0..4.
    if (!pixels.isAllocated() || channels < 1 || channels > 4 || formats[channels] == 0) {
        ofLogError("ofTexture") << "cannot allocate from empty pixels";
        clear();
        return;
    }
    allocateWithFormat(pixels.getWidth(), pixels.getHeight(), formats[channels]);
    // Calls the raw overload on purpose. loadData(pixels) calls allocate(pixels) when nothing is
    // allocated, so after a failed allocation the two would call each other without end.
    loadData(pixels.getData(), pixels.getWidth(), pixels.getHeight(), int(formatForChannels(channels)), GL_UNSIGNED_BYTE);
}

void ofTexture::allocate(const ofFloatPixels& pixels) {
    const int formats[] = {0, GL_R32F, 0, GL_RGB32F, GL_RGBA32F};
    const int channels = pixels.getNumChannels();
    if (!pixels.isAllocated() || channels < 1 || channels > 4 || formats[channels] == 0) {
        ofLogError("ofTexture") << "cannot allocate from empty pixels";
        clear();
        return;
    }
    allocateWithFormat(pixels.getWidth(), pixels.getHeight(), formats[channels]);
    loadData(pixels.getData(), pixels.getWidth(), pixels.getHeight(), int(formatForChannels(channels)), GL_FLOAT);
}

// Clears first, so each early return leaves this object unallocated, while other copies keep the
// old texture. Callers learn of a failure through isAllocated().
void ofTexture::allocateWithFormat(int width, int height, int internalFormat) {
    clear();
    if (!ofHasCurrentGLContext()) {
        ofLogError("ofTexture") << "allocate needs a current GL context";
        return;
    }
    const FormatInfo info = formatInfo(internalFormat);
    if (width < 1 || height < 1 || info.sized == 0) {
        ofLogError("ofTexture") << "cannot allocate " << width << "x" << height << " with internal format 0x" << std::hex
                                << internalFormat;
        return;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (width > maxSize || height > maxSize)) {
        ofLogError("ofTexture") << "cannot allocate " << width << "x" << height << ": larger than " << maxSize;
        return;
    }
    // A new Name rather than a reused one, so that resizing this object cannot alter the texture
    // its former copies still show.
    name_ = std::make_shared<Name>();
    texData_.textureID = name_->id;
    texData_.textureTarget = GL_TEXTURE_2D;
    texData_.glInternalFormat = internalFormat;
    texData_.width = texData_.tex_w = float(width);
    texData_.height = texData_.tex_h = float(height);
    texData_.tex_t = texData_.tex_u = 1.0f;
    texData_.bFlipTexture = false;
    texData_.bAllocated = true;

    ScopedTexture2D bound(name_->id);
    morvane::gl::flushBatchedDraws();
    // No data is passed, so the contents are undefined until an upload.
    glTexImage2D(GL_TEXTURE_2D, 0, info.sized, width, height, 0, info.format, info.type, nullptr);
    morvane::gl::noteTextureChanged(name_->id);
    // Only one mipmap level exists; saying so keeps the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (info.swizzle != Swizzle::None) {
        if (swizzleSupported()) {
            // Shaders then read a stored red of 0.3 as (0.3, 0.3, 0.3, 1). With greyAlpha, red 0.8
            // and green 0.5 read as (0.8, 0.8, 0.8, 0.5).
            const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            const GLint greyAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle == Swizzle::Grey ? grey : greyAlpha);
        } else {
            // Static, so the warning appears once per run and not for every texture.
            static bool warned = false;
            if (!warned) {
                warned = true;
                ofLogWarning("ofTexture") << "texture swizzle unsupported: one-channel textures draw red";
            }
        }
    }
    // A new GL texture starts with a mipmapping filter and repeat wrapping, so the settings kept
    // in texData_ have to be sent again after each allocation.
    applyParameters();
}

// Sends filters and wrap modes to the GL texture. Copies share that texture, so they are drawn
// with the new settings too, although their own texData_ keeps the earlier values.
void ofTexture::applyParameters() const {
    if (!name_) return;
    morvane::gl::flushBatchedDraws();
    ScopedTexture2D bound(name_->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texData_.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texData_.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texData_.wrapModeHorizontal);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texData_.wrapModeVertical);
    morvane::gl::noteTextureChanged(name_->id);
}

void ofTexture::loadData(const ofPixels& pixels) {
    if (!pixels.isAllocated()) return;
    const int channels = pixels.getNumChannels();
    // With size and channel count unchanged, the upload goes into the existing texture and shows
    // in all copies. Otherwise allocate(pixels) makes a new one for this object alone and does the
    // upload itself, hence the return. Only the channel count is compared, so byte pixels can go
    // into a GL_RGBA32F texture and GL converts them.
    if (!isAllocated() || int(getWidth()) != pixels.getWidth() || int(getHeight()) != pixels.getHeight() ||
        formatInfo(texData_.glInternalFormat).channels != channels) {
        allocate(pixels);
        return;
    }
    loadData(pixels.getData(), pixels.getWidth(), pixels.getHeight(), int(formatForChannels(channels)), GL_UNSIGNED_BYTE);
}

void ofTexture::loadData(const ofFloatPixels& pixels) {
    if (!pixels.isAllocated()) return;
    const int channels = pixels.getNumChannels();
    if (!isAllocated() || int(getWidth()) != pixels.getWidth() || int(getHeight()) != pixels.getHeight() ||
        formatInfo(texData_.glInternalFormat).channels != channels) {
        allocate(pixels);
        return;
    }
    loadData(pixels.getData(), pixels.getWidth(), pixels.getHeight(), int(formatForChannels(channels)), GL_FLOAT);
}

// The upload that the other overloads end in. Null data or an empty size is ignored silently; a
// size mismatch is logged and leaves the texture as it was.
void ofTexture::loadData(const void* data, int width, int height, int glFormat, int type) {
    if (data == nullptr || width < 1 || height < 1) return;
    if (!isAllocated()) {
        // Any type other than GL_FLOAT gets eight-bit storage here. To keep 16-bit data at full
        // depth, allocate with a 16-bit format beforehand.
        const bool isFloat = type == GL_FLOAT;
        const int channels = channelsOfFormat(glFormat);
        const int byteFormats[] = {0, GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
        const int floatFormats[] = {0, GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
        allocateWithFormat(width, height, isFloat ? floatFormats[channels] : byteFormats[channels]);
        if (!isAllocated()) return;
    }
    if (width != int(getWidth()) || height != int(getHeight())) {
        ofLogError("ofTexture") << "loadData of " << width << "x" << height << " into a " << getWidth() << "x"
                                << getHeight() << " texture ignored";
        return;
    }
    morvane::gl::flushBatchedDraws();
    ScopedTexture2D bound(name_->id);
    ScopedPackAlignment packing;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GLenum(glFormat), GLenum(type), data);
    morvane::gl::noteTextureChanged(name_->id);
}

void ofTexture::loadData(const uint8_t* data, int width, int height, int glFormat) {
    loadData(static_cast<const void*>(data), width, height, glFormat, GL_UNSIGNED_BYTE);
}

void ofTexture::loadData(const float* data, int width, int height, int glFormat) {
    loadData(static_cast<const void*>(data), width, height, glFormat, GL_FLOAT);
}

void ofTexture::readToPixels(ofPixels& pixels) const {
    readBack(texData_, texData_.glInternalFormat, pixels, GL_UNSIGNED_BYTE);
}

void ofTexture::readToPixels(ofFloatPixels& pixels) const {
    readBack(texData_, texData_.glInternalFormat, pixels, GL_FLOAT);
}

void ofTexture::draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }

void ofTexture::draw(float x, float y, float w, float h) const {
    drawSubsection(x, y, w, h, 0.0f, 0.0f, getWidth(), getHeight());
}

void ofTexture::drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw, float sh) const {
    if (!isAllocated()) return;
    // The rect mode is applied only here, so draw(x, y, w, h) passes its position on unshifted. In
    // centre mode, x = 100 with w = 40 puts the left edge at 80.
    if (ofGetRectMode() == OF_RECTMODE_CENTER) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    // Turns texture pixels into coordinates. In a 200 pixel wide texture with tex_t 1, sx = 50 and
    // sw = 100 give u0 = 0.25 and u1 = 0.75.
    const float u0 = sx / texData_.width * texData_.tex_t;
    const float u1 = (sx + sw) / texData_.width * texData_.tex_t;
    float v0 = sy / texData_.height * texData_.tex_u;
    float v1 = (sy + sh) / texData_.height * texData_.tex_u;
    // Mirrors the coordinates about the picture's middle: 0 and 0.5 become 1 and 0.5, so the part
    // is measured from the other end and drawn inverted.
    if (texData_.bFlipTexture) {
        v0 = texData_.tex_u - v0;
        v1 = texData_.tex_u - v1;
    }
    const glm::vec3 positions[4] = {{x, y, 0.0f}, {x + w, y, 0.0f}, {x + w, y + h, 0.0f}, {x, y + h, 0.0f}};
    drawCorners(positions, u0, v0, u1, v1);
}

void ofTexture::draw(const glm::vec3& topLeft, const glm::vec3& topRight, const glm::vec3& bottomRight,
                     const glm::vec3& bottomLeft) const {
    if (!isAllocated()) return;
    const float u1 = texData_.tex_t;
    float v0 = 0.0f;
    float v1 = texData_.tex_u;
    if (texData_.bFlipTexture) std::swap(v0, v1);
    const glm::vec3 positions[4] = {topLeft, topRight, bottomRight, bottomLeft};
    drawCorners(positions, 0.0f, v0, u1, v1);
}

// Callers check isAllocated() first, since name_ is dereferenced here. The corners must run around
// the quad, because the fan builds triangles from corners 0, 1, 2 and 0, 2, 3.
void ofTexture::drawCorners(const glm::vec3 (&positions)[4], float u0, float v0, float u1, float v1) const {
    const glm::vec2 texcoords[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    morvane::gl::VertexInput in;
    in.mode = GL_TRIANGLE_FAN;
    in.positions = positions;
    in.texcoords = texcoords;

    glActiveTexture(GL_TEXTURE0);
    ScopedTexture2D bound(name_->id);
    // The earlier draw texture is put back after the draw, so a texture the caller bound with
    // bind(0) stays in effect for later shapes.
    const GLuint previous = morvane::gl::drawTexture();
    morvane::gl::setDrawTexture(name_->id);
    morvane::gl::drawVertices(in);
    morvane::gl::setDrawTexture(previous);
}

void ofTexture::bind(int textureUnit) const {
    if (!isAllocated()) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    glBindTexture(GL_TEXTURE_2D, name_->id);
    // Unit 0 is made active again because the binding guards in this code work on whichever unit
    // is active.
    glActiveTexture(GL_TEXTURE0);
    if (textureUnit == 0) morvane::gl::setDrawTexture(name_->id);
}

// Needs no allocated texture, so it checks for a context itself. It clears whatever is bound to
// the unit, even if that is another texture.
void ofTexture::unbind(int textureUnit) const {
    if (!ofHasCurrentGLContext()) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (textureUnit == 0) morvane::gl::setDrawTexture(0);
}

// Works before allocation too: the values are stored, applyParameters returns early without a
// name, and allocateWithFormat applies them later.
void ofTexture::setTextureMinMagFilter(int minFilter, int magFilter) {
    texData_.minFilter = minFilter;
    texData_.magFilter = magFilter;
    applyParameters();
}

void ofTexture::setTextureWrap(int wrapModeHorizontal, int wrapModeVertical) {
    texData_.wrapModeHorizontal = wrapModeHorizontal;
    texData_.wrapModeVertical = wrapModeVertical;
    applyParameters();
}

// Unlike filters and wrap modes, the swizzle is not recorded in texData_, so a later allocation
// drops it and it must be set again. Without a texture or swizzle support nothing happens.
void ofTexture::setSwizzle(int swizzleParameter, int channel) {
    if (!name_ || !swizzleSupported()) return;
    ScopedTexture2D bound(name_->id);
    morvane::gl::flushBatchedDraws();
    glTexParameteri(GL_TEXTURE_2D, GLenum(swizzleParameter), channel);
    morvane::gl::noteTextureChanged(name_->id);
}

// Resets everything but the filters and wrap modes, which carry over to the next allocation. If
// this was the last holder, dropping name_ deletes the GL texture.
void ofTexture::clear() {
    name_.reset();
    ofTextureData fresh;
    fresh.minFilter = texData_.minFilter;
    fresh.magFilter = texData_.magFilter;
    fresh.wrapModeHorizontal = texData_.wrapModeHorizontal;
    fresh.wrapModeVertical = texData_.wrapModeVertical;
    texData_ = fresh;
}

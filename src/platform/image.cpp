/*
 * Moves pictures between files, pixels in memory, GL textures and the screen. A load runs from the
 * file's signature through a size check and the FreeImage decoder to pixels; a save runs from
 * pixels through an encoder in memory to an atomic file write. In ofImage_, methods such as load,
 * resize and grabScreen change pixels_ and then call pixelsChanged(), which marks the texture
 * stale and uploads at once when a GL context is current. Without a context uploadPending_ stays
 * set, and draw() or getTexture() does the upload later.
 */
#include "platform/image.h"

#include <exception>
#include <filesystem>
#include <type_traits>
#include <utility>

#include "platform/files.h"
#include "platform/gl/renderer.h"
#include "platform/image_freeimage.h"
#include "platform/image_limits.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

using morvane::platform::DibPtr;

constexpr const char* kModule = "ofImage";

// Unknown extensions keep their name but get PNG bytes: "out.gif" holds a PNG. loadPixels still
// reads such a file, because it looks at the signature before the extension.
FREE_IMAGE_FORMAT formatForSaving(const std::string& path) {
    const std::string ext = morvane::platform::lowerExtension(path);
    if (ext == "jpg" || ext == "jpeg") return FIF_JPEG;
    if (ext == "bmp") return FIF_BMP;
    if (ext == "tga") return FIF_TARGA;
    if (ext == "tif" || ext == "tiff") return FIF_TIFF;
    return FIF_PNG;
}

// The file bytes of the bitmap in the format; false when the encoder fails.
bool encodePicture(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, int flags, std::string& out) {
    // The stream is closed on every path below, whichever step fails; `ok` carries the first
    // failure down to the end.
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (memory == nullptr) return false;
    bool ok = FreeImage_SaveToMemory(fif, dib, memory, flags) != FALSE;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (ok) ok = FreeImage_AcquireMemory(memory, &data, &size) != FALSE && data != nullptr && size > 0;
    // The acquired buffer belongs to the memory stream, so its bytes must be copied out before
    // FreeImage_CloseMemory frees it.
    if (ok) out.assign(reinterpret_cast<const char*>(data), size_t(size));
    FreeImage_CloseMemory(memory);
    return ok;
}

// Shared by the byte and float loaders; the type of `pixels` picks the dibToPixels overload. The
// destination is emptied first and again after a late failure, so a false return does not leave an
// old or partial picture behind.
template <class Pixels>
bool loadPixels(Pixels& pixels, const std::string& path) {
    pixels.clear();
    morvane::platform::ensureFreeImage();
    const std::string fullPath = ofToDataPath(path);
    try {
        // With an error code the test reports trouble as false instead of throwing. A directory
        // also ends here, before FreeImage sees the path.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(fullPath, ec)) {
            ofLogError(kModule) << "no such file: " << fullPath;
            return false;
        }
        // The signature decides; the extension only helps formats without one.
        FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(fullPath.c_str(), 0);
        if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(fullPath.c_str());
        if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
            ofLogError(kModule) << "not a picture format this program reads: " << fullPath;
            return false;
        }
        // The size the file declares decides before any pixel is decoded.
        ofImageHeader header;
        std::string error;
        // A header that reads well but gives no width skips the size test here; such a picture is
        // measured after decoding instead.
        if (!ofReadImageHeader(fullPath, header, error) ||
            (header.width > 0 && !(error = ofImageSizeError(header.width, header.height)).empty())) {
            ofLogError(kModule) << "could not read picture " << fullPath << ": " << error;
            return false;
        }
        // Photos are shown the way the camera held them.
        const int flags = fif == FIF_JPEG ? JPEG_EXIFROTATE : 0;
        DibPtr dib(FreeImage_Load(fif, fullPath.c_str(), flags));
        // Measured again on the decoded bitmap, which covers headers without a size and photos
        // whose sides were swapped by the EXIF rotation. The assignment also replaces `error`, so
        // the log line below carries this check's text, if there is one.
        if (dib) error = ofImageSizeError(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()));
        if (!dib || !error.empty() || !morvane::platform::dibToPixels(dib.get(), pixels)) {
            ofLogError(kModule) << "could not read picture " << fullPath << (error.empty() ? "" : ": " + error);
            pixels.clear();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ofLogError(kModule) << "could not read picture " << fullPath << ": " << e.what();
        pixels.clear();
        return false;
    }
}

// Clamps before the cast, since converting an out-of-range float to uint8_t is undefined. The
// negated test sends NaN to 0 as well. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
ofPixels toBytes(const ofFloatPixels& floats) {
    ofPixels bytes;
    bytes.allocate(floats.getWidth(), floats.getHeight(), floats.getNumChannels());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const float v = floats[i];
        bytes[i] = !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : uint8_t(v * 255.0f + 0.5f);
    }
    return bytes;
}

// Restores GL_PACK_ALIGNMENT on every path.
class ScopedPackAlignment {
public:
    explicit ScopedPackAlignment(GLint alignment) {
        glGetIntegerv(GL_PACK_ALIGNMENT, &previous_);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    }
    ~ScopedPackAlignment() { glPixelStorei(GL_PACK_ALIGNMENT, previous_); }
    ScopedPackAlignment(const ScopedPackAlignment&) = delete;
    ScopedPackAlignment& operator=(const ScopedPackAlignment&) = delete;

private:
    // 4 is GL's own initial value, so the destructor has a valid alignment to set even if the
    // query writes nothing.
    GLint previous_ = 4;
};

}  // namespace

bool ofLoadImage(ofPixels& pixels, const std::string& path) {
    return loadPixels(pixels, path);
}
bool ofLoadImage(ofFloatPixels& pixels, const std::string& path) {
    return loadPixels(pixels, path);
}

bool ofSaveImage(const ofPixels& pixels, const std::string& path) {
    const std::string fullPath = ofToDataPath(path);
    if (!pixels.isAllocated()) {
        ofLogError(kModule) << "no pixels to write to " << fullPath;
        return false;
    }
    morvane::platform::ensureFreeImage();
    try {
        const FREE_IMAGE_FORMAT fif = formatForSaving(fullPath);
        DibPtr dib = morvane::platform::pixelsToDib(pixels);
        // The alpha channel has to go before encoding because the JPEG encoder takes no 32-bit
        // bitmap. If the conversion fails, `dib` becomes null and the chain below stops before the
        // encoder.
        if (dib && fif == FIF_JPEG && pixels.getNumChannels() == 4) {
            DibPtr rgb(FreeImage_ConvertTo24Bits(dib.get()));
            dib = std::move(rgb);
        }
        const int flags = fif == FIF_JPEG ? JPEG_QUALITYSUPERB : 0;
        // The picture is encoded in memory and written by our own checked
        // writes: the library's file writes do not report a full disk, and
        // would leave an empty picture that then replaced the old one.
        std::string encoded;
        const bool ok = dib && encodePicture(fif, dib.get(), flags, encoded) && ofWriteFileAtomic(fullPath, encoded);
        if (!ok) ofLogError(kModule) << "could not write picture " << fullPath << "; the old file is kept";
        return ok;
    } catch (const std::exception& e) {
        ofLogError(kModule) << "could not write picture " << fullPath << ": " << e.what();
        return false;
    }
}

// Goes through 8-bit pixels, so the format choice, the JPEG handling and the logging are those of
// the byte overload.
bool ofSaveImage(const ofFloatPixels& pixels, const std::string& path) {
    return ofSaveImage(toBytes(pixels), path);
}

bool ofLoadImage(ofTexture& texture, const std::string& path) {
    // Checked before the file is opened, so no decoding is spent on a picture that could not be
    // uploaded.
    if (!ofHasCurrentGLContext()) {
        ofLogError(kModule) << "loading " << path << " into a texture needs a GL context";
        return false;
    }
    ofPixels pixels;
    if (!ofLoadImage(pixels, path)) return false;
    texture.loadData(pixels);
    return texture.isAllocated();
}

// ---- ofImage_ ----

template <class T>
ofImage_<T>::ofImage_(const ofImage_& other) : pixels_(other.pixels_), useTexture_(other.useTexture_) {
    pixelsChanged();
}

template <class T>
ofImage_<T>& ofImage_<T>::operator=(const ofImage_& other) {
    // Without this test a self-assignment would drop a good texture and upload the same pixels
    // again.
    if (this == &other) return *this;
    pixels_ = other.pixels_;
    useTexture_ = other.useTexture_;
    // Leave any texture shared with an earlier copy alone and make a new one.
    texture_.clear();
    pixelsChanged();
    return *this;
}

template <class T>
bool ofImage_<T>::load(const std::string& path) {
    // The overload is chosen by T. Decoding goes into a local, and a failure clears the whole
    // image, so the previous picture does not survive a failed load.
    ofPixels_<T> loaded;
    if (!ofLoadImage(loaded, path)) {
        clear();
        return false;
    }
    pixels_ = std::move(loaded);
    pixelsChanged();
    return true;
}

template <class T>
bool ofImage_<T>::save(const std::string& path) const {
    return ofSaveImage(pixels_, path);
}

template <class T>
void ofImage_<T>::allocate(int width, int height, ofImageType type) {
    pixels_.allocate(width, height, type);
    pixelsChanged();
}

template <class T>
void ofImage_<T>::setFromPixels(const ofPixels_<T>& pixels) {
    pixels_ = pixels;
    pixelsChanged();
}

template <class T>
void ofImage_<T>::setFromPixels(const T* data, int width, int height, ofImageType type) {
    pixels_.setFromPixels(data, width, height, ofPixels_<T>::channelsFor(type));
    pixelsChanged();
}

template <class T>
void ofImage_<T>::clear() {
    pixels_.clear();
    texture_.clear();
    // Nothing is left to upload, so the mark goes together with the pixels.
    uploadPending_ = false;
}

template <class T>
ofTexture& ofImage_<T>::getTexture() {
    // The texture can still be unallocated afterwards: when the image is empty, when textures are
    // switched off, or when no context is current.
    uploadIfPending();
    return texture_;
}

template <class T>
void ofImage_<T>::update() {
    pixelsChanged();
}

template <class T>
void ofImage_<T>::setUseTexture(bool use) {
    if (use == useTexture_) return;
    useTexture_ = use;
    if (use) {
        // Changes made while textures were off did not reach the texture, so the current pixels
        // are sent in full.
        pixelsChanged();
    } else {
        texture_.clear();
        uploadPending_ = false;
    }
}

template <class T>
void ofImage_<T>::draw(float x, float y) const {
    draw(x, y, getWidth(), getHeight());
}

template <class T>
void ofImage_<T>::draw(float x, float y, float width, float height) const {
    if (!useTexture_ || !isAllocated()) return;
    // This works in a const method because texture_ and uploadPending_ are mutable. Without a
    // context the texture may stay unallocated, and the next line then draws nothing.
    uploadIfPending();
    if (texture_.isAllocated()) texture_.draw(x, y, width, height);
}

template <class T>
void ofImage_<T>::setImageType(ofImageType type) {
    const int channels = ofPixels_<T>::channelsFor(type);
    // An empty image, a type without a channel count, or a count the pixels already have changes
    // nothing and costs no upload.
    if (!isAllocated() || channels == 0 || channels == pixels_.getNumChannels()) return;
    pixels_ = pixels_.convertedTo(channels);
    pixelsChanged();
}

template <class T>
void ofImage_<T>::grabScreen(int x, int y, int width, int height) {
    if (width < 1 || height < 1) return;
    if (!ofHasCurrentGLContext()) {
        ofLogError(kModule) << "grabScreen needs a GL context";
        return;
    }
    const int channels = isAllocated() ? pixels_.getNumChannels() : 3;
    const GLenum format = channels == 1 ? GL_RED : channels == 3 ? GL_RGB : GL_RGBA;
    const GLenum type = std::is_same_v<T, float> ? GL_FLOAT : GL_UNSIGNED_BYTE;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Framebuffer targets hold the top of the picture in row 0, the window in its last row.
    const bool window = morvane::gl::currentFramebuffer() == 0;
    // GL counts window rows from the bottom, the caller from the top. In a viewport 600 high at
    // offset 0, y = 10 and height = 100 give 600 - 10 - 100 = 490, so rows 490 to 589 are read.
    const int readY = window ? viewport[1] + viewport[3] - y - height : viewport[1] + y;

    ofPixels_<T> grabbed;
    grabbed.allocate(width, height, channels);
    {
        // GL would otherwise pad rows to its current alignment: at 4, a row of 5 RGB byte pixels
        // takes 16 bytes instead of 15 and would overrun the tightly packed buffer. The block ends
        // right after the read so the old value comes back at once.
        ScopedPackAlignment alignment(1);
        morvane::gl::finishBeforeReadBack();
        glReadPixels(viewport[0] + x, readY, width, height, format, type, grabbed.getData());
    }
    // glReadPixels delivers the lowest row first, so a window grab arrives upside down.
    // Framebuffer rows already start at the top.
    if (window) grabbed.mirror(true, false);
    pixels_ = std::move(grabbed);
    pixelsChanged();
}

template <class T>
void ofImage_<T>::resize(int width, int height) {
    if (width < 1 || height < 1 || !isAllocated()) return;
    if (width == pixels_.getWidth() && height == pixels_.getHeight()) return;
    morvane::platform::ensureFreeImage();
    ofPixels_<T> resized;
    try {
        // Uses the same bitmap conversions as loading and saving. The bitmaps are freed at the end
        // of the try block, and pixels_ stays untouched until the result has passed the check
        // below.
        DibPtr source = morvane::platform::pixelsToDib(pixels_);
        DibPtr scaled(source ? FreeImage_Rescale(source.get(), width, height, FILTER_BICUBIC) : nullptr);
        if (scaled) morvane::platform::dibToPixels(scaled.get(), resized);
    } catch (const std::exception&) {
        resized.clear();
    }
    // The result is judged by its shape, which catches a failed allocation, rescale or conversion
    // and a changed channel count in one place. Unlike load(), a failure here keeps the old
    // picture.
    if (resized.getNumChannels() != pixels_.getNumChannels() || resized.getWidth() != width ||
        resized.getHeight() != height) {
        ofLogError(kModule) << "could not resize a " << pixels_.getWidth() << "x" << pixels_.getHeight()
                            << " picture to " << width << "x" << height;
        return;
    }
    pixels_ = std::move(resized);
    pixelsChanged();
}

template <class T>
void ofImage_<T>::mirror(bool vertical, bool horizontal) {
    pixels_.mirror(vertical, horizontal);
    pixelsChanged();
}

template <class T>
void ofImage_<T>::pixelsChanged() {
    // With textures off no mark is needed, because setUseTexture(true) calls this method again.
    if (!useTexture_) return;
    if (!pixels_.isAllocated()) {
        texture_.clear();
        uploadPending_ = false;
        return;
    }
    // The mark must be set before the call, which returns at once without it. It stays set when no
    // context is current.
    uploadPending_ = true;
    uploadIfPending();
}

template <class T>
void ofImage_<T>::uploadIfPending() const {
    if (!uploadPending_ || !useTexture_ || !pixels_.isAllocated() || !ofHasCurrentGLContext()) return;
    texture_.loadData(pixels_);
    uploadPending_ = false;
}

// The member templates are defined in this file and the header declares these two instantiations
// extern. Another T would need a line here and its own ofLoadImage and ofSaveImage overloads.
template class ofImage_<uint8_t>;
template class ofImage_<float>;

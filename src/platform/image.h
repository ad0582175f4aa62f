#pragma once
// Picture files and images that carry both pixels and a texture.
//
// Files are read and written through FreeImage. Loaded pixels always have rows
// top to bottom and channels in R, G, B(, A) order; palettised pictures become
// grey, RGB or RGBA by their palette (RGBA when any entry is transparent) and
// 16-bit channels are cut to 8. Relative paths go through ofToDataPath.
//
// A file that cannot be read logs one error line under "ofImage" and leaves the
// destination empty; nothing throws.

#include <cstdint>
#include <string>

#include "platform/color.h"
#include "platform/gl/texture.h"
#include "platform/pixels.h"

// Loading and saving pixels needs no GL and may run on any thread.
// Byte sources load into float pixels as 0..1.
bool ofLoadImage(ofPixels& pixels, const std::string& path);
bool ofLoadImage(ofFloatPixels& pixels, const std::string& path);
// The format follows the extension: png, jpg/jpeg, bmp, tga, tif/tiff; any other
// extension (or none) writes PNG. JPEG drops alpha. Float pixels are clamped to
// 0..1 and written as 8-bit. The file is written beside the target and renamed
// over it, so a failed save leaves the old file.
bool ofSaveImage(const ofPixels& pixels, const std::string& path);
bool ofSaveImage(const ofFloatPixels& pixels, const std::string& path);
// Loads the file into the texture. Main thread, with a GL context current.
bool ofLoadImage(ofTexture& texture, const std::string& path);

// Pixels plus an optional texture kept in step with them. Pixel edits through
// getPixels() or setColor() reach the texture on update(); every other change
// (load, setFromPixels, allocate, resize, mirror, setImageType, grabScreen)
// uploads at once when a GL context is current, or on the next draw() or
// getTexture() otherwise, so an image can be filled before a window exists.
//
// Copies hold their own pixels and their own texture. Main thread for anything
// that touches the texture.
template <class T>
class ofImage_ {
public:
    ofImage_() = default;
    explicit ofImage_(const std::string& path) { load(path); }
    ofImage_(const ofImage_& other);
    ofImage_& operator=(const ofImage_& other);
    ofImage_(ofImage_&&) noexcept = default;
    ofImage_& operator=(ofImage_&&) noexcept = default;

    // On failure the image is left empty.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

    // Zeroed pixels of the size and type.
    void allocate(int width, int height, ofImageType type);
    void setFromPixels(const ofPixels_<T>& pixels);
    void setFromPixels(const T* data, int width, int height, ofImageType type);
    void clear();

    ofPixels_<T>& getPixels() { return pixels_; }
    const ofPixels_<T>& getPixels() const { return pixels_; }
    // Uploads pending pixels first when a context is current.
    ofTexture& getTexture();
    const ofTexture& getTexture() const { return texture_; }
    // Sends the pixels to the texture (after edits through getPixels or setColor).
    void update();

    // Off: no texture is made (pixels only) and draw() does nothing. On by default.
    void setUseTexture(bool use);
    bool isUsingTexture() const { return useTexture_; }

    // Draws the texture with the current colour as tint; x, y follow the rect mode.
    void draw(float x, float y) const;
    void draw(float x, float y, float width, float height) const;

    float getWidth() const { return float(pixels_.getWidth()); }
    float getHeight() const { return float(pixels_.getHeight()); }
    bool isAllocated() const { return pixels_.isAllocated(); }
    ofImageType getImageType() const { return pixels_.getImageType(); }
    // Converts the pixels (grey is the mean of RGB, added alpha is opaque).
    void setImageType(ofImageType type);

    // Reads the w x h region at (x, y) of what is being drawn to (the window or the
    // bound framebuffer) into the pixels, upright; x, y are measured from the
    // top-left corner of the current viewport. Keeps the image type (RGB when the
    // image was empty). Main thread, with a GL context current.
    void grabScreen(int x, int y, int width, int height);

    // Resamples to the new size (bicubic). Sizes below 1 are ignored.
    void resize(int width, int height);
    void mirror(bool vertical, bool horizontal);

    // Outside the picture: transparent black, and setColor does nothing.
    ofColor_<T> getColor(int x, int y) const { return pixels_.getColor(x, y); }
    void setColor(int x, int y, const ofColor_<T>& color) { pixels_.setColor(x, y, color); }

private:
    // Uploads now when a context is current, otherwise on the next draw or getTexture.
    void pixelsChanged();
    void uploadIfPending() const;

    ofPixels_<T> pixels_;
    mutable ofTexture texture_;
    mutable bool uploadPending_ = false;
    bool useTexture_ = true;
};

using ofImage = ofImage_<uint8_t>;
using ofFloatImage = ofImage_<float>;

extern template class ofImage_<uint8_t>;
extern template class ofImage_<float>;

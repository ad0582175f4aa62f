#pragma once
// CPU-side pictures: rows top to bottom, channels interleaved (1 grey, 3 RGB, 4 RGBA).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/color.h"

enum ofImageType {
    OF_IMAGE_GRAYSCALE = 0,
    OF_IMAGE_COLOR,
    OF_IMAGE_COLOR_ALPHA,
    OF_IMAGE_UNDEFINED
};

template <class T>
class ofPixels_ {
public:
    ofPixels_() = default;

    // Allocates width x height x channels values, set to zero. A size of zero or
    // less, or a channel count other than 1, 3 or 4, leaves the pixels empty.
    void allocate(int width, int height, int channels);
    void allocate(int width, int height, ofImageType type) { allocate(width, height, channelsFor(type)); }
    // Copies from memory laid out as this class lays it out.
    void setFromPixels(const T* data, int width, int height, int channels);
    void clear();
    void set(T value);

    bool isAllocated() const { return !data_.empty(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getNumChannels() const { return channels_; }
    ofImageType getImageType() const;
    size_t size() const { return data_.size(); }
    size_t getTotalBytes() const { return data_.size() * sizeof(T); }

    T* getData() { return data_.data(); }
    const T* getData() const { return data_.data(); }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    // Index of the first channel of pixel (x, y).
    size_t getPixelIndex(int x, int y) const { return (size_t(y) * size_t(width_) + size_t(x)) * size_t(channels_); }

    // Outside the picture, getColor answers transparent black and setColor does nothing.
    ofColor_<T> getColor(int x, int y) const;
    void setColor(int x, int y, const ofColor_<T>& color);

    // Flips in place.
    void mirror(bool vertically, bool horizontally);
    // A copy converted to another channel count (grey is the mean of RGB; alpha added opaque).
    ofPixels_ convertedTo(int channels) const;

    static int channelsFor(ofImageType type) {
        switch (type) {
            case OF_IMAGE_GRAYSCALE: return 1;
            case OF_IMAGE_COLOR: return 3;
            case OF_IMAGE_COLOR_ALPHA: return 4;
            default: return 0;
        }
    }

private:
    std::vector<T> data_;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
};

using ofPixels = ofPixels_<uint8_t>;
using ofFloatPixels = ofPixels_<float>;

extern template class ofPixels_<uint8_t>;
extern template class ofPixels_<float>;

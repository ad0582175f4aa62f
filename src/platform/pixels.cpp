/*
 * Stores pictures as one flat array and does its pixel work through getColor and setColor, which
 * hide the channel count. allocate is the gate: it admits only 1, 3 or 4 channels and positive
 * sizes, and otherwise leaves everything at zero, so the other methods can rely on the array
 * matching the dimensions. The templates are compiled here for the two element types listed at the
 * end.
 */
#include "platform/pixels.h"

#include <algorithm>

template <class T>
void ofPixels_<T>::allocate(int width, int height, int channels) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) {
        clear();
        return;
    }
    width_ = width;
    height_ = height;
    channels_ = channels;
    // Widened before multiplying, so a large picture does not overflow int. assign also zeroes
    // storage that is reused.
    data_.assign(size_t(width) * size_t(height) * size_t(channels), T(0));
}

template <class T>
void ofPixels_<T>::setFromPixels(const T* data, int width, int height, int channels) {
    // data must not point into this object, because allocate overwrites or replaces the storage
    // before the copy. A null data leaves a zeroed picture.
    allocate(width, height, channels);
    if (isAllocated() && data != nullptr) std::copy(data, data + data_.size(), data_.begin());
}

template <class T>
void ofPixels_<T>::clear() {
    data_.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    data_.shrink_to_fit();
    width_ = height_ = channels_ = 0;
}

template <class T>
void ofPixels_<T>::set(T value) {
    std::fill(data_.begin(), data_.end(), value);
}

template <class T>
ofImageType ofPixels_<T>::getImageType() const {
    switch (channels_) {
        case 1: return OF_IMAGE_GRAYSCALE;
        case 3: return OF_IMAGE_COLOR;
        case 4: return OF_IMAGE_COLOR_ALPHA;
        default: return OF_IMAGE_UNDEFINED;
    }
}

template <class T>
ofColor_<T> ofPixels_<T>::getColor(int x, int y) const {
    ofColor_<T> c;
    // An empty picture has width and height 0, so every position fails here and data_ is not
    // touched.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        c.r = c.g = c.b = c.a = T(0);
        return c;
    }
    const size_t i = getPixelIndex(x, y);
    switch (channels_) {
        case 1:
            c.r = c.g = c.b = data_[i];
            c.a = ofColor_<T>::limit();
            break;
        case 3:
            c.r = data_[i];
            c.g = data_[i + 1];
            c.b = data_[i + 2];
            c.a = ofColor_<T>::limit();
            break;
        default:
            c.r = data_[i];
            c.g = data_[i + 1];
            c.b = data_[i + 2];
            c.a = data_[i + 3];
            break;
    }
    return c;
}

template <class T>
void ofPixels_<T>::setColor(int x, int y, const ofColor_<T>& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i = getPixelIndex(x, y);
    switch (channels_) {
        case 1:
            // Summed as float, so bytes cannot wrap. For bytes the mean is cut, not rounded: 10,
            // 20 and 25 give 18.33, stored as 18.
            data_[i] = T((float(c.r) + float(c.g) + float(c.b)) / 3.0f);
            break;
        case 3:
            data_[i] = c.r;
            data_[i + 1] = c.g;
            data_[i + 2] = c.b;
            break;
        default:
            data_[i] = c.r;
            data_[i + 1] = c.g;
            data_[i + 2] = c.b;
            data_[i + 3] = c.a;
            break;
    }
}

template <class T>
void ofPixels_<T>::mirror(bool vertically, bool horizontally) {
    if (!isAllocated()) return;
    const size_t rowLen = size_t(width_) * size_t(channels_);
    if (vertically) {
        // Stops at half the height, or each pair would be swapped back. With 5 rows, 0 and 4 then
        // 1 and 3 trade places, and row 2 stays.
        for (int y = 0; y < height_ / 2; ++y) {
            std::swap_ranges(data_.begin() + ptrdiff_t(size_t(y) * rowLen), data_.begin() + ptrdiff_t(size_t(y + 1) * rowLen),
                             data_.begin() + ptrdiff_t(size_t(height_ - 1 - y) * rowLen));
        }
    }
    if (horizontally) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_ / 2; ++x) {
                const size_t a = getPixelIndex(x, y);
                const size_t b = getPixelIndex(width_ - 1 - x, y);
                // Whole pixels trade places channel by channel, so RGB order is kept.
                for (int c = 0; c < channels_; ++c) std::swap(data_[a + size_t(c)], data_[b + size_t(c)]);
            }
        }
    }
}

template <class T>
ofPixels_<T> ofPixels_<T>::convertedTo(int channels) const {
    ofPixels_ out;
    out.allocate(width_, height_, channels);
    // An unsupported channel count gives an empty result, as does an empty source.
    if (!out.isAllocated() || !isAllocated()) return out;
    for (int y = 0; y < height_; ++y) {
        // Going to fewer channels loses data: RGBA to RGB drops alpha, and grey turned back into
        // RGB stays grey.
        for (int x = 0; x < width_; ++x) out.setColor(x, y, getColor(x, y));
    }
    return out;
}

// The header declares these two extern, so other sources link to them; a further element type
// needs its own line here and there.
template class ofPixels_<uint8_t>;
template class ofPixels_<float>;

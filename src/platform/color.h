/*
 * Holds a colour as four channels of one type and converts it between byte and float scales, hex
 * numbers and hue, saturation and brightness. The constructors, and the setters and conversions
 * built on them, pass float input through clampChannel, so results stay within 0..limit(). Writing
 * a field directly or through operator[] skips that clamp. The HSB code divides by limit() first,
 * so the same arithmetic serves bytes and floats.
 */
#pragma once
// Colours as value types: ofColor holds 8-bit channels, ofFloatColor 0..1 floats.

#include <algorithm>
#include <cstdint>
#include <type_traits>

template <class T>
struct ofColor_ {
    // A default-constructed colour is opaque white, since each channel starts at full scale.
    T r = limit();
    T g = limit();
    T b = limit();
    T a = limit();

    // The full-scale value of a channel: 255 for bytes, 1 for floats.
    static constexpr T limit() {
        if constexpr (std::is_floating_point_v<T>) {
            return T(1);
        } else {
            return T(255);
        }
    }

    constexpr ofColor_() = default;
    constexpr ofColor_(float red, float green, float blue, float alpha = float(limit()))
        : r(clampChannel(red)), g(clampChannel(green)), b(clampChannel(blue)), a(clampChannel(alpha)) {}
    // Grey with alpha.
    constexpr explicit ofColor_(float grey, float alpha = float(limit()))
        : r(clampChannel(grey)), g(clampChannel(grey)), b(clampChannel(grey)), a(clampChannel(alpha)) {}
    // Conversion between channel types, rescaling to the new full scale.
    template <class U>
    constexpr ofColor_(const ofColor_<U>& other)
        : r(rescale(other.r)), g(rescale(other.g)), b(rescale(other.b)), a(rescale(other.a)) {}

    void set(float red, float green, float blue, float alpha = float(limit())) { *this = ofColor_(red, green, blue, alpha); }
    void set(float grey, float alpha = float(limit())) { *this = ofColor_(grey, alpha); }

    // Reads 0xRRGGBB and ignores higher bits; alpha comes separately, on the channel's own scale.
    // For floats s is 1/255, so 0xff8000 gives r 1, g about 0.502 and b 0.
    static constexpr ofColor_ fromHex(uint32_t hex, float alpha = float(limit())) {
        const float s = float(limit()) / 255.0f;
        return ofColor_(float((hex >> 16) & 0xff) * s, float((hex >> 8) & 0xff) * s, float(hex & 0xff) * s, alpha);
    }
    // Goes through an 8-bit copy so that float channels are rounded to bytes before packing. Alpha
    // is dropped.
    uint32_t getHex() const {
        const ofColor_<uint8_t> c(*this);
        return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
    }

    // Hue, saturation and brightness on the channel's own scale (0..255 or 0..1).
    static ofColor_ fromHsb(float hue, float saturation, float brightness, float alpha = float(limit()));
    float getHue() const;
    float getSaturation() const;
    float getBrightness() const;
    void getHsb(float& hue, float& saturation, float& brightness) const;

    // The amount is not clamped, only the resulting channels: going from 100 to 200 by 2 gives
    // 300, stored as 255 in a byte colour. Alpha is blended too.
    ofColor_ getLerped(const ofColor_& target, float amount) const {
        return ofColor_(float(r) + (float(target.r) - float(r)) * amount, float(g) + (float(target.g) - float(g)) * amount,
                        float(b) + (float(target.b) - float(b)) * amount, float(a) + (float(target.a) - float(a)) * amount);
    }

    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }

    // An index other than 0, 1 or 2 reaches alpha, so one out of range goes unnoticed.
    T& operator[](int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    const T& operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }

    static const ofColor_ white, black, red, green, blue, gray, yellow, cyan, magenta;

private:
    static constexpr T clampChannel(float v) {
        const float hi = float(limit());
        if (!(v >= 0.0f)) v = 0.0f;  // also maps NaN to 0
        if (v > hi) v = hi;
        if constexpr (std::is_floating_point_v<T>) {
            return T(v);
        } else {
            // The cast truncates, so adding a half rounds to nearest: 127.5 becomes 128. The clamp
            // must come first, because converting a float outside the byte range is undefined; at
            // the top, 255.5 still truncates to 255.
            return T(v + 0.5f);
        }
    }
    template <class U>
    static constexpr T rescale(U v) {
        return clampChannel(float(v) * float(limit()) / float(ofColor_<U>::limit()));
    }
};

template <class T>
ofColor_<T> ofColor_<T>::fromHsb(float hue, float saturation, float brightness, float alpha) {
    const float L = float(limit());
    const float h = std::clamp(hue / L, 0.0f, 1.0f) * 6.0f;
    const float s = std::clamp(saturation / L, 0.0f, 1.0f);
    const float v = std::clamp(brightness / L, 0.0f, 1.0f);
    // Full hue gives h = 6, which the modulo folds back to sector 0, so both ends of the scale are
    // red.
    const int sector = int(h) % 6;
    const float f = h - float(int(h));
    // p is the lowest channel, while q falls and t rises as f crosses the sector. A float hue of
    // 0.25 at full saturation and brightness gives h 1.5, sector 1, f 0.5 and q 0.5, hence (0.5,
    // 1, 0).
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float rr = v, gg = t, bb = p;
    switch (sector) {
        case 0: rr = v; gg = t; bb = p; break;
        case 1: rr = q; gg = v; bb = p; break;
        case 2: rr = p; gg = v; bb = t; break;
        case 3: rr = p; gg = q; bb = v; break;
        case 4: rr = t; gg = p; bb = v; break;
        default: rr = v; gg = p; bb = q; break;
    }
    return ofColor_(rr * L, gg * L, bb * L, alpha);
}

template <class T>
void ofColor_<T>::getHsb(float& hue, float& saturation, float& brightness) const {
    const float L = float(limit());
    const float rr = float(r) / L, gg = float(g) / L, bb = float(b) / L;
    const float mx = std::max({rr, gg, bb});
    const float mn = std::min({rr, gg, bb});
    const float d = mx - mn;
    brightness = mx * L;
    // Black would divide by zero here, so its saturation is 0; greys have d = 0 and keep hue 0
    // below.
    saturation = mx > 0.0f ? (d / mx) * L : 0.0f;
    float h = 0.0f;
    if (d > 0.0f) {
        if (mx == rr) {
            h = (gg - bb) / d;
            // Reds leaning to blue come out negative and wrap round: (1, 0, 0.5) gives -0.5, then
            // 5.5, and a hue of about 0.917. Left negative, fromHsb would clamp it to 0 and return
            // plain red.
            if (h < 0.0f) h += 6.0f;
        } else if (mx == gg) {
            h = (bb - rr) / d + 2.0f;
        } else {
            h = (rr - gg) / d + 4.0f;
        }
        h /= 6.0f;
    }
    hue = h * L;
}

template <class T>
float ofColor_<T>::getHue() const {
    float h, s, b;
    getHsb(h, s, b);
    return h;
}
template <class T>
float ofColor_<T>::getSaturation() const {
    float h, s, b;
    getHsb(h, s, b);
    return s;
}
template <class T>
float ofColor_<T>::getBrightness() const {
    float h, s, b;
    getHsb(h, s, b);
    return b;
}

template <class T>
const ofColor_<T> ofColor_<T>::white = ofColor_<T>(float(ofColor_<T>::limit()), float(ofColor_<T>::limit()), float(ofColor_<T>::limit()));
template <class T>
const ofColor_<T> ofColor_<T>::black = ofColor_<T>(0.0f, 0.0f, 0.0f);
template <class T>
const ofColor_<T> ofColor_<T>::red = ofColor_<T>(float(ofColor_<T>::limit()), 0.0f, 0.0f);
template <class T>
const ofColor_<T> ofColor_<T>::green = ofColor_<T>(0.0f, float(ofColor_<T>::limit()), 0.0f);
template <class T>
const ofColor_<T> ofColor_<T>::blue = ofColor_<T>(0.0f, 0.0f, float(ofColor_<T>::limit()));
// Half of 255 is 127.5, which the constructor rounds to 128 in a byte colour.
template <class T>
const ofColor_<T> ofColor_<T>::gray = ofColor_<T>(float(ofColor_<T>::limit()) / 2.0f, float(ofColor_<T>::limit()) / 2.0f, float(ofColor_<T>::limit()) / 2.0f);
template <class T>
const ofColor_<T> ofColor_<T>::yellow = ofColor_<T>(float(ofColor_<T>::limit()), float(ofColor_<T>::limit()), 0.0f);
template <class T>
const ofColor_<T> ofColor_<T>::cyan = ofColor_<T>(0.0f, float(ofColor_<T>::limit()), float(ofColor_<T>::limit()));
template <class T>
const ofColor_<T> ofColor_<T>::magenta = ofColor_<T>(float(ofColor_<T>::limit()), 0.0f, float(ofColor_<T>::limit()));

using ofColor = ofColor_<uint8_t>;
using ofFloatColor = ofColor_<float>;

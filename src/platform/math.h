#pragma once
// Scalar helpers, random numbers and noise.
//
// The scalar helpers take any arithmetic types and compute in at least float
// precision: ofMap(i, 0, 100, 0, 1) with an int i gives a float, a double
// argument makes the result double. ofClamp keeps integer types integer.

#include <algorithm>
#include <cmath>
#include <type_traits>

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TWO_PI = 6.28318530717958647693;
inline constexpr double HALF_PI = 1.57079632679489661923;
inline constexpr double DEG_TO_RAD = PI / 180.0;
inline constexpr double RAD_TO_DEG = 180.0 / PI;

template <class T>
concept ofArithmetic = std::is_arithmetic_v<T>;

// The type the real-valued helpers compute and answer in.
template <class... T>
using ofRealType = std::common_type_t<float, T...>;

// value limited to [min, max]; min wins when min > max.
template <ofArithmetic V, ofArithmetic A, ofArithmetic B>
constexpr std::common_type_t<V, A, B> ofClamp(V value, A min, B max) {
    using R = std::common_type_t<V, A, B>;
    const R v = R(value);
    const R lo = R(min);
    const R hi = R(max);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Maps value from [inMin, inMax] onto [outMin, outMax], extrapolating outside
// unless `clamp` (which then limits to the output range, in either direction).
// An empty input range (inMin == inMax) gives outMin.
template <ofArithmetic V, ofArithmetic A, ofArithmetic B, ofArithmetic C, ofArithmetic D>
constexpr ofRealType<V, A, B, C, D> ofMap(V value, A inMin, B inMax, C outMin, D outMax, bool clamp = false) {
    using R = ofRealType<V, A, B, C, D>;
    const R in0 = R(inMin);
    const R in1 = R(inMax);
    const R out0 = R(outMin);
    const R out1 = R(outMax);
    if (in0 == in1) return out0;
    const R out = (R(value) - in0) / (in1 - in0) * (out1 - out0) + out0;
    if (!clamp) return out;
    return out0 < out1 ? ofClamp(out, out0, out1) : ofClamp(out, out1, out0);
}

template <ofArithmetic A, ofArithmetic B, ofArithmetic T>
constexpr ofRealType<A, B, T> ofLerp(A start, B stop, T amount) {
    using R = ofRealType<A, B, T>;
    return R(start) + (R(stop) - R(start)) * R(amount);
}

// Where value lies in [min, max], as 0..1 clamped; an empty range gives 0.
template <ofArithmetic V, ofArithmetic A, ofArithmetic B>
constexpr ofRealType<V, A, B> ofNormalize(V value, A min, B max) {
    using R = ofRealType<V, A, B>;
    if (R(min) == R(max)) return R(0);
    return ofClamp((R(value) - R(min)) / (R(max) - R(min)), R(0), R(1));
}

// min <= value <= max.
template <ofArithmetic V, ofArithmetic A, ofArithmetic B>
constexpr bool ofInRange(V value, A min, B max) {
    using R = std::common_type_t<V, A, B>;
    return R(min) <= R(value) && R(value) <= R(max);
}

template <ofArithmetic A, ofArithmetic B, ofArithmetic C, ofArithmetic D>
ofRealType<A, B, C, D> ofDistSquared(A x1, B y1, C x2, D y2) {
    using R = ofRealType<A, B, C, D>;
    const R dx = R(x2) - R(x1);
    const R dy = R(y2) - R(y1);
    return dx * dx + dy * dy;
}
template <ofArithmetic A, ofArithmetic B, ofArithmetic C, ofArithmetic D>
ofRealType<A, B, C, D> ofDist(A x1, B y1, C x2, D y2) {
    return std::sqrt(ofDistSquared(x1, y1, x2, y2));
}
template <ofArithmetic A, ofArithmetic B, ofArithmetic C, ofArithmetic D, ofArithmetic E, ofArithmetic F>
ofRealType<A, B, C, D, E, F> ofDistSquared(A x1, B y1, C z1, D x2, E y2, F z2) {
    using R = ofRealType<A, B, C, D, E, F>;
    const R dx = R(x2) - R(x1);
    const R dy = R(y2) - R(y1);
    const R dz = R(z2) - R(z1);
    return dx * dx + dy * dy + dz * dz;
}
template <ofArithmetic A, ofArithmetic B, ofArithmetic C, ofArithmetic D, ofArithmetic E, ofArithmetic F>
ofRealType<A, B, C, D, E, F> ofDist(A x1, B y1, C z1, D x2, E y2, F z2) {
    return std::sqrt(ofDistSquared(x1, y1, z1, x2, y2, z2));
}

// value brought into [from, to) by adding or removing whole periods (to - from);
// the bounds may come in either order. An empty range gives `to`.
template <ofArithmetic V, ofArithmetic A, ofArithmetic B>
ofRealType<V, A, B> ofWrap(V value, A from, B to) {
    using R = ofRealType<V, A, B>;
    R lo = R(from);
    R hi = R(to);
    if (lo > hi) std::swap(lo, hi);
    const R period = hi - lo;
    if (period == R(0)) return hi;
    const R wrapped = R(value) - period * std::floor((R(value) - lo) / period);
    // Rounding can land a value just below `lo` exactly on `hi`.
    return wrapped >= hi ? lo : wrapped;
}

template <ofArithmetic T>
constexpr ofRealType<T> ofDegToRad(T degrees) {
    return ofRealType<T>(degrees) * ofRealType<T>(DEG_TO_RAD);
}
template <ofArithmetic T>
constexpr ofRealType<T> ofRadToDeg(T radians) {
    return ofRealType<T>(radians) * ofRealType<T>(RAD_TO_DEG);
}

// ---- Random numbers ----
// One generator for the whole process, shared by every thread under a mutex.
// It starts from a random seed; ofSeedRandom makes the sequence repeatable.

// Uniform in [0, max) (or (max, 0] for a negative max).
float ofRandom(float max);
// Uniform between min and max, min included; min == max gives min.
float ofRandom(float min, float max);
// Uniform in [-1, 1).
float ofRandomf();
// Uniform in [0, 1).
float ofRandomuf();
void ofSeedRandom(unsigned int seed);
// Seeds from the system's entropy source.
void ofSeedRandom();

// ---- Noise ----
// Simplex noise in one to four dimensions: a fixed function of its arguments
// (the same on every run and every machine), continuous and smooth, with
// features about one unit apart. ofNoise answers in [0, 1], ofSignedNoise in
// [-1, 1]; both are 0.5 and 0 at integer points of the one-dimensional form.
// The arguments are single precision; pass offsets, not absolute times that
// have grown past a few thousand, to keep the motion smooth. Non-finite
// arguments, and magnitudes past 1e15, answer the middle value.

float ofNoise(float x);
float ofNoise(float x, float y);
float ofNoise(float x, float y, float z);
float ofNoise(float x, float y, float z, float w);
float ofSignedNoise(float x);
float ofSignedNoise(float x, float y);
float ofSignedNoise(float x, float y, float z);
float ofSignedNoise(float x, float y, float z, float w);

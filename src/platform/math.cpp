#include "platform/math.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

// ---- Random numbers ----

namespace {

std::mutex gRandomMutex;

std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

// 24 random bits scaled to [0, 1): every value is exact in a float, and 1 is
// never reached (std::generate_canonical can round up to it).
float unitRandom() {
    uint32_t bits = 0;
    {
        std::lock_guard<std::mutex> lock(gRandomMutex);
        bits = generator()();
    }
    return float(bits >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

float ofRandom(float max) { return ofRandom(0.0f, max); }

float ofRandom(float min, float max) {
    if (min == max) return min;
    const float r = min + (max - min) * unitRandom();
    // The product can round up to the full span.
    return r == max ? std::nextafter(max, min) : r;
}

float ofRandomf() { return ofRandom(-1.0f, 1.0f); }
float ofRandomuf() { return unitRandom(); }

void ofSeedRandom(unsigned int seed) {
    std::lock_guard<std::mutex> lock(gRandomMutex);
    generator().seed(seed);
}

void ofSeedRandom() { ofSeedRandom(std::random_device{}()); }

// ---- Noise ----
// Simplex noise: the input space is skewed onto a lattice of simplices, and
// each corner of the simplex holding the point adds a radial falloff of
// (0.5 - d^2)^4 times a pseudo-random gradient dotted with the offset. The
// falloff radius of sqrt(0.5) reaches no further than the simplex's own corners
// in every dimension, which keeps the sum continuous across simplex borders.

namespace {

struct Permutation {
    std::array<uint8_t, 512> p{};
};

// A fixed shuffle of 0..255 (Fisher-Yates on a 64-bit LCG with a constant
// seed), doubled so that sums of two indices need no wrap.
constexpr Permutation makePermutation() {
    std::array<uint8_t, 256> base{};
    for (int i = 0; i < 256; ++i) base[size_t(i)] = uint8_t(i);
    uint64_t state = 0x6d6f7276616e6531ull;
    for (int i = 255; i > 0; --i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const int j = int((state >> 33) % uint64_t(i + 1));
        const uint8_t t = base[size_t(i)];
        base[size_t(i)] = base[size_t(j)];
        base[size_t(j)] = t;
    }
    Permutation out;
    for (size_t i = 0; i < 512; ++i) out.p[i] = base[i & 255];
    return out;
}

constexpr Permutation kPerm = makePermutation();

int perm(int64_t i) { return kPerm.p[size_t(i & 511)]; }

// Past this magnitude the lattice index no longer fits comfortably and float
// arguments carry no fraction anyway.
constexpr double kMaxCoordinate = 1e15;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) < kMaxCoordinate; }

int64_t floorIndex(double v) { return int64_t(std::floor(v)); }

double clampUnit(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

double falloff(double d2) {
    const double t = 0.5 - d2;
    if (t <= 0.0) return 0.0;
    const double t2 = t * t;
    return t2 * t2;
}

double grad1(int hash, double x) {
    double g = 1.0 + double(hash & 7);
    if (hash & 8) g = -g;
    return g * x;
}

double grad2(int hash, double x, double y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// The twelve midpoints of the cube's edges; 16 entries so a hash picks with a
// mask, the last four repeating earlier ones.
double grad3(int hash, double x, double y, double z) {
    switch (hash & 15) {
        case 0: case 12: return x + y;
        case 1: case 13: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x + z;
        case 5: case 14: return -x + z;
        case 6: return x - z;
        case 7: return -x - z;
        case 8: return y + z;
        case 9: case 15: return -y + z;
        case 10: return y - z;
        default: return -y - z;
    }
}

// The 32 midpoints of the tesseract's edges: one coordinate zero, the other
// three +-1.
double grad4(int hash, double x, double y, double z, double w) {
    const int h = hash & 31;
    double c[4] = {x, y, z, w};
    double sum = 0.0;
    int signBit = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (axis == (h >> 3)) continue;
        sum += (h >> signBit & 1) ? -c[axis] : c[axis];
        ++signBit;
    }
    return sum;
}

// Scale factors bring the largest sum each form can reach (found by searching
// for its peaks) just under 1; the final clamp is only a guard.
constexpr double kScale1 = 0.395;
constexpr double kScale2 = 70.0;
constexpr double kScale3 = 76.0;
constexpr double kScale4 = 62.0;

double simplex1(double x) {
    const int64_t i0 = floorIndex(x);
    const double x0 = x - double(i0);
    const double x1 = x0 - 1.0;
    double t0 = 1.0 - x0 * x0;
    double t1 = 1.0 - x1 * x1;
    t0 *= t0;
    t1 *= t1;
    const double n = t0 * t0 * grad1(perm(i0), x0) + t1 * t1 * grad1(perm(i0 + 1), x1);
    return kScale1 * n;
}

double simplex2(double x, double y) {
    const double F2 = 0.5 * (std::sqrt(3.0) - 1.0);
    const double G2 = (3.0 - std::sqrt(3.0)) / 6.0;
    const double s = (x + y) * F2;
    const int64_t i = floorIndex(x + s);
    const int64_t j = floorIndex(y + s);
    const double t = double(i + j) * G2;
    const double x0 = x - (double(i) - t);
    const double y0 = y - (double(j) - t);
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;
    const double x1 = x0 - i1 + G2;
    const double y1 = y0 - j1 + G2;
    const double x2 = x0 - 1.0 + 2.0 * G2;
    const double y2 = y0 - 1.0 + 2.0 * G2;
    const int64_t ii = i & 255;
    const int64_t jj = j & 255;
    double n = 0.0;
    n += falloff(x0 * x0 + y0 * y0) * grad2(perm(ii + perm(jj)), x0, y0);
    n += falloff(x1 * x1 + y1 * y1) * grad2(perm(ii + i1 + perm(jj + j1)), x1, y1);
    n += falloff(x2 * x2 + y2 * y2) * grad2(perm(ii + 1 + perm(jj + 1)), x2, y2);
    return kScale2 * n;
}

double simplex3(double x, double y, double z) {
    const double F3 = 1.0 / 3.0;
    const double G3 = 1.0 / 6.0;
    const double s = (x + y + z) * F3;
    const int64_t i = floorIndex(x + s);
    const int64_t j = floorIndex(y + s);
    const int64_t k = floorIndex(z + s);
    const double t = double(i + j + k) * G3;
    const double x0 = x - (double(i) - t);
    const double y0 = y - (double(j) - t);
    const double z0 = z - (double(k) - t);
    // The simplex is chosen by the order of the offsets: the second corner
    // steps along the largest, the third along the two largest.
    int i1, j1, k1, i2, j2, k2;
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        } else {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        } else if (x0 < z0) {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        } else {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }
    const double x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
    const double x2 = x0 - i2 + 2.0 * G3, y2 = y0 - j2 + 2.0 * G3, z2 = z0 - k2 + 2.0 * G3;
    const double x3 = x0 - 1.0 + 3.0 * G3, y3 = y0 - 1.0 + 3.0 * G3, z3 = z0 - 1.0 + 3.0 * G3;
    const int64_t ii = i & 255, jj = j & 255, kk = k & 255;
    const auto hash = [&](int di, int dj, int dk) { return perm(ii + di + perm(jj + dj + perm(kk + dk))); };
    double n = 0.0;
    n += falloff(x0 * x0 + y0 * y0 + z0 * z0) * grad3(hash(0, 0, 0), x0, y0, z0);
    n += falloff(x1 * x1 + y1 * y1 + z1 * z1) * grad3(hash(i1, j1, k1), x1, y1, z1);
    n += falloff(x2 * x2 + y2 * y2 + z2 * z2) * grad3(hash(i2, j2, k2), x2, y2, z2);
    n += falloff(x3 * x3 + y3 * y3 + z3 * z3) * grad3(hash(1, 1, 1), x3, y3, z3);
    return kScale3 * n;
}

double simplex4(double x, double y, double z, double w) {
    const double F4 = (std::sqrt(5.0) - 1.0) / 4.0;
    const double G4 = (5.0 - std::sqrt(5.0)) / 20.0;
    const double s = (x + y + z + w) * F4;
    const int64_t i = floorIndex(x + s);
    const int64_t j = floorIndex(y + s);
    const int64_t k = floorIndex(z + s);
    const int64_t l = floorIndex(w + s);
    const double t = double(i + j + k + l) * G4;
    const double d0[4] = {x - (double(i) - t), y - (double(j) - t), z - (double(k) - t), w - (double(l) - t)};
    // Rank each offset among the four; corner c steps along the axes whose
    // rank is at least 4 - c.
    int rank[4] = {0, 0, 0, 0};
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if (d0[a] > d0[b]) {
                ++rank[a];
            } else {
                ++rank[b];
            }
        }
    }
    const int64_t base[4] = {i & 255, j & 255, k & 255, l & 255};
    double n = 0.0;
    for (int corner = 0; corner < 5; ++corner) {
        int step[4];
        double d[4];
        for (int a = 0; a < 4; ++a) {
            step[a] = corner == 0 ? 0 : (rank[a] >= 4 - corner ? 1 : 0);
            d[a] = d0[a] - step[a] + corner * G4;
        }
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
        const double f = falloff(d2);
        if (f == 0.0) continue;
        const int h =
            perm(base[0] + step[0] + perm(base[1] + step[1] + perm(base[2] + step[2] + perm(base[3] + step[3]))));
        n += f * grad4(h, d[0], d[1], d[2], d[3]);
    }
    return kScale4 * n;
}

}  // namespace

float ofSignedNoise(float x) {
    if (!usable(x)) return 0.0f;
    return float(clampUnit(simplex1(x)));
}

float ofSignedNoise(float x, float y) {
    if (!usable(x) || !usable(y)) return 0.0f;
    return float(clampUnit(simplex2(x, y)));
}

float ofSignedNoise(float x, float y, float z) {
    if (!usable(x) || !usable(y) || !usable(z)) return 0.0f;
    return float(clampUnit(simplex3(x, y, z)));
}

float ofSignedNoise(float x, float y, float z, float w) {
    if (!usable(x) || !usable(y) || !usable(z) || !usable(w)) return 0.0f;
    return float(clampUnit(simplex4(x, y, z, w)));
}

float ofNoise(float x) { return ofSignedNoise(x) * 0.5f + 0.5f; }
float ofNoise(float x, float y) { return ofSignedNoise(x, y) * 0.5f + 0.5f; }
float ofNoise(float x, float y, float z) { return ofSignedNoise(x, y, z) * 0.5f + 0.5f; }
float ofNoise(float x, float y, float z, float w) { return ofSignedNoise(x, y, z, w) * 0.5f + 0.5f; }

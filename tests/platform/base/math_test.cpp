#include "platform/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Integer arguments must not make integer arithmetic out of a mapping.
static_assert(std::is_same_v<decltype(ofMap(5, 0, 10, 0, 1)), float>);
static_assert(std::is_same_v<decltype(ofMap(5.0, 0, 10, 0, 1)), double>);
static_assert(std::is_same_v<decltype(ofClamp(5, 0, 10)), int>);
static_assert(std::is_same_v<decltype(ofClamp(5, 0.0f, 1.0f)), float>);
static_assert(ofMap(5, 0, 10, 0, 1) == 0.5f);

TEST(Math, Map) {
    struct Case {
        const char* name;
        float value, inMin, inMax, outMin, outMax;
        bool clamp;
        float expected;
    };
    const Case cases[] = {
        {"middle", 5, 0, 10, 100, 200, false, 150},
        {"extrapolates above", 20, 0, 10, 0, 1, false, 2},
        {"extrapolates below", -10, 0, 10, 0, 1, false, -1},
        {"clamps above", 20, 0, 10, 0, 1, true, 1},
        {"clamps below", -10, 0, 10, 0, 1, true, 0},
        {"reversed output clamps to its range", 20, 0, 10, 1, 0, true, 0},
        {"reversed output inside", 2.5f, 0, 10, 1, 0, true, 0.75f},
        {"reversed input", 2.5f, 10, 0, 0, 1, false, 0.75f},
        {"empty input range gives outMin", 3, 4, 4, 7, 9, false, 7},
        {"empty input range with clamp", 5, 4, 4, 7, 9, true, 7},
    };
    for (const auto& c : cases) {
        const float got = ofMap(c.value, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp);
        EXPECT_FLOAT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(std::isfinite(got)) << c.name;
    }
    EXPECT_FLOAT_EQ(ofMap(50, 0, 100, 0, 1), 0.5f);
}

TEST(Math, ClampLerpNormalizeRange) {
    EXPECT_EQ(ofClamp(5, 0, 10), 5);
    EXPECT_EQ(ofClamp(-3, 0, 10), 0);
    EXPECT_EQ(ofClamp(12, 0, 10), 10);
    EXPECT_EQ(ofClamp(5, 10, 0), 10);  // min is checked first when the bounds cross
    EXPECT_FLOAT_EQ(ofClamp(1.5f, 0, 1), 1.0f);

    EXPECT_FLOAT_EQ(ofLerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(ofLerp(10.0f, 20.0f, 1.5f), 25.0f);

    EXPECT_FLOAT_EQ(ofNormalize(15, 10, 20), 0.5f);
    EXPECT_FLOAT_EQ(ofNormalize(25, 10, 20), 1.0f);
    EXPECT_FLOAT_EQ(ofNormalize(5, 10, 20), 0.0f);
    EXPECT_FLOAT_EQ(ofNormalize(5, 10, 10), 0.0f);

    EXPECT_TRUE(ofInRange(10, 10, 20));
    EXPECT_TRUE(ofInRange(20.0f, 10, 20));
    EXPECT_FALSE(ofInRange(20.5f, 10, 20));

    EXPECT_FLOAT_EQ(ofDist(0, 0, 3, 4), 5.0f);
    EXPECT_FLOAT_EQ(ofDistSquared(1, 1, 4, 5), 25.0f);
    EXPECT_FLOAT_EQ(ofDist(0, 0, 0, 1, 2, 2), 3.0f);

    EXPECT_NEAR(ofDegToRad(180), PI, 1e-6);
    EXPECT_NEAR(ofRadToDeg(HALF_PI), 90.0, 1e-4);
    EXPECT_DOUBLE_EQ(TWO_PI, 2.0 * PI);
}

TEST(Math, Wrap) {
    struct Case {
        const char* name;
        float value, from, to, expected;
    };
    const Case cases[] = {
        {"inside", 1.5f, 0, 3, 1.5f},
        {"above", 5, 0, 3, 2},
        {"below", -1, 0, 3, 2},
        {"at the upper bound", 3, 0, 3, 0},
        {"at the lower bound", 0, 0, 3, 0},
        {"many periods below", -7.5f, 0, 3, 1.5f},
        {"bounds reversed", 5, 3, 0, 2},
        {"offset range", 370, -180, 180, 10},
        {"empty range gives the bound", 5, 2, 2, 2},
    };
    for (const auto& c : cases) EXPECT_NEAR(ofWrap(c.value, c.from, c.to), c.expected, 1e-5f) << c.name;

    // A value a hair below the range must not come back as the excluded upper bound.
    const float tiny = -1e-9f;
    const float wrapped = ofWrap(tiny, 0.0f, 1.0f);
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LT(wrapped, 1.0f);
}

TEST(Math, RandomStaysInRangeAndRepeatsWithASeed) {
    ofSeedRandom(1234);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i) first.push_back(ofRandom(0, 100));
    ofSeedRandom(1234);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ofRandom(0, 100), first[size_t(i)]);

    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const float r = ofRandom(-3.0f, 5.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LT(r, 5.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);

        const float u = ofRandomuf();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float f = ofRandomf();
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 1.0f);
        const float reversed = ofRandom(5.0f, 1.0f);
        ASSERT_GT(reversed, 1.0f);
        ASSERT_LE(reversed, 5.0f);
        const float upTo = ofRandom(2.0f);
        ASSERT_GE(upTo, 0.0f);
        ASSERT_LT(upTo, 2.0f);
    }
    // The whole range is used, not a corner of it.
    EXPECT_LT(lowest, -2.9f);
    EXPECT_GT(highest, 4.9f);
    EXPECT_EQ(ofRandom(2.0f, 2.0f), 2.0f);
}

// One noise form under test, evaluated at a point of up to four coordinates.
struct NoiseForm {
    const char* name;
    int dims;
    std::function<float(const float*)> unsignedNoise;
    std::function<float(const float*)> signedNoise;
};

std::vector<NoiseForm> noiseForms() {
    return {
        {"1D", 1, [](const float* p) { return ofNoise(p[0]); }, [](const float* p) { return ofSignedNoise(p[0]); }},
        {"2D", 2, [](const float* p) { return ofNoise(p[0], p[1]); },
         [](const float* p) { return ofSignedNoise(p[0], p[1]); }},
        {"3D", 3, [](const float* p) { return ofNoise(p[0], p[1], p[2]); },
         [](const float* p) { return ofSignedNoise(p[0], p[1], p[2]); }},
        {"4D", 4, [](const float* p) { return ofNoise(p[0], p[1], p[2], p[3]); },
         [](const float* p) { return ofSignedNoise(p[0], p[1], p[2], p[3]); }},
    };
}

// A fixed walk through space, negative coordinates and lattice wrap points included.
void samplePoint(int i, int dims, float* p) {
    for (int d = 0; d < 4; ++d) {
        p[d] = d < dims ? std::fmod(float(i) * (0.6180339f + 0.1377f * float(d)) + float(d) * 3.7f, 700.0f) - 350.0f
                        : 0.0f;
    }
}

TEST(Math, NoiseRangeAndSpread) {
    for (const auto& form : noiseForms()) {
        float lo = 1.0f;
        float hi = 0.0f;
        double sum = 0.0;
        const int n = 40000;
        for (int i = 0; i < n; ++i) {
            float p[4];
            samplePoint(i, form.dims, p);
            const float v = form.unsignedNoise(p);
            const float s = form.signedNoise(p);
            ASSERT_GE(v, 0.0f) << form.name;
            ASSERT_LE(v, 1.0f) << form.name;
            ASSERT_GE(s, -1.0f) << form.name;
            ASSERT_LE(s, 1.0f) << form.name;
            ASSERT_FLOAT_EQ(v, s * 0.5f + 0.5f) << form.name;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        // A usable noise covers most of its range and centres on the middle.
        EXPECT_LT(lo, 0.2f) << form.name;
        EXPECT_GT(hi, 0.8f) << form.name;
        EXPECT_NEAR(sum / n, 0.5, 0.05) << form.name;
    }
}

TEST(Math, NoiseIsContinuous) {
    // Points a small step apart differ by no more than the slope allows,
    // everywhere: a corner whose falloff reaches past its simplex makes a jump
    // at simplex borders that stays when the step shrinks (tens of times the
    // smooth slope at this step).
    const float step = 1e-4f;
    const float maxSlope = 30.0f;
    for (const auto& form : noiseForms()) {
        float worst = 0.0f;
        for (int i = 0; i < 100000; ++i) {
            float p[4];
            samplePoint(i, form.dims, p);
            // Near the origin, where float coordinates resolve the small step.
            for (float& c : p) c = std::fmod(c, 16.0f);
            float q[4] = {p[0], p[1], p[2], p[3]};
            for (int d = 0; d < form.dims; ++d) q[d] += step;
            worst = std::max(worst, std::fabs(form.signedNoise(q) - form.signedNoise(p)));
        }
        EXPECT_LT(worst, maxSlope * step) << form.name;
    }
    // Where the lattice index wraps, and across zero.
    for (float x : {255.9999f, -0.00005f}) EXPECT_NEAR(ofSignedNoise(x), ofSignedNoise(x + step), maxSlope * step);
}

TEST(Math, NoiseIsAFunctionOfItsArguments) {
    // Same arguments, same answer; integer points of the line are the middle.
    for (float x : {0.0f, 1.0f, -3.0f, 1000.0f}) EXPECT_FLOAT_EQ(ofNoise(x), 0.5f);
    EXPECT_EQ(ofNoise(0.37f, 1.2f), ofNoise(0.37f, 1.2f));
    EXPECT_EQ(ofNoise(0.37f, 1.2f, -4.1f, 9.9f), ofNoise(0.37f, 1.2f, -4.1f, 9.9f));
    // Dimensions are not interchangeable.
    int differing = 0;
    for (int i = 1; i < 20; ++i) {
        const float a = float(i) * 0.731f;
        const float b = float(i) * 0.419f + 5.0f;
        if (ofNoise(a, b) != ofNoise(b, a)) ++differing;
    }
    EXPECT_GT(differing, 15);
}

TEST(Math, NoiseOfUnusableArgumentsIsTheMiddle) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ofNoise(nan), 0.5f);
    EXPECT_EQ(ofNoise(inf, 1.0f), 0.5f);
    EXPECT_EQ(ofSignedNoise(1.0f, -inf, 2.0f), 0.0f);
    EXPECT_EQ(ofSignedNoise(1.0f, 2.0f, 3.0f, 1e30f), 0.0f);
}

}  // namespace

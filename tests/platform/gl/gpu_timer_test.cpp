// The GPU timer: stretches of drawing come back, in the order measured, with
// their tags and a time; a stretch cannot begin inside another; nothing is
// waited for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "gl_test_util.h"
#include "platform/gl/gpu_timer.h"

namespace morvane::test {
namespace {

void drawSomething(ofFbo& fbo, int rectangles) {
    fbo.begin();
    ofClear(0, 0, 0, 0);
    ofEnableAlphaBlending();
    ofSetColor(255, 128, 0, 100);
    for (int i = 0; i < rectangles; ++i) ofDrawRectangle(float(i % 7), float(i % 5), 200.0f, 150.0f);
    fbo.end();
}

TEST(GpuTimer, StretchesComeBackInOrderWithTheirTags) {
    ASSERT_NE(ensureGlContext(), nullptr);
    if (!ofGpuTimer::available()) GTEST_SKIP() << "the driver has no timer queries";
    ofFbo fbo;
    fbo.allocate(256, 256, GL_RGBA);
    ofGpuTimer timer;
    EXPECT_TRUE(timer.collect().empty());

    ASSERT_TRUE(timer.begin());
    EXPECT_FALSE(timer.begin()) << "a stretch inside another";
    drawSomething(fbo, 50);
    timer.end(7);
    ASSERT_TRUE(timer.begin());
    drawSomething(fbo, 400);
    timer.end(8);
    timer.end(9);  // nothing running: ignored

    glFinish();
    std::vector<ofGpuTimer::Result> results;
    for (int i = 0; i < 100 && results.size() < 2; ++i) {
        for (const ofGpuTimer::Result& r : timer.collect()) results.push_back(r);
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].tag, 7u);
    EXPECT_EQ(results[1].tag, 8u);
    EXPECT_GT(results[1].nanoseconds, 0u);
    EXPECT_TRUE(timer.collect().empty()) << "each result comes once";
    timer.release();
    EXPECT_TRUE(timer.begin()) << "usable again after a release";
    timer.end(1);
}

}  // namespace
}  // namespace morvane::test

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/frame_senders.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "support/gl_context.h"

namespace {

// A framebuffer whose top half is red and bottom half blue.
void paintHalves(ofFbo& fbo, int w, int h) {
    fbo.allocate(w, h, GL_RGBA);
    fbo.begin();
    ofClear(0, 0, 255, 255);
    ofSetColor(255, 0, 0, 255);
    ofDrawRectangle(0, 0, float(w), float(h) / 2.0f);
    fbo.end();
}

std::string uniqueName(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

TEST(FrameSenders, NdiSendsTheFramebufferUprightAfterTheReadBackDelay) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofFbo fbo;
    paintHalves(fbo, 16, 8);
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        NdiSender sender;
        sender.setReadback(true);
        sender.setAsync(async);
        const std::string name = uniqueName("ndi-test");
        ASSERT_TRUE(sender.createSender(name, 16, 8));
        // The read-back hands a frame over one send later when asynchronous.
        EXPECT_EQ(sender.sendImage(fbo), !async);
        EXPECT_TRUE(sender.sendImage(fbo));

        ofSharedFrameReader reader;
        reader.setObjectName(ofSharedFrame::objectName("ndi", name));
        ofPixels px;
        ASSERT_TRUE(reader.read(px));
        EXPECT_EQ(px.getColor(3, 0), ofColor(255, 0, 0, 255));
        EXPECT_EQ(px.getColor(3, 7), ofColor(0, 0, 255, 255));
    }
}

// The asynchronous sender publishes each picture as it was when it was sent,
// a send later, even though the framebuffer has been drawn over since; a
// scissor box set by the caller neither clips the copy nor is lost.
TEST(FrameSenders, NdiAsyncPublishesEachPictureAsItWasWhenSent) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofFbo fbo;
    fbo.allocate(16, 8, GL_RGBA);
    const auto fill = [&](const ofColor& c) {
        fbo.begin();
        ofClear(c.r, c.g, c.b, 255);
        fbo.end();
    };
    NdiSender sender;
    sender.setReadback(true);
    sender.setAsync(true);
    const std::string name = uniqueName("ndi-async-test");
    ASSERT_TRUE(sender.createSender(name, 16, 8));
    ofSharedFrameReader reader;
    reader.setObjectName(ofSharedFrame::objectName("ndi", name));

    // Each send is made under a small scissor box of the caller's; the
    // pictures themselves are drawn without it.
    const auto send = [&] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 2, 2);
        const bool sent = sender.sendImage(fbo);
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
        EXPECT_EQ(box[2], 2);
        glDisable(GL_SCISSOR_TEST);
        return sent;
    };
    const ofColor colours[] = {ofColor(255, 0, 0, 255), ofColor(0, 255, 0, 255), ofColor(0, 0, 255, 255)};
    fill(colours[0]);
    EXPECT_FALSE(send());
    for (int i = 1; i < 3; ++i) {
        fill(colours[i]);
        ASSERT_TRUE(send());
        ofPixels px;
        ASSERT_TRUE(reader.read(px));
        // The whole picture of the send before, not the one drawn since.
        EXPECT_EQ(px.getColor(0, 0), colours[i - 1]) << i;
        EXPECT_EQ(px.getColor(15, 7), colours[i - 1]) << i;
    }
}

TEST(FrameSenders, SpoutFitsThePictureToItsSizeAndKeepsItUpright) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofFbo fbo;
    paintHalves(fbo, 16, 8);
    SpoutSender sender;
    const std::string name = uniqueName("spout-test");
    ASSERT_TRUE(sender.createSender(name, 32, 32, 0));
    ASSERT_TRUE(sender.sendTexture(fbo.getTexture(), 32, 32, false));
    ofSharedFrameReader reader;
    reader.setObjectName(ofSharedFrame::objectName("spout", name));
    ofPixels px;
    ASSERT_TRUE(reader.read(px));
    EXPECT_EQ(px.getWidth(), 32);
    EXPECT_EQ(px.getColor(5, 2), ofColor(255, 0, 0, 255));
    EXPECT_EQ(px.getColor(5, 30), ofColor(0, 0, 255, 255));
    // A texture in GL's bottom-up row order is turned upright by the invert flag.
    ASSERT_TRUE(sender.sendTexture(fbo.getTexture(), 32, 32, true));
    ASSERT_TRUE(reader.read(px));
    EXPECT_EQ(px.getColor(5, 2), ofColor(0, 0, 255, 255));
    sender.releaseSender();
    EXPECT_FALSE(reader.read(px));
}

TEST(FrameSenders, FailedCreationIsLoggedOnceAndRetried) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    int errors = 0;
    ofSetLogSink([&](ofLogLevel level, const std::string&, const std::string&) {
        if (level == OF_LOG_ERROR) ++errors;
    });
    NdiSender ndi;
    const std::string name = uniqueName("ndi-retry");
    EXPECT_FALSE(ndi.createSender(name, 0, 0));
    EXPECT_FALSE(ndi.createSender(name, -1, 5));
    SpoutSender spout;
    EXPECT_FALSE(spout.createSender(uniqueName("spout-retry"), 0, 10));
    EXPECT_FALSE(spout.createSender(uniqueName("spout-retry"), 0, 10));
    ofSetLogSink(nullptr);
    EXPECT_EQ(errors, 2) << "one line per sender, however often it fails";

    // The NDI sender comes up on the next send, at the picture's size.
    ofFbo fbo;
    paintHalves(fbo, 4, 4);
    EXPECT_TRUE(ndi.sendImage(fbo));
    EXPECT_TRUE(ndi.isInitialized());
}

}  // namespace

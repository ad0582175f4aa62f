// With MORVANE_RENDER_TRACE set, drawing the render output logs at most one
// line a second, whoever draws it. The variable is read once per process, so
// this test has a binary of its own that sets it first. The trace is paced by
// a clock the test steps, so a slow machine sees the same lines as a fast one.
#include <cstdlib>

#include "editor/RenderTraceClock.h"
#include "editor/editor_fixture.h"
#include "platform/gl/fbo.h"
#include "support/log_capture.h"

namespace {

using morvane::test::EditorFixture;

uint64_t gNowMs = 0;
uint64_t testClock() { return gNowMs; }

class RenderTrace : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        gNowMs = 5000;
        setRenderTraceClock(testClock);
    }
    void TearDown() override {
        setRenderTraceClock(nullptr);
        EditorFixture::TearDown();
    }
};

TEST_F(RenderTrace, OneLineASecondWithWhatWasDrawn) {
    ASSERT_EQ(setenv("MORVANE_RENDER_TRACE", "1", 1), 0);
    morvane::test::LogCapture log;
    addBox("only", 100.0f, 100.0f);
    activeIndex = 0;
    ofFbo target;
    target.allocate(20, 10, GL_RGBA);
    target.begin();
    // Many draws by both callers within one second of the clock, then the
    // clock just short of the next second, then on it.
    struct Step {
        uint64_t advanceMs;
        int linesAfter;
    };
    for (const Step& step : {Step{0, 1}, Step{999, 1}, Step{1, 2}, Step{400, 2}, Step{5000, 3}}) {
        gNowMs += step.advanceMs;
        for (int frame = 0; frame < 30; ++frame) {
            canvas.drawRenderOutputFull(20.0f, 10.0f);
            canvas.drawOutputSource(true, "", 20.0f, 10.0f, ofRectangle(0, 0, 0.5f, 1), 0.0f);
        }
        ASSERT_EQ(log.count(OF_LOG_NOTICE, "rendertrace"), step.linesAfter) << "after " << gNowMs << " ms";
    }
    target.end();
    const std::string& line = log.lines[0].message;
    EXPECT_EQ(line.rfind("frame=", 0), 0u) << line;
    for (const char* part : {" asked=20x10", " glViewport=0,0 20x10", " fbo=16x16", " alloc=1", " activerender=0",
                             " boxes=1", " lerp="}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
}

}  // namespace

// With MORVANE_RENDER_TRACE set, drawing the render output logs at most one
// line a second, whoever draws it. The variable is read once per process, so
// this test has a binary of its own that sets it first.
#include <cstdlib>

#include "editor/editor_fixture.h"
#include "platform/gl/fbo.h"
#include "support/log_capture.h"

namespace {

using morvane::test::EditorFixture;

class RenderTrace : public EditorFixture {};

TEST_F(RenderTrace, OneLineASecondWithWhatWasDrawn) {
    ASSERT_EQ(setenv("MORVANE_RENDER_TRACE", "1", 1), 0);
    morvane::test::LogCapture log;
    addBox("only", 100.0f, 100.0f);
    activeIndex = 0;
    ofFbo target;
    target.allocate(20, 10, GL_RGBA);
    target.begin();
    for (int frame = 0; frame < 30; ++frame) {
        canvas.drawRenderOutputFull(20.0f, 10.0f);
        canvas.drawOutputSource(true, "", 20.0f, 10.0f, ofRectangle(0, 0, 0.5f, 1), 0.0f);
    }
    target.end();
    ASSERT_EQ(log.count(OF_LOG_NOTICE, "rendertrace"), 1);
    const std::string& line = log.lines[0].message;
    EXPECT_EQ(line.rfind("frame=", 0), 0u) << line;
    for (const char* part : {" asked=20x10", " glViewport=0,0 20x10", " fbo=16x16", " alloc=1", " activerender=0",
                             " boxes=1", " lerp="}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
}

}  // namespace

// The HELP screen and the DEBUG ADVANCED panel as a person meets them: the
// real application in a visible window driven with xdotool (key 3, the wheel,
// the language toggle, a thumb drag, leaving and coming back; Ctrl+D twice on
// NODES), frames read back from the window, and the start-up log. Also the
// status rows and census the panel shows, against the live graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/gl/fbo.h"
#include "platform/image.h"
#include "running_app.h"
#include "screens/DebugReadouts.h"
#include "screens/HelpScreen.h"
#include "support/gpu_budget.h"
#include "xdotool_run.h"

namespace {

using morvane::test::RunningApp;
using morvane::test::drawFrame;
using morvane::test::xdotool;

bool stepUntil(const std::function<bool()>& done) { return morvane::test::stepFramesUntil(30.0, done); }

// The topmost row with ink (alpha above 0) of a text drawn in the row font.
int inkTop(const std::string& text) {
    ofFbo fbo;
    fbo.allocate(64, 40, GL_RGBA);
    fbo.begin();
    ofClear(0, 0, 0, 0);
    ofSetColor(255);
    p_font.drawString(text, 4.0f, 30.0f);
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    for (int y = 0; y < int(pixels.getHeight()); ++y) {
        for (int x = 0; x < int(pixels.getWidth()); ++x) {
            if (pixels.getColor(x, y).a > 40) return y;
        }
    }
    return -1;
}

TEST(HelpAndDebugEndToEnd, HelpScreenScrollLanguageAndDebugPanel) {
    std::vector<std::string> gpuLines;
    ofSetLogSink([&gpuLines](ofLogLevel level, const std::string& module, const std::string& message) {
        if (module == "gpu" && level == OF_LOG_NOTICE) gpuLines.push_back(message);
    });
    const auto data = morvane::test::makeAppDataFolder("help-e2e", morvane::test::kSmallRenderSettings,
                                                       morvane::test::kOneFillBoxComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    ofApp& app = *run.app;

    // The start-up log names the GL implementation under "gpu", values lined up.
    ASSERT_EQ(gpuLines.size(), 4u);
    EXPECT_EQ(gpuLines[0], "renderer: " + app.glRenderer);
    EXPECT_EQ(gpuLines[1].rfind("vendor:   ", 0), 0u);
    EXPECT_EQ(gpuLines[2].rfind("gl:       ", 0), 0u);
    EXPECT_EQ(gpuLines[3].rfind("glsl:     ", 0), 0u);
    EXPECT_NE(app.glRenderer, "unknown");

    const glm::vec2 origin = run.window->getWindowPosition();
    const auto moveTo = [&](float x, float y) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + x)), std::to_string(int(origin.y + y))}));
        morvane::test::stepFrames(2);
    };
    const auto key = [&](const std::string& k) {
        ASSERT_TRUE(xdotool({"key", k}));
        morvane::test::stepFrames(3);
    };

    // The key 3 shows HELP in English from the top.
    moveTo(float(ofGetWidth()) / 2.0f, float(ofGetHeight()) / 2.0f);
    key("3");
    ASSERT_TRUE(stepUntil([&] { return app.screen == AppScreen::HELP; }));
    HelpLayout page = app.layoutHelpText();
    ASSERT_TRUE(page.scrollable);
    EXPECT_EQ(page.rows[0].lines[0], "QUICK START");
    const float thumbTop = page.thumb.y;

    // Three notches of the wheel over the page: 34 px each, and the thumb moves down.
    moveTo(page.content.getCenter().x, page.content.getCenter().y);
    ASSERT_TRUE(xdotool({"click", "--repeat", "3", "--delay", "60", "5"}));
    ASSERT_TRUE(stepUntil([&] { return app.helpScreen->helpScroll >= 3 * 34.0f - 0.01f; }));
    EXPECT_FLOAT_EQ(app.helpScreen->helpScroll, 3 * 34.0f);
    morvane::test::stepFrames(2);
    page = app.layoutHelpText();
    EXPECT_GT(page.thumb.y, thumbTop);

    // The toggle shows the page in Spanish from the top.
    moveTo(page.toggle.getCenter().x, page.toggle.getCenter().y);
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(stepUntil([&] { return app.uiLanguage == 1; }));
    EXPECT_EQ(app.helpScreen->helpScroll, 0.0f);
    morvane::test::stepFrames(2);
    page = app.layoutHelpText();
    EXPECT_EQ(page.rows[0].lines[0], "INICIO RAPIDO");
    EXPECT_EQ(page.thumb.y, thumbTop);

    // The row font draws accents: an accented vowel has ink above the plain one.
    run.window->makeCurrent();
    EXPECT_LT(inkTop("\xC3\xA9"), inkTop("e") - 1) << "é";
    EXPECT_LT(inkTop("\xC3\xB1"), inkTop("n") - 1) << "ñ";

    // The thumb dragged past the bottom of its track: the page at its end.
    moveTo(page.thumb.getCenter().x, page.thumb.getCenter().y);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    ASSERT_TRUE(app.helpScreen->helpThumbDragging);
    moveTo(page.thumb.getCenter().x, page.track.getBottom() + 150.0f);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(stepUntil([&] { return !app.helpScreen->helpThumbDragging; }));
    page = app.layoutHelpText();
    EXPECT_FLOAT_EQ(app.helpScreen->helpScroll, page.maxScroll);
    EXPECT_FLOAT_EQ(page.thumb.getBottom(), page.track.getBottom());

    // Leaving for NODES and coming back keeps the place and the language.
    const float kept = app.helpScreen->helpScroll;
    moveTo(float(ofGetWidth()) / 2.0f, float(ofGetHeight()) / 2.0f);
    key("1");
    ASSERT_TRUE(stepUntil([&] { return app.screen == AppScreen::NODES; }));
    key("3");
    ASSERT_TRUE(stepUntil([&] { return app.screen == AppScreen::HELP; }));
    EXPECT_EQ(app.helpScreen->helpScroll, kept);
    EXPECT_EQ(app.uiLanguage, 1);

    // Ctrl+D on NODES opens the panel at the lower left; Ctrl+D again closes it.
    key("1");
    ASSERT_TRUE(stepUntil([&] { return app.screen == AppScreen::NODES; }));
    EXPECT_FALSE(app.debugPanelVisible);
    const auto panelGeometry = [&] {
        std::vector<StatusRow> rows = app.buildStatusRows();
        appendSourcesMemoryRows(rows, app.buildDebugReport());
        return layoutDebugPanel(groupDebugSections(rows), DebugPanelMetrics(), float(ofGetWidth()),
                                float(ofGetHeight()));
    };
    const ofColor panelFill(15, 20, 25);
    const auto panelShown = [&](const ofPixels& frame, const DebugPanelGeometry& g) {
        const ofColor c = frame.getColor(int(g.x + 6.0f), int(g.top + g.height / 2.0f));
        return std::abs(c.r - panelFill.r) < 12 && std::abs(c.g - panelFill.g) < 12 &&
               std::abs(c.b - panelFill.b) < 12;
    };
    key("ctrl+d");
    ASSERT_TRUE(stepUntil([&] { return app.debugPanelVisible; }));
    EXPECT_TRUE(app.frameProfile.profileEnabled) << "opening the panel switches profiling on";
    morvane::test::stepFrames(3);
    const DebugPanelGeometry g = panelGeometry();
    EXPECT_EQ(g.top, std::max(float(ofGetHeight()) - g.height - 20.0f, 12.0f));
    EXPECT_GT(g.split, 1) << "the rows open more than three sections";
    EXPECT_TRUE(panelShown(drawFrame(run), g));
    key("ctrl+d");
    ASSERT_TRUE(stepUntil([&] { return !app.debugPanelVisible; }));
    EXPECT_FALSE(panelShown(drawFrame(run), g));
    EXPECT_TRUE(app.frameProfile.profileEnabled) << "profiling stays on";
    ofSetLogSink(nullptr);
}

// The largest difference of any channel between two frames of one size.
int largestDifference(const ofPixels& a, const ofPixels& b) {
    int largest = 0;
    for (int y = 0; y < int(a.getHeight()); ++y) {
        for (int x = 0; x < int(a.getWidth()); ++x) {
            const ofColor p = a.getColor(x, y), q = b.getColor(x, y);
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

// The page kept between frames and composed with the live render in one pass
// shows what drawing the render, the card and its text each frame shows, and
// follows every change of what the page shows.
TEST(HelpScreenPicture, KeptPageShowsWhatDrawingItEachFrameShows) {
    const auto data = morvane::test::makeAppDataFolder(
        "help-picture", morvane::test::kSmallRenderSettings,
        "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box><nombre>plasma</nombre><x>300</x><y>400</y>"
        "<directory>shaders/generative/plasma.frag</directory><uid>b1_1</uid><onoff>1</onoff></box>\n");
    // Read back from a window without multisampling, whose pixels are the
    // ones drawn (a multisampled one reads back one sample of each pixel).
    RunningApp run(data, false, 0);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(4);
    ofApp& app = *run.app;
    auto* help = dynamic_cast<HelpScreen*>(app.helpScreen.get());
    ASSERT_NE(help, nullptr);
    app.screen = AppScreen::HELP;
    const HelpLayout page = app.layoutHelpText();
    ASSERT_TRUE(page.scrollable);

    struct Case {
        const char* name;
        int32_t language;
        float scroll;
    };
    const Case cases[] = {
        {"English from the top", 0, 0.0f},
        {"three notches down", 0, 3 * 34.0f},
        {"Spanish", 1, 0.0f},
        {"Spanish at the end", 1, 1e6f},
        {"English in between", 0, 517.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (app.uiLanguage != c.language) app.helpScreen->helpLayoutLanguage = -1;
        app.uiLanguage = c.language;
        app.helpScreen->helpScroll = c.scroll;
        // Two frames each way: the second kept frame shows the page from before.
        help->keepPage = false;
        drawFrame(run);
        const ofPixels direct = drawFrame(run);
        help->keepPage = true;
        const ofPixels first = drawFrame(run);
        const ofPixels kept = drawFrame(run);
        ASSERT_EQ(direct.getWidth(), kept.getWidth());
        // The page is rounded once into its picture and once over the render,
        // drawing each frame once per layer: a step or two of rounding apart.
        EXPECT_LE(largestDifference(direct, first), 2);
        EXPECT_LE(largestDifference(direct, kept), 2);
    }
}

class StatusReadouts : public morvane::test::RunningAppTest {
protected:
    StatusReadouts() : RunningAppTest("status-") {}
};

TEST_F(StatusReadouts, RowsLinesAndCensusFollowTheGraph) {
    // An empty graph: nothing allocated, nothing estimated.
    app->canvas.clear();
    DebugReport report = app->buildDebugReport();
    EXPECT_EQ(report.boxCount, 0);
    EXPECT_EQ(report.estimatedBytes, 0);
    EXPECT_TRUE(report.sources.empty());

    app->canvas.addBox("shaders/generative/solid_color.frag", 50, 50);
    app->canvas.addBox("shaders/generative/solid_color.frag", 250, 50);
    app->canvas.addBox("ndiReceiver", 450, 50);
    app->frameProfile.profileEnabled = true;
    morvane::test::stepFrames(3);
    report = app->buildDebugReport();
    EXPECT_EQ(report.boxCount, 3);
    EXPECT_EQ(report.fboCount, 3);
    EXPECT_EQ(report.renderWidth, renderWidth);
    EXPECT_EQ(report.renderHeight, renderHeight);
    EXPECT_EQ(report.estimatedBytes, estimateTargetBytes(renderWidth, renderHeight, 3));
    ASSERT_EQ(report.sources.size(), 1u);
    EXPECT_EQ(report.sources[0].kind, "NDI");
    EXPECT_EQ(report.sources[0].users, -1);
    EXPECT_EQ(report.gpuRefusedPictures, gpuMemoryBudget().refusedNow());
    {
        // A box the budget has no room for counts among the refused pictures.
        const morvane::test::ScopedGpuBudgetLeft left(0);
        const uint64_t before = app->buildDebugReport().gpuRefusedPictures;
        app->canvas.addBox("shaders/generative/solid_color.frag", 650, 50);
        EXPECT_EQ(app->buildDebugReport().gpuRefusedPictures, before + 1);
        ASSERT_TRUE(app->canvas.deleteBoxAt(3));
        EXPECT_EQ(app->buildDebugReport().gpuRefusedPictures, before) << "a deleted box no longer counts";
    }

    const std::vector<StatusRow> rows = app->buildStatusRows();
    for (const StatusRow& row : rows) EXPECT_FALSE(row.label.empty());
    int sections = 0;
    for (const StatusRow& row : rows) sections += row.section.empty() ? 0 : 1;
    EXPECT_EQ(sections, 5);
    const std::vector<std::string> lines = app->drawProfileLines();
    EXPECT_GE(lines.size(), 23u);
    EXPECT_EQ(lines[0].rfind("GPU : ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("  driver : ", 0), 0u);
    EXPECT_NE(lines[1].find("  |  GL "), std::string::npos);
    for (const char* label : {"render size", "compo", "boxes", "active render", "active sequence", "transition",
                              "update", "draw", "fps", "parameters", "main graph", "media passes",
                              "sender (Spout, NDI)"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(label) != std::string::npos; }))
            << label;
    }
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l == "compo : data.xml"; }));

    // Timings of a renamed and of a deleted box leave the slowest-box rows and the canvas's list.
    app->canvas.boxes[0]->nombre = "first";
    app->canvas.boxes[1]->nombre = "second";
    morvane::test::stepFrames(2);
    auto listed = [&](const std::string& name) {
        const std::vector<StatusRow> now = app->buildStatusRows();
        return std::any_of(now.begin(), now.end(), [&](const StatusRow& r) { return r.label == name; });
    };
    ASSERT_TRUE(listed("first"));
    ASSERT_TRUE(listed("second"));
    app->canvas.boxes[1]->nombre = "renamed";
    ASSERT_TRUE(app->canvas.deleteBoxAt(0));
    EXPECT_FALSE(listed("first"));
    EXPECT_FALSE(listed("second"));
    morvane::test::stepFrames(2);
    EXPECT_TRUE(listed("renamed"));
    for (const BoxProfile& p : app->canvas.boxProfiles) {
        EXPECT_NE(p.name, "first");
        EXPECT_NE(p.name, "second");
    }
}

}  // namespace

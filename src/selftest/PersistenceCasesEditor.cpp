// Colour annotations and swatches, selection gestures, the group path, the
// tooltip placement and the render schedule.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/ofApp.h"
#include "editor/MediaTimeText.h"
#include "editor/Tooltip.h"
#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RenderSchedule.h"
#include "platform/log.h"
#include "platform/of.h"
#include "selftest/PersistenceRun.h"

namespace {

// Formats indices for failure messages. The comma goes before every entry but the first, so {1, 3,
// 7} becomes "[1,3,7]" and an empty list becomes "[]".
std::string listText(const std::vector<int32_t>& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
    return out + "]";
}

// Expected annotations of one shader. The names must match the shader's parameter names exactly,
// and the order red, green, blue stands for channels 1, 2 and 3 in the loop that reads them.
struct SwatchRow {
    const char* shader;
    const char* red;
    const char* green;
    const char* blue;
    const char* plain;  // a parameter without a colour channel, or null
};

// A shader listed here must produce exactly one swatch, because the case rejects any other number.
// A null last entry skips the check on a plain parameter.
constexpr SwatchRow kSwatchRows[] = {
    {"shaders/blending/chromadist.frag", "chromared", "chromagreen", "chromablue", "umbral"},
    {"shaders/generative/solidcolor.frag", "r", "g", "b", "mivariable"},
    {"shaders/imageprocessing/chromakey.frag", "chroma_red", "chroma_green", "chroma_blue", "threshold"},
    {"shaders/blending/mixonmix.frag", "mix_r", "mix_g", "mix_b", nullptr},
};

// Every .frag file under the shader folder, each folder listed once by its
// canonical path so that a symlink loop cannot make the walk endless.
std::vector<std::filesystem::path> shaderFiles(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // The walk uses an explicit stack instead of recursion. The visited set holds canonical paths,
    // while the returned paths keep the form in which they were reached.
    std::vector<fs::path> files;
    std::set<fs::path> visited;
    std::vector<fs::path> stack{root};
    while (!stack.empty()) {
        const fs::path dir = stack.back();
        stack.pop_back();
        std::error_code error;
        const fs::path canonical = fs::canonical(dir, error);
        // A folder that cannot be resolved is skipped without an exception, so a missing root
        // gives an empty list. The insert reports false for a folder seen before, and that ends a
        // loop of links.
        if (error || !visited.insert(canonical).second) continue;
        std::vector<fs::path> entries;
        // Both the constructor and increment() take an error code, so an unreadable folder ends
        // the loop instead of throwing. Entries collected before the error are still used.
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            entries.push_back(it->path());
        }
        // Directory iteration has no specified order, so sorting keeps the order of files and
        // messages the same from run to run. Subfolders are taken from the top of the stack, so
        // the last one in sorted order is walked first.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            std::error_code kindError;
            // is_directory follows symbolic links, so a linked folder is pushed as well. That is
            // why the check against visited happens when a folder is popped.
            if (fs::is_directory(entry, kindError)) {
                stack.push_back(entry);
            } else if (fs::is_regular_file(entry, kindError) && entry.extension() == ".frag") {
                files.push_back(entry);
            }
        }
    }
    return files;
}

}  // namespace

// Works from the inside out: the annotation parser on literal lines, the colour conversion, the
// swatches the inspector builds for known shaders, the default values of an annotated shader, and
// last every shader file on disk. The canvas is cleared along the way and left empty.
void runColorSwatchCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::colorSwatch, "colorswatch");
    RKboxgroup& canvas = run.canvas;

    // Both outputs start with values the parser must replace. Without a group in the line it has
    // to write an empty string, so a parser that leaves the group alone still shows "unset" and
    // fails.
    int32_t channel = -1;
    std::string group = "unset";
    if (!parseColorAnnotation("uniform float chromared; // @color r", channel, group)) {
        fail("a well-formed annotation was not recognised");
    }
    if (channel != 1) fail("channel r did not parse");
    if (!group.empty()) fail("a group appeared where none was written");
    channel = -1;
    group = "unset";
    if (!parseColorAnnotation("uniform float blue1; // @color b sun", channel, group)) {
        fail("an annotation with a group was not recognised");
    }
    if (channel != 3) fail("channel b did not parse");
    if (group != "sun") fail("the group name came out as '" + group + "'");
    // A line without an annotation must leave both outputs untouched. The start values are ones no
    // successful parse here gives, so a stray write is visible.
    channel = -99;
    group = "untouched";
    if (parseColorAnnotation("uniform float umbral;", channel, group))
        fail("a line with no annotation was treated as a colour");
    if (channel != -99 || group != "untouched") fail("a non-annotated line wrote to its outputs anyway");
    if (parseColorAnnotation("uniform float x; // @color q", channel, group))
        fail("an unknown channel letter was accepted");

    // The tolerance absorbs float rounding and is smaller than one step of an 8-bit channel, which
    // is about 0.0039.
    const auto colourIs = [](const ofFloatColor& c, float r, float g, float b) {
        return std::fabs(c.r - r) <= 0.002f && std::fabs(c.g - g) <= 0.002f && std::fabs(c.b - b) <= 0.002f;
    };
    if (!colourIs(swatchColor(0, 0, 0), 0, 0, 0)) fail("0,0,0 did not come out black");
    if (!colourIs(swatchColor(1, 0, 0), 1, 0, 0)) fail("1,0,0 did not come out red");
    // Each channel is limited to 0..1 separately: 4 becomes 1, -2 becomes 0, and 0.5 passes
    // through unchanged.
    const ofFloatColor clamped = swatchColor(4, -2, 0.5f);
    if (!colourIs(clamped, 1, 0, 0.5f)) {
        fail(msg("an out-of-range value was not clamped, got ", clamped.r, ",", clamped.g, ",", clamped.b));
    }

    for (const SwatchRow& row : kSwatchRows) {
        canvas.clear();
        canvas.addBox(row.shader, 100, 100);
        // The canvas was just cleared, so the new box is root box 0. If it could not be created,
        // the row is noted as skipped and does not count as a failure.
        RKbox* box = run.rootBox(0);
        if (!box) {
            fail.note(std::string(row.shader) + " unavailable - skipped");
            continue;
        }
        const std::string prefix = std::string(row.shader) + ": ";
        const char* names[] = {row.red, row.green, row.blue};
        const char* letters[] = {"R", "G", "B"};
        // Channels are numbered from 1, so loop index c is compared with c + 1. A missing
        // parameter gives a negative index and has to be caught before getParameter() is called
        // with it.
        for (int c = 0; c < 3; ++c) {
            const int32_t i = box->parameters.indexOf(names[c]);
            if (i < 0) {
                fail(prefix + names[c] + " is not a parameter of this shader");
            } else if (box->parameters.getParameter(i).colorChannel != c + 1) {
                fail(prefix + names[c] + " is not channel " + letters[c] + " (" +
                     std::to_string(box->parameters.getParameter(i).colorChannel) + ")");
            }
        }
        if (row.plain) {
            const int32_t i = box->parameters.indexOf(row.plain);
            if (i < 0) {
                fail(prefix + row.plain +
                     " is not a parameter of this shader - the row names a slider that does not exist");
            } else if (box->parameters.getParameter(i).colorChannel > 0) {
                fail(prefix + row.plain + " was claimed as a colour channel");
            }
        }
        // The box is selected first and the controllers are set up after that, because the swatch
        // list read below has to belong to this box.
        canvas.selectBoxByIndex(0);
        canvas.setControllers();
        // Besides checking the count, leaving here keeps the access to element 0 below from
        // reading an empty list.
        if (canvas.inspector.colorSwatches.size() != 1) {
            fail(prefix + msg("expected exactly one swatch, got ", canvas.inspector.colorSwatches.size(),
                              " - one per channel would mean the group is not being closed on its last member"));
            continue;
        }
        const ColorSwatch& swatch = canvas.inspector.colorSwatches[0];
        // The three channel pointers are dereferenced for their names right after this, so a
        // swatch with an unresolved channel has to leave the iteration here.
        if (!swatch.red || !swatch.green || !swatch.blue) {
            fail(prefix + "the swatch did not resolve all three channels");
            continue;
        }
        if (swatch.red->name != row.red || swatch.green->name != row.green || swatch.blue->name != row.blue) {
            fail(prefix + "the swatch bound " + swatch.red->name + "/" + swatch.green->name + "/" + swatch.blue->name +
                 ", expected " + row.red + "/" + row.green + "/" + row.blue);
        }
        const ofRectangle& r = swatch.rect;
        // The comparisons are negated so that a NaN size fails too, which a plain "<= 0" would let
        // through.
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) fail(prefix + "the swatch has no area");
        if (r.height >= 24.0f) {
            fail(prefix + msg("the swatch is ", r.height, "px tall, which is row height again rather than a strip"));
        }
        if (r.width < 100.0f) fail(prefix + msg("the swatch is only ", r.width, "px wide"));
    }

    canvas.clear();
    canvas.clear();
    canvas.addBox("shaders/imageprocessing/invert.frag", 100, 100);
    // The values are read from a new box before anything has changed them, so they are the
    // defaults taken from the declarations. Each of the three must be 1.0 within 0.001.
    if (RKbox* box = run.rootBox(0)) {
        for (const char* name : {"mixr", "mixg", "mixb"}) {
            const int32_t i = box->parameters.indexOf(name);
            if (i < 0) {
                fail(std::string("invert: missing ") + name);
            } else if (std::fabs(box->parameters.getValue(i) - 1.0f) > 0.001f) {
                fail(
                    msg("invert: ", name, " starts at ", box->parameters.getValue(i),
                        ", not the 1.0 its declaration gives it - the @color comment broke the default-value parsing"));
            }
        }
    } else {
        fail.note("invert unavailable - skipped");
    }
    canvas.clear();

    int annotated = 0;
    int groups = 0;
    // Unlike the table above, the sweep reads the shader sources as text and builds no boxes, so a
    // badly annotated file is found even if no case ever loads it.
    for (const std::filesystem::path& file : shaderFiles(ofToDataPath("shaders", true))) {
        const std::string label = file.filename().string();
        // Counts declarations by group name, then by channel. Annotations without a group share
        // the empty name, so a file with one unnamed r, g, b set and one set marked "sun" gives
        // two groups of three channels.
        std::map<std::string, std::map<int32_t, int>> tally;
        bool fileAnnotated = false;
        for (const std::string& line : ofBufferFromFile(file.string()).getLines()) {
            // Lines without the tag are dropped first, so when the parser returns false below, the
            // line is a malformed annotation and not an ordinary one.
            if (line.find("@color") == std::string::npos) continue;
            int32_t ch = 0;
            std::string g;
            if (parseColorAnnotation(line, ch, g)) {
                ++tally[g][ch];
                fileAnnotated = true;
            } else {
                fail(label + ": an @color line did not parse, so its channel is silently dropped: " + line);
            }
        }
        if (!fileAnnotated) continue;
        ++annotated;
        for (const auto& [word, channels] : tally) {
            const std::string groupLabel = label + " group '" + word + "'";
            if (channels.size() != 3) {
                fail(msg(groupLabel, " has ", channels.size(),
                         " channels, expected 3 - an incomplete group never draws a swatch and looks like the feature "
                         "is broken"));
            }
            // Together with the size check this requires channels 1, 2 and 3 exactly once each. A
            // group with r twice, g once and no b fails three times: two channels instead of
            // three, a repeated channel and a missing one.
            for (int32_t ch = 1; ch <= 3; ++ch) {
                const auto it = channels.find(ch);
                if (it == channels.end()) {
                    fail(groupLabel + " is missing a channel");
                } else if (it->second != 1) {
                    fail(msg(groupLabel, " declares a channel ", it->second, " times"));
                }
            }
            ++groups;
        }
    }
    // If the folder were missing or empty, the loop above would check nothing and pass. The lower
    // bound of 30 turns that into a failure.
    if (annotated < 30)
        fail(msg("only ", annotated, " annotated shaders were found - the sweep is not reaching the tree"));
    fail.note(msg("sweep: ", annotated, " shaders, ", groups, " colour groups"));
}

// Three independent blocks, each with its own reporter and result field, work on the same canvas.
// Each one clears it at the end, so the next does not inherit boxes.
void runSelectionCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    {
        CaseReporter fail(run, Field::multiSelect, "multiselect");
        struct Probe {
            std::vector<int32_t> base, hits, expected;
            const char* message;
        };
        // The comparison depends on order: base entries come first, then the hits not yet listed.
        // Base {1, 3} with hits {3, 4} must give {1, 3, 4}, with the shared 3 kept in its base
        // position.
        const Probe probes[] = {
            {{}, {2, 5}, {2, 5}, "a marquee with no base did not simply take its own hits: "},
            {{1, 3}, {7}, {1, 3, 7}, "shift-drag did not add to the existing selection: "},
            {{1, 3},
             {3, 4},
             {1, 3, 4},
             "a box in both the base and the marquee was listed twice, so the multi-drag would move it at double "
             "speed: "},
            {{4, 8}, {}, {4, 8}, "an empty marquee dropped the base selection: "},
        };
        for (const Probe& probe : probes) {
            std::vector<int32_t> result;
            assignUniqueIndices(result, probe.base, probe.hits);
            if (result != probe.expected) fail(probe.message + listText(result));
        }
        canvas.clear();
        for (float x : {100.0f, 160.0f, 220.0f}) canvas.addBox(kTransformShader, x, 100);
        if (run.rootCount() != 3) {
            fail.note("fixture unavailable - skipped");
        } else {
            // The selection goes from empty to {0}, then {0, 2}. Toggling 0 again leaves {2}, so
            // the size must be 1, and the toggle with -1 must not change that. Box 1 is never
            // touched and shows that neighbours are not selected along the way.
            canvas.clearMultiSelection();
            canvas.toggleMultiSelection(0);
            canvas.toggleMultiSelection(2);
            if (!canvas.isMultiSelected(0) || !canvas.isMultiSelected(2))
                fail("ctrl+click did not add boxes to the selection");
            if (canvas.isMultiSelected(1)) fail("ctrl+click selected a box that was never clicked");
            canvas.toggleMultiSelection(0);
            if (canvas.isMultiSelected(0)) fail("ctrl+clicking a selected box did not deselect it");
            if (!canvas.isMultiSelected(2)) fail("deselecting one box dropped the rest of the selection");
            if (canvas.multiSelection.size() != 1) {
                fail(msg("the selection has ", canvas.multiSelection.size(), " entries, expected 1"));
            }
            canvas.toggleMultiSelection(-1);
            if (canvas.multiSelection.size() != 1) fail("a negative index was added to the selection");
        }
        canvas.clearMultiSelection();
        canvas.clear();
    }

    {
        CaseReporter fail(run, Field::spacePan, "spacepan");
        // Installing an empty callback takes the app's text fields out of the picture, so the
        // first two checks depend on the name-edit flag alone. The app's own callback is put back
        // at the end of this block.
        canvas.setTextFocusCallback({});
        const bool kept = canvas.nodeGesture.nameEditActive;
        canvas.nodeGesture.nameEditActive = false;
        if (!canvas.canSpacePan()) fail("the gesture is off with nothing capturing text");
        canvas.nodeGesture.nameEditActive = true;
        if (canvas.canSpacePan()) fail("the gesture stays on while a box name is being typed");
        canvas.nodeGesture.nameEditActive = kept;
        // Now the other source of text focus is tried. The flag is back at its earlier value, and
        // a callback returning true must be enough to block the gesture.
        canvas.setTextFocusCallback([] { return true; });
        if (canvas.canSpacePan()) {
            fail("the gesture ignores ofApp's text fields - it would pan the canvas while a filename is being typed");
        }
        canvas.setTextFocusCallback([] { return false; });
        if (!canvas.canSpacePan()) fail("the gesture stays off when no field is focused");
        canvas.clear();
        canvas.addBox(kTransformShader, 200, 200);
        if (RKbox* box = run.rootBox(0)) {
            const float x0 = box->x;
            const float y0 = box->y;
            // The pan flag is set directly instead of simulating the space key. Several drag
            // events are sent so that a box that follows the mouse has more than one chance to
            // move, and the stored start position shows it.
            canvas.nodeGesture.panGestureActive = true;
            for (int i = 0; i < 4; ++i) canvas.editorMouseDragged(0);
            if (std::fabs(box->x - x0) > 0.01f || std::fabs(box->y - y0) > 0.01f) {
                fail(msg("a space-armed left drag moved a box, from (", x0, ",", y0, ") to (", box->x, ",", box->y,
                         ")"));
            }
            if (canvas.nodeGesture.rubberBandActive) fail("a space-armed left drag opened a selection rectangle");
            // The flag has to be reset by hand, because no key release will do it and later drags
            // in the same run would still count as panning.
            canvas.nodeGesture.panGestureActive = false;
        } else {
            fail.note("fixture unavailable - skipped");
        }
        canvas.clear();
        ofApp& app = run.app;
        // Restores real text focus handling. The canvas keeps this callback after the function
        // returns. The capture refers to the app object itself and not to the local name, so it
        // stays valid for as long as the app lives.
        canvas.setTextFocusCallback([&app] { return app.isInputCaptured() || app.saveModal.hasTextFocus(); });
    }

    {
        CaseReporter fail(run, Field::groupPathAfterClear, "grouppath");
        canvas.clear();
        canvas.addBox(kGroupFixture, 120, 120);
        if (run.rootCount() == 0) {
            fail.note("group fixture unavailable - skipped");
        } else {
            // The path points at the first root entry, which clear() then removes. A path that
            // survived would index an entry that no longer exists.
            canvas.groupPath = {0};
            canvas.clear();
            if (!canvas.groupPath.empty()) fail("clear() left the group path pointing into an empty vector");
            if (canvas.getActivePreset() != nullptr) fail("getActivePreset returned something after a clear");
            // The canvas is empty here, so level 99 cannot exist and the lookup must check its
            // bounds and return null. The path is emptied by hand afterwards so that later cases
            // start at the root.
            canvas.groupPath = {99};
            if (canvas.getActivePreset() != nullptr) fail("getActivePreset accepted an out-of-range first level");
            canvas.groupPath.clear();
        }
        canvas.clear();
    }
}

// Covers placement and text fitting with plain numbers first, then the path from request() to
// pendingTooltip(), which depends on the current model-view matrix.
void runTooltipCases(PersistenceRun& run) {
    {
        CaseReporter fail(run, Field::tooltipLayout, "tooltip");
        // The anchor spans x 480 to 520, so its centre is 500 on a screen of 1000 by 800. It lies
        // far enough from every edge that even the 300 wide text needs no shifting.
        const ofRectangle centre(480, 400, 40, 20);
        float previous = 0.0f;
        bool first = true;
        for (float w : {20.0f, 120.0f, 300.0f}) {
            const ofRectangle box = placeTooltip(centre, w, 14, 1000, 800);
            const float c = box.x + box.width * 0.5f;
            // The margin of just over half a pixel leaves room for positions rounded to whole
            // pixels.
            if (std::fabs(c - 500.0f) > 0.51f) {
                fail(msg("text width ", w, " put the centre at ", c,
                         ", expected 500 - the tooltip is being offset by its own width"));
            }
            if (!first && std::fabs(c - previous) > 0.51f) fail("the centre shifts with the text width");
            // Y grows downwards, so the lower edge of the tooltip must not pass the anchor's top
            // at 400.
            if (box.y + box.height > centre.y) fail("the tooltip is not above its widget");
            previous = c;
            first = false;
        }
        // The anchor's centre is at 994, so a box centred there for 200 wide text would reach at
        // least 1094 and has to be pushed left. The next probe mirrors it: centred on 6, the box
        // would start at -94 or further left.
        const ofRectangle right = placeTooltip(ofRectangle(990, 400, 8, 20), 200, 14, 1000, 800);
        if (right.x + right.width > 1000.0f) {
            fail(msg("a tooltip at the right edge runs off screen, right edge at ", right.x + right.width));
        }
        const ofRectangle left = placeTooltip(ofRectangle(2, 400, 8, 20), 200, 14, 1000, 800);
        if (left.x < 0.0f) fail(msg("a tooltip at the left edge runs off screen, left edge at ", left.x));
        // Only 2 pixels are free above this anchor, too little for text 14 high. Keeping the box
        // on screen is not enough, since it could then cover the widget, so it must also start at
        // or below the anchor's lower edge at 22.
        const ofRectangle topAnchor(500, 2, 40, 20);
        const ofRectangle top = placeTooltip(topAnchor, 120, 14, 1000, 800);
        if (top.y < 0.0f) fail(msg("a tooltip near the top runs off screen, top edge at ", top.y));
        if (top.y < topAnchor.y + topAnchor.height) fail("a tooltip near the top did not flip below its widget");

        // Ten units per character replace real font metrics and make the result predictable. The
        // long text has 39 characters, or 390 units, and a limit of 150 leaves 15 characters with
        // the ellipsis included.
        const auto measure = [](const std::string& text) { return float(text.size()) * 10.0f; };
        const std::string r = fit("a very long tooltip that will never fit", 150, measure);
        if (r.size() * 10 > 150) fail("fit() returned something wider than the limit: '" + r + "'");
        if (r.size() > 37) fail("fit() did not shorten the text");
        if (r.find("...") == std::string::npos) fail("fit() dropped text without marking it with an ellipsis");
        const std::string ok = fit("ok", 150, measure);
        if (ok != "ok") fail("fit() altered a string that already fitted: '" + ok + "'");
    }

    CaseReporter fail(run, Field::tooltipTransform, "tooltiptransform");
    // Taken before any probe changes the matrix. pendingTooltip() gets it as the reference, so the
    // rectangles below contain only what the probe itself applied.
    const glm::mat4 base = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
    const ofRectangle anchor(10, 10, 40, 20);
    // The request is made while the transform is active, but the result is read after the matrix
    // has been popped. The anchor therefore has to be tied to the matrix in force at the time of
    // the request. If nothing is pending, the empty rectangle returned makes the size checks fail
    // as well.
    const auto probe = [&](const std::function<void()>& transform) {
        ofPushMatrix();
        transform();
        request("t", anchor);
        ofPopMatrix();
        std::string text;
        ofRectangle rect;
        if (!pendingTooltip(base, text, rect)) {
            fail("nothing pending after request()");
            return ofRectangle(0, 0, 0, 0);
        }
        return rect;
    };
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 0.51f; };
    ofRectangle r = probe([] {});
    if (!near(r.x, 10) || !near(r.y, 10) || !near(r.width, 40) || !near(r.height, 20)) {
        fail("with no transform the anchor changed: " + rectText(r));
    }
    r = probe([] { ofTranslate(100, 50, 0); });
    if (!near(r.x, 110) || !near(r.y, 60)) fail("pan not applied, got " + rectText(r));
    if (!near(r.width, 40) || !near(r.height, 20)) fail("pan should not resize the anchor, got " + rectText(r));
    // The scale is applied to the anchor first and the translation after it, so x is 100 + 2 * 10
    // = 120 and y is 50 + 2 * 10 = 70, with a size of 80 by 40. The reverse order would put x at
    // 220.
    r = probe([] {
        ofTranslate(100, 50, 0);
        ofScale(2, 2, 1);
    });
    if (!near(r.x, 120) || !near(r.y, 70)) fail("pan+zoom position wrong, got " + rectText(r));
    if (!near(r.width, 80) || !near(r.height, 40)) fail("pan+zoom did not scale the anchor, got " + rectText(r));
    // Halving turns x 10 into 5 and width 40 into 20, so factors below 1 must shrink the anchor
    // too.
    r = probe([] { ofScale(0.5f, 0.5f, 1); });
    if (!near(r.width, 20) || !near(r.x, 5)) fail("zoom out not applied, got " + rectText(r));
}

// The first block checks which boxes the scheduler marks. The second checks that a box which is
// not marked really leaves its render target alone.
void runRenderScheduleCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    {
        CaseReporter fail(run, Field::renderSchedule, "renderschedule");
        canvas.clear();
        for (int i = 0; i < 8; ++i) canvas.addBox(kTransformShader, 40.0f + 30.0f * float(i), 40);
        std::vector<RKbox*>& list = canvas.boxes;
        // The size is tested first, so list[1] is read only when it exists. Box 1 also needs an
        // inlet for the chain built below.
        if (list.size() < 8 || list[1]->getInletCount() < 1) {
            fail.note("fixture unavailable - skipped");
        } else {
            // Wires box 0 into box 1 and box 1 into box 2, each through inlet 0. With 2 as the
            // only root, the scheduler has to follow the inputs back and mark 2, 1 and 0.
            list[1]->setFboPointer(&list[0]->fbo, &list[0]->nombre, 0);
            list[2]->setFboPointer(&list[1]->fbo, &list[1]->nombre, 0);
            scheduleBoxRenders(list, {2}, 1, false);
            for (int i = 0; i <= 2; ++i) {
                if (!list[size_t(i)]->renderThisFrame) {
                    fail(msg("box ", i, " is on the dependency path of the root but was not scheduled"));
                }
            }
            // Boxes 3 to 7 feed nothing that leads to the root. At least three of these five must
            // idle in each frame, so at most two may refresh, while the frame number moves through
            // a full cycle of four.
            for (uint64_t frame = 0; frame < 4; ++frame) {
                scheduleBoxRenders(list, {2}, frame, false);
                int idle = 0;
                for (size_t i = 3; i < 8; ++i) idle += list[i]->renderThisFrame ? 0 : 1;
                if (idle < 3) {
                    fail(msg("frame ", frame, ": only ", idle,
                             " of 5 off-path boxes idle - the preview rate is not being applied"));
                }
            }
            // Without roots, all eight boxes run at the preview rate. Over four frames each must
            // refresh exactly once, with one or two per frame. Eight refreshes at no more than two
            // per frame means exactly two in every frame.
            std::array<int, 8> refreshes{};
            std::array<bool, 4> phases{};
            for (uint64_t frame = 0; frame < 4; ++frame) {
                scheduleBoxRenders(list, {}, frame, false);
                int set = 0;
                for (size_t i = 0; i < 8; ++i) {
                    if (list[i]->renderThisFrame) {
                        ++refreshes[i];
                        ++set;
                    }
                }
                // Recorded separately from the counts, so a frame in which nothing refreshes is
                // reported by its phase number.
                if (set > 0) phases[frame] = true;
                if (set > 2) {
                    fail(msg("frame ", frame, " refreshed ", set,
                             " of 8 boxes - the preview cost is spiking instead of spreading"));
                }
            }
            for (size_t i = 0; i < 8; ++i) {
                if (refreshes[i] != 1) {
                    fail(msg("box ", i, " refreshed ", refreshes[i], " times in ", 4, " frames, expected exactly 1"));
                }
            }
            for (size_t phase = 0; phase < 4; ++phase) {
                if (!phases[phase])
                    fail(msg("no box refreshes on phase ", phase, " - the stagger is not covering every frame"));
            }
            // With the last argument true, every box must be marked even though there are no roots
            // and frame 1 alone would pick only a part of them.
            scheduleBoxRenders(list, {}, 1, true);
            for (size_t i = 0; i < 8; ++i) {
                if (!list[i]->renderThisFrame) fail(msg("forceFullRate left box ", i, " idle"));
            }
            // Neither root is a valid index into the eight boxes, so both must be ignored and
            // never used for access. No flags are read afterwards; the point is that the call
            // returns.
            scheduleBoxRenders(list, {-1, 99}, 1, false);
            // Boxes 4 and 5 now feed each other. The walk through the inputs has to remember where
            // it has been, or it would never end, and it must still mark both.
            list[4]->setFboPointer(&list[5]->fbo, &list[5]->nombre, 0);
            list[5]->setFboPointer(&list[4]->fbo, &list[4]->nombre, 0);
            scheduleBoxRenders(list, {4}, 1, false);
            if (!list[4]->renderThisFrame || !list[5]->renderThisFrame) fail("a two-box cycle was not scheduled");
        }
        canvas.clear();
    }

    CaseReporter fail(run, Field::scheduleObeyed, "scheduleobeyed");
    // The three channels are far apart, so a black, white or grey picture cannot match the marker
    // within the tolerance used below.
    const ofColor marker(17, 211, 89, 255);
    for (const char* fixture : {"cam", "camdepth", kTransformShader}) {
        canvas.clear();
        canvas.addBox(fixture, 40, 40);
        RKbox* box = run.rootBox(0);
        if (!box) {
            fail.note(msg("could not build ", fixture, " - skipped"));
            continue;
        }
        box->setOnoff(true);
        box->renderThisFrame = true;
        // These updates run with the flag on, so the box can create its target and render at least
        // once. A box that still has no target cannot be tested and is noted as skipped.
        for (int i = 0; i < 6; ++i) box->update();
        if (!box->fbo.isAllocated()) {
            fail.note(msg(fixture, " has no FBO - skipped"));
            continue;
        }
        // Overwrites whatever the box has rendered with the marker. Blend state is global to the
        // graphics context, so alpha blending is switched on again afterwards for later drawing.
        box->fbo.begin();
        ofEnableBlendMode(OF_BLENDMODE_DISABLED);
        ofClear(marker.r, marker.g, marker.b, marker.a);
        box->fbo.end();
        ofEnableAlphaBlending();
        // The flag is turned off only after the marker is in place. If any of the following
        // updates renders anyway, it replaces the marker in the target.
        box->renderThisFrame = false;
        for (int i = 0; i < 6; ++i) box->update();
        ofPixels px;
        box->fbo.readToPixels(px);
        if (!px.isAllocated()) {
            fail.note(msg(fixture, " unreadable - skipped"));
            continue;
        }
        // A single pixel in the middle is compared, with up to 4 steps of difference allowed per
        // colour channel, and alpha is not checked. The channel values are promoted to int before
        // the subtraction, so a negative difference does not wrap around.
        const ofColor got = px.getColor(int(px.getWidth()) / 2, int(px.getHeight()) / 2);
        if (std::abs(got.r - marker.r) > 4 || std::abs(got.g - marker.g) > 4 || std::abs(got.b - marker.b) > 4) {
            fail(msg(fixture, " rendered while the schedule said not to: expected ", colorText(marker), ", got ",
                     colorText(got)));
        }
    }
    // The loop clears only before it adds a box, so the last fixture, including one that was
    // skipped, is still on the canvas here.
    canvas.clear();
}

// The inlet link guard, the depth-from-camera box and its shaders, grouping
// with its undo history, exposed parameters, MIDI undo and nested groups.
#include <algorithm>
#include <cmath>

#include "composition/RKbox_preset.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKToogle.h"
#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/RKbox_camdepth.h"
#include "platform/log.h"
#include "platform/of.h"
#include "selftest/PersistenceRun.h"

namespace {

// Missing or failing private shader: reported, false.
bool loadPrivateShader(ofShader& shader, const std::string& path, const CaseReporter& fail) {
    // Existence is tested before loading so that an absent file and a file that does not compile
    // give different messages. Both paths report through fail, so a caller can ignore the result
    // unless it goes on to draw with the shader.
    if (!ofFile::doesFileExist(path)) {
        fail("missing shader: " + path);
        return false;
    }
    if (!shader.load("shaders/default.vert", path, "")) {
        fail("shader does not compile: " + path);
        return false;
    }
    return true;
}

// The indices refer to the list of the level on view: root boxes on the main view, or a group's
// children once it has been entered. Old selection is cleared first because toggling adds to it,
// and could also switch off a box that was already selected. Nothing is returned, so callers judge
// success by the size of the box list.
void groupPair(RKboxgroup& canvas, int32_t i, int32_t j) {
    canvas.clearMultiSelection();
    canvas.toggleMultiSelection(i);
    canvas.toggleMultiSelection(j);
    canvas.groupSelectedBoxes();
}

// Gives null for an empty list or when the last box is not a preset. Callers first check the list
// size, because the cases expect a new group to be appended behind the boxes that stayed out of
// it.
RKbox_preset* lastPreset(const std::vector<RKbox*>& list) {
    return list.empty() ? nullptr : dynamic_cast<RKbox_preset*>(list.back());
}

// False steps back through the history and true steps forward. Neither helper reports whether a
// step happened, so the cases look at the boxes afterwards.
void undo(RKboxgroup& canvas) {
    canvas.stepGraphHistory(false);
}
void redo(RKboxgroup& canvas) {
    canvas.stepGraphHistory(true);
}

// Captures identity and order as text that can be compared later without touching the boxes. A
// null entry becomes an empty string instead of being dropped, so the positions of the others stay
// aligned.
std::vector<std::string> uidsOf(const std::vector<RKbox*>& list) {
    std::vector<std::string> uids;
    for (const RKbox* b : list) uids.push_back(b ? b->uid : std::string());
    return uids;
}

// The index is reached through a pointer that may be null, and -1 then stands for no active box.
// Callers must test for a negative value before indexing with it.
int32_t activeRender(const RKboxgroup& canvas) {
    return canvas.activeRenderIndexRef ? *canvas.activeRenderIndexRef : -1;
}

// Both lists need at least one row per child, so three children with two rows fail while two
// children with three rows pass. A null preset passes silently; callers have to report a missing
// group themselves.
void checkExposedRows(const RKbox_preset* preset, const std::string& context, const CaseReporter& fail) {
    if (!preset) return;
    if (preset->exposedParams.size() < preset->children.size()) {
        fail("exposedParams fell behind the box list " + context);
    }
    if (preset->exposedParamOriginalIndices.size() < preset->children.size()) {
        fail("exposedParamOriginalIndices fell behind the box list " + context);
    }
}

}  // namespace

void runLinkAndDepthCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    {
        CaseReporter fail(run, Field::selfLink, "selflink");
        canvas.clear();
        canvas.addBox(kTransformShader, 40, 40);
        canvas.addBox(kTransformShader, 140, 40);
        RKbox* a = run.rootBox(0);
        RKbox* b = run.rootBox(1);
        // Without two boxes or an inlet on the first there is nothing to link, so the case leaves
        // a note instead of a failure.
        if (!a || !b || a->getInletCount() < 1) {
            fail.note("fixture unavailable - skipped");
        } else {
            // The self link is tried first on an empty inlet, to show that it is both refused and
            // not stored. A valid link follows, and then the self link again, to show that a
            // refusal leaves an occupied inlet alone.
            if (a->setFboPointer(&a->fbo, &a->nombre, 0)) fail("setFboPointer accepted the box's own FBO");
            if (a->isInletConnected(0)) fail("a self link was stored anyway");
            if (!a->setFboPointer(&b->fbo, &b->nombre, 0))
                fail("the guard refused a legitimate link between two boxes");
            if (a->getInletFbo(0) != &b->fbo) fail("a legitimate link did not land on the source FBO");
            // The return value was already tested above; here it is the state of the inlet that
            // counts, which must still point at b.
            a->setFboPointer(&a->fbo, &a->nombre, 0);
            if (a->getInletFbo(0) != &b->fbo) fail("a refused self link clobbered the existing connection");
            // Valid indices end at getInletCount() - 1, so with one inlet this asks for index 6.
            if (a->setFboPointer(&b->fbo, &b->nombre, a->getInletCount() + 5))
                fail("an out-of-range inlet index was accepted");
        }
        canvas.clear();
    }

    {
        CaseReporter fail(run, Field::camDepthRamp, "camdepthramp");
        ofShader shader;
        if (loadPrivateShader(shader, "shaders/private/camdepth_show.frag", fail)) {
            ofFbo source;
            ofFbo output;
            // One column per grey level makes the column number equal the depth value: column 191
            // holds 191, which the shader reads as about 0.75. Bright stands for near and dark for
            // far.
            source.allocate(256, 4, GL_RGBA, 0);
            source.begin();
            // Blending is off so that the greys land in the buffer exactly as drawn. It is
            // switched back on after the pass because blend mode is global drawing state.
            ofEnableBlendMode(OF_BLENDMODE_DISABLED);
            ofClear(0, 0, 0, 255);
            // Rect mode is global too. If an earlier draw had left it centred, the columns would
            // be shifted and the sampled positions would no longer match their grey values.
            ofSetRectMode(OF_RECTMODE_CORNER);
            for (int x = 0; x < 256; ++x) {
                ofSetColor(x, x, x, 255);
                ofDrawRectangle(float(x), 0, 1, 4);
            }
            source.end();
            ofEnableAlphaBlending();
            output.allocate(256, 4, GL_RGBA, 0);
            ofSetRectMode(OF_RECTMODE_CORNER);
            ofSetColor(255, 255, 255, 255);
            output.begin();
            ofEnableBlendMode(OF_BLENDMODE_DISABLED);
            shader.begin();
            shader.setUniformTexture("profundidad", source.getTexture(), 1);
            shader.setUniform2f("resolution", 256, 4);
            ofDrawRectangle(0, 0, 256, 4);
            shader.end();
            output.end();
            ofEnableAlphaBlending();
            ofPixels px;
            output.readToPixels(px);
            // The samples below reach column 252, so a missing or narrower readback is reported
            // before a pixel is touched.
            if (!px.isAllocated() || px.getWidth() < 256) {
                fail("could not read the ramp");
            } else {
                const int y = int(px.getHeight()) / 2;
                // The samples sit at about 0.99, 0.75, 0.50, 0.25 and 0.01 of the range. The two
                // ends are taken a few columns in from the border.
                const ofColor nearEnd = px.getColor(252, y);
                const ofColor threeQuarter = px.getColor(191, y);
                const ofColor middle = px.getColor(127, y);
                const ofColor quarter = px.getColor(63, y);
                const ofColor farEnd = px.getColor(2, y);
                // The colour limits are wide on purpose of testing the hue at each stop, not an
                // exact value, so small changes to the ramp still pass.
                if (!(nearEnd.r > 230 && nearEnd.g > 230 && nearEnd.b > 220))
                    fail("near end is not white: " + colorText(nearEnd));
                if (!(threeQuarter.r > 200 && threeQuarter.g > 150 && threeQuarter.b < 110)) {
                    fail("three-quarter mark is not yellow: " + colorText(threeQuarter));
                }
                if (!(middle.r > 150 && middle.g < 110 && middle.b < 110))
                    fail("middle is not red: " + colorText(middle));
                // Compares channels with each other instead of with fixed levels: with green at
                // 40, blue must be at least 71.
                if (!(quarter.b > quarter.g + 30)) {
                    fail("quarter mark is not violet - blue does not lead green: " + colorText(quarter));
                }
                // Detects a reversed ramp. Run backwards, this column would show the violet of the
                // quarter mark, where blue leads green, and the test would fail.
                if (!(threeQuarter.g > threeQuarter.b + 40)) {
                    fail("three-quarter mark has blue at or above green, so the ramp is running the wrong way: " +
                         colorText(threeQuarter));
                }
                if (!(farEnd.r < 60 && farEnd.g < 60)) fail("far end is not dark: " + colorText(farEnd));
                // Starts far above any possible luminance so that the first sample cannot count as
                // a rise.
                float previous = 1e9f;
                // Walks from near to far in steps of 8, visiting columns 252, 244 and so on down
                // to 4.
                for (int x = 252; x >= 2; x -= 8) {
                    const ofColor c = px.getColor(x, 2);
                    // Rec. 601 luma weights, which add up to 1, so the result stays on the 0 to
                    // 255 scale of the channels.
                    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                    // Each sample is compared with its neighbour and may exceed it by up to 6
                    // levels, which absorbs rounding: after 100, a value of 106 passes and 107
                    // fails. The loop stops at the first rise so that one bad ramp gives one
                    // message.
                    if (l > previous + 6.0f) {
                        fail(msg("luminance rises toward the far end at x=", x, " - the ramp is not monotonic"));
                        break;
                    }
                    previous = l;
                }
            }
            ofSetColor(255);
        }
    }

    {
        CaseReporter fail(run, Field::camDepthParallax, "camdepthparallax");
        ofShader shader;
        if (loadPrivateShader(shader, "shaders/private/camdepth_motion.frag", fail)) {
            // frames holds two still images that act as successive camera pictures. states holds
            // two buffers that take turns as the shader's previous result and its target.
            std::array<ofFbo, 2> frames;
            std::array<ofFbo, 2> states;
            for (int i = 0; i < 2; ++i) {
                frames[size_t(i)].allocate(64, 64, GL_RGBA, 0);
                frames[size_t(i)].begin();
                ofEnableBlendMode(OF_BLENDMODE_DISABLED);
                ofClear(0, 0, 0, 255);
                ofSetRectMode(OF_RECTMODE_CORNER);
                ofSetColor(255);
                // This block moves from columns 4-19 in the first frame to 24-39 in the second,
                // while the block drawn next stays at 40-55 in both. Both span rows 8-55, which is
                // symmetric in a height of 64, so a vertical flip would not change the samples.
                ofDrawRectangle(i == 0 ? 4.0f : 24.0f, 8, 16, 48);
                ofDrawRectangle(40, 8, 16, 48);
                frames[size_t(i)].end();
                ofEnableAlphaBlending();
                // Half-float buffers carry the state between passes without rounding it to 8 bits.
                // They start out black so that the first pass has a defined history to read.
                states[size_t(i)].allocate(64, 64, GL_RGBA16F, 0);
                states[size_t(i)].begin();
                ofEnableBlendMode(OF_BLENDMODE_DISABLED);
                ofClear(0, 0, 0, 255);
                states[size_t(i)].end();
                ofEnableAlphaBlending();
            }
            // Runs one pass: reads a frame and the previous state, writes the target state.
            // previous and target must differ, because sampling a texture while rendering into it
            // is undefined in OpenGL.
            const auto step = [&](int frame, int previous, int target) {
                ofSetRectMode(OF_RECTMODE_CORNER);
                ofSetColor(255, 255, 255, 255);
                states[size_t(target)].begin();
                ofEnableBlendMode(OF_BLENDMODE_DISABLED);
                shader.begin();
                shader.setUniformTexture("camara", frames[size_t(frame)].getTexture(), 1);
                shader.setUniformTexture("anterior", states[size_t(previous)].getTexture(), 2);
                shader.setUniform2f("resolution", 64, 64);
                // These three uniforms are held constant in both passes, so a difference in the
                // result can come only from the frames and the stored state.
                shader.setUniform1f("espejo", 0.0f);
                shader.setUniform1f("retencion", 0.0f);
                shader.setUniform1f("ganancia", 4.0f);
                ofDrawRectangle(0, 0, 64, 64);
                shader.end();
                states[size_t(target)].end();
                ofEnableAlphaBlending();
            };
            // The first pass gives state 1 a memory of frame 0, starting from black. The second
            // compares frame 1 with that memory and writes state 0, which is why state 0 is the
            // one read back. Swapping the calls or reading state 1 would measure the start-up
            // instead of the movement.
            step(0, 0, 1);
            step(1, 1, 0);
            ofFloatPixels px;
            states[0].readToPixels(px);
            if (!px.isAllocated() || px.getWidth() < 64) {
                fail("could not read the motion buffer");
            } else {
                // Column 12 is inside the moving block in frame 0 and on black in frame 1. Column
                // 48 is inside the fixed block in both. The motion cue is read from the green
                // channel.
                const float moved = px.getColor(12, 32).g;
                const float still = px.getColor(48, 32).g;
                if (moved < 0.5f) {
                    fail("no energy where the image changed (" + fixed(moved, 3) +
                         ") - the cue is not measuring motion at all");
                }
                // The fixed block is white in both frames, so a cue that followed brightness would
                // give a high value here, while one that follows change stays near zero.
                if (still > 0.05f) {
                    fail("energy where NOTHING moved (" + fixed(still, 3) +
                         ") - the cue is reporting brightness, not motion");
                }
                if (moved <= still)
                    fail("moved (" + fixed(moved, 3) + ") is not above static (" + fixed(still, 3) + ")");
            }
        }
    }

    CaseReporter fail(run, Field::camDepthBox, "camdepth");
    {
        // Loaded just to prove that it compiles. The result can be dropped because the helper has
        // already reported a failure, and the box checks below run either way.
        ofShader shader;
        loadPrivateShader(shader, "shaders/private/camdepth.frag", fail);
    }
    canvas.clear();
    canvas.addBox("camdepth", 40, 40);
    if (RKbox* b = run.rootBox(0)) {
        // The name "camdepth" also contains "cam", so a factory that tests for the shorter name
        // first would build a different box.
        if (!dynamic_cast<RKbox_camdepth*>(b)) {
            fail("addBox(\"camdepth\") built the wrong type - the \"cam\" substring test is winning");
        }
        if (b->getTipo() != 12) fail(msg("tipo is ", b->getTipo(), ", expected ", 12));
        if (b->nombre.find("CAMARITA") != std::string::npos) {
            fail("named CAMARITA - makeNameFromDirectory matched \"cam\" first");
        }
        // Parameters are looked up by name, here and after loading, so a renamed one counts as
        // missing. Each absent name gets its own message.
        for (const char* name : {"camaraindex", "peso foco", "peso brillo", "peso vertical", "radio", "contraste",
                                 "cerca", "lejos", "suavizado", "bordes", "curva", "invertir", "piso abajo", "espejo",
                                 "peso paralaje", "peso aire", "retencion", "ganancia mov", "colores"}) {
            if (b->parameters.indexOf(name) < 0) fail(std::string("missing parameter: ") + name);
        }
        const int32_t foco = b->parameters.indexOf("peso foco");
        if (foco >= 0) {
            // The value and its lerp value are set to the same number, so they agree when the
            // composition is saved.
            b->parameters.setValue(0.23f, foco);
            b->parameters.setFloatLerpValue(0.23f, foco);
            const std::string path = run.fixturePath("camdepth.xml");
            if (!canvas.saveComposition(path)) fail("could not write the fixture " + path);
            // The canvas is emptied before loading so that the box examined next must have come
            // from the file. From here on b may no longer be used.
            canvas.clear();
            canvas.loadComposition(path);
            RKbox* l = run.rootBox(0);
            if (!l) {
                fail("round trip lost the box");
            } else {
                if (!dynamic_cast<RKbox_camdepth*>(l)) fail("round trip rebuilt the wrong type");
                const int32_t i = l->parameters.indexOf("peso foco");
                // The index test comes first so that getValue is not called with -1. The tolerance
                // of 0.002 allows for conversion through the file: 0.229 passes, 0.235 does not.
                if (i < 0 || std::fabs(l->parameters.getValue(i) - 0.23f) > 0.002f) {
                    fail("parameter did not survive save/load");
                }
            }
        }
    } else {
        fail("addBox(\"camdepth\") built nothing");
    }
    canvas.clear();
    canvas.addBox("cam", 40, 40);
    // The reverse check: the short name must not select the depth box. A null box also passes,
    // since casting null gives null.
    if (dynamic_cast<RKbox_camdepth*>(run.rootBox(0))) fail("addBox(\"cam\") built a camdepth box");
    canvas.clear();
}

// Seven numbered cases share one canvas and one reporter. Each starts from a cleared canvas, so
// the undo steps it takes are those it made itself. Raw box pointers are kept across grouping,
// undo and redo on purpose: the cases demand that the same objects return, so comparing addresses
// is the test.
void runGraphUndoCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::graphUndo, "graphundo");
    RKboxgroup& canvas = run.canvas;
    // A reference to the top-level list, so size changes show up at once. It stays on the top
    // level even while the canvas is showing the inside of a group.
    std::vector<RKbox*>& root = canvas.boxes;
    // The positions differ from box to box, so a box restored to the wrong place can be told from
    // one put back correctly.
    const auto buildThree = [&] {
        canvas.clear();
        canvas.addBox(kTransformShader, 100, 100);
        canvas.addBox(kFixtureShader, 200, 140);
        canvas.addBox(kTransformShader, 300, 180);
    };

    // 1: grouping moves the very boxes.
    buildThree();
    if (root.size() != 3) {
        fail("fixture did not build three boxes");
    } else {
        RKbox* a = root[0];
        RKbox* b = root[1];
        RKbox* c = root[2];
        // Positions are copied before grouping, since the boxes themselves are what the group
        // takes over.
        const glm::vec2 pa(a->x, a->y);
        const glm::vec2 pb(b->x, b->y);
        // The cable checks depend on the fixture shader offering an inlet. Without one they are
        // skipped and the rest of the case still runs.
        const bool cIn = c->getInletCount() >= 1;
        // The cable runs from a, which will go into the group, to c, which stays outside. After
        // grouping the list should be c and then the group, and c must read the group's output.
        if (cIn) c->setFboPointer(&a->fbo, &a->nombre, 0);
        groupPair(canvas, 0, 1);
        RKbox_preset* g = root.size() == 2 ? lastPreset(root) : nullptr;
        if (!g) {
            fail("grouping did not leave one preset beside the survivor");
        } else {
            // Compares pointers in order, so equal copies of the boxes would fail.
            if (g->children != std::vector<RKbox*>{a, b}) {
                fail(
                    "the grouped boxes are not the same objects - they were rebuilt rather than moved, which "
                    "recompiles every child shader and restarts every video");
            }
            if (!g->directory.empty() && ofFile::doesFileExist(g->directory)) {
                fail("grouping wrote " + g->directory +
                     " to disk; the file belongs to session save, not to the gesture");
            }
            // a is now hidden inside the group, so its reader outside has to take the group's FBO
            // instead.
            if (cIn && c->getInletFbo(0) != &g->fbo) fail("the cable from outside was not re-pointed at the group");
        }
        undo(canvas);
        // Size is tested before order so that a lost box and a reordered list give different
        // messages.
        if (root.size() != 3) {
            fail("undo did not restore the three boxes");
        } else if (root != std::vector<RKbox*>{a, b, c}) {
            fail("undo restored the boxes out of order, or as new objects");
        } else {
            if (a->x != pa.x || a->y != pa.y || b->x != pb.x || b->y != pb.y) {
                fail("undo did not restore the grouped boxes' positions");
            }
            if (cIn && c->getInletFbo(0) != &a->fbo) {
                fail("undo left the cable pointing at the group instead of aiming it back at the box it came from");
            }
        }
        redo(canvas);
        if (root.size() != 2) fail("redo did not put the group back");
    }

    // 2: an incoming cable becomes an inlet of the group.
    buildThree();
    if (root.size() != 3) {
        fail("incoming-cable fixture did not build three boxes");
    } else if (root[0]->getInletCount() < 1) {
        fail("incoming-cable fixture has no inlet to feed");
    } else {
        RKbox* a = root[0];
        RKbox* c = root[2];
        // The opposite direction from the first case: the source c stays outside and the reader a
        // goes into the group.
        a->setFboPointer(&c->fbo, &c->nombre, 0);
        groupPair(canvas, 0, 1);
        RKbox_preset* g = root.size() == 2 ? lastPreset(root) : nullptr;
        if (!g) {
            fail("incoming-cable fixture did not produce a group");
        } else {
            // The inlets are searched by source name because the case does not fix which inlet of
            // the group takes the cable.
            bool published = false;
            for (int32_t i = 0; i < g->getInletCount(); ++i) {
                if (g->isInletConnected(i) && g->getInletSourceName(i) == c->nombre) published = true;
            }
            if (!published) {
                fail(
                    "grouping did not publish the incoming cable as an inlet of the group, so it is neither drawn "
                    "nor saved");
            }
            // Called by hand because no frame is run here. Afterwards the child's inlet must still
            // lead to c, although the visible cable now ends at the group.
            g->forwardExposedInputs();
            if (a->getInletFbo(0) != &c->fbo) fail("the grouped child stopped receiving the texture from outside");
        }
    }

    // 3: ungroup transplants the children.
    buildThree();
    if (root.size() != 3) {
        fail("ungroup fixture did not build three boxes");
    } else {
        RKbox* a = root[0];
        RKbox* b = root[1];
        RKbox* c = root[2];
        const bool cIn = c->getInletCount() >= 1;
        if (cIn) c->setFboPointer(&a->fbo, &a->nombre, 0);
        groupPair(canvas, 0, 1);
        RKbox_preset* g = root.size() == 2 ? lastPreset(root) : nullptr;
        if (!g) {
            fail("ungroup fixture did not produce a group");
        } else {
            const int32_t active = g->activerender;
            // The child whose picture the group was showing, noted before the group is dissolved.
            // An index outside the list gives null, and the cable check after ungrouping is then
            // skipped.
            RKbox* k = active >= 0 && size_t(active) < g->children.size() ? g->children[size_t(active)] : nullptr;
            // No selection is made here, so this also requires that grouping leaves the new group
            // selected.
            if (!canvas.ungroupSelectedBox()) fail("ungroup refused a selected group");
            // Grouping turned a, b, c into c, group. The children take the group's slot, so the
            // expected order is c, a, b and not the original one.
            if (root.size() != 3) {
                fail("ungroup did not return both children to the parent");
            } else if (root != std::vector<RKbox*>{c, a, b}) {
                fail(
                    "ungroup did not drop the children where the group stood, or returned different objects - they "
                    "must be transplanted, not rebuilt");
            }
            if (cIn && k && c->getInletFbo(0) != &k->fbo) {
                fail("after ungroup the cable that read the group was not aimed at the child that produced its output");
            }
            undo(canvas);
            // The address of the group itself is compared, so a new preset with the same content
            // would fail. Its children are examined only once it is known to be back in the list.
            if (root.size() != 2 || root.back() != g) {
                fail("undoing an ungroup did not put the very same group box back");
            } else if (g->children != std::vector<RKbox*>{a, b}) {
                fail("undoing an ungroup did not put the same children back inside");
            }
            if (cIn && c->getInletFbo(0) != &g->fbo)
                fail("undoing an ungroup left the cable on the child instead of the group");
            redo(canvas);
            if (root.size() != 3) fail("redo did not dissolve the group again");
        }
    }

    // 4: two groups dissolved in one gesture.
    canvas.clear();
    for (int i = 0; i < 5; ++i) canvas.addBox(kTransformShader, 100.0f + 60.0f * float(i), 100);
    if (root.size() != 5) {
        fail("two-group fixture did not build five boxes");
    } else {
        // The same indices serve twice because the list shifts. Boxes 0 to 4 become 2, 3, 4,
        // group; grouping the first two again leaves 4, group, group. The groups therefore stand
        // at 1 and 2, which the selection below relies on.
        groupPair(canvas, 0, 1);
        groupPair(canvas, 0, 1);
        const auto presetCount = [&] {
            return std::count_if(root.begin(), root.end(), [](RKbox* b) { return dynamic_cast<RKbox_preset*>(b); });
        };
        if (root.size() != 3 || presetCount() != 2) {
            fail("two-group fixture did not end up with two groups");
        } else {
            // Taken before the groups are dissolved, so that a single undo can be checked for both
            // identity and order.
            const std::vector<std::string> u = uidsOf(root);
            canvas.clearMultiSelection();
            canvas.toggleMultiSelection(1);
            canvas.toggleMultiSelection(2);
            if (!canvas.ungroupSelectedBox()) fail("ungroup refused a two-group selection");
            // One box that was never grouped plus two children from each group makes five.
            if (root.size() != 5) fail("dissolving two groups did not return all four children");
            for (RKbox* b : root) {
                if (dynamic_cast<RKbox_preset*>(b)) fail("a group survived a two-group ungroup");
            }
            undo(canvas);
            if (uidsOf(root) != u) fail("one undo did not rebuild both groups in the same order they stood in");
            redo(canvas);
            if (root.size() != 5) fail("one redo did not dissolve both groups again");
        }
    }

    // 5: the active render through the history.
    canvas.clear();
    canvas.addBox(kTransformShader, 100, 100);
    canvas.addBox(kTransformShader, 200, 100);
    if (root.size() != 2) {
        fail("active-render fixture did not build two boxes");
    } else {
        const int32_t a = activeRender(canvas);
        // Picks the box that is not active. With no active box a is -1, b becomes 0, and the undo
        // check further down reports a negative index.
        const int32_t b = a == 0 ? 1 : 0;
        const std::string ua = a >= 0 && a < 2 ? root[size_t(a)]->uid : std::string();
        const std::string ub = root[size_t(b)]->uid;
        canvas.setActiveRenderRecorded(b);
        if (activeRender(canvas) != b) fail("the fixture did not change the active render");
        undo(canvas);
        int32_t now = activeRender(canvas);
        // The uid is checked along with the index, because the right index could still point at
        // the wrong box if the list had changed. The range tests come first so that the lookup
        // stays inside the list.
        if (now != a || now < 0 || size_t(now) >= root.size() || root[size_t(now)]->uid != ua) {
            fail("undo did not restore the previous active render");
        }
        redo(canvas);
        now = activeRender(canvas);
        if (now != b || root[size_t(b)]->uid != ub) fail("redo did not re-activate the box");
        // Counted after the redo, so that the change that follows is the sole thing that could
        // alter it. Passing false asks for the same change without a history entry.
        const size_t n = canvas.activeGraphHistory().entries.size();
        canvas.setActiveRender(a, false);
        if (canvas.activeGraphHistory().entries.size() != n) {
            fail("an unrecorded active-render change still grew the history, so OSC and the sequencer would fill it");
        }
    }

    // 6: steps taken inside a group take the view back into it.
    canvas.clear();
    for (float x : {100.0f, 200.0f, 300.0f}) canvas.addBox(kTransformShader, x, 100);
    if (root.size() != 3) {
        fail("global-history fixture did not build three boxes");
    } else {
        groupPair(canvas, 0, 1);
        RKbox_preset* g = root.size() == 2 ? lastPreset(root) : nullptr;
        if (!g || g->children.size() != 2) {
            // The 0 is not the group's slot in root; the group is last of two there, at index 1.
            fail("global-history fixture did not produce a group of two");
        } else if (!canvas.enterChildGroup(0)) {
            fail("could not enter the group");
        } else {
            const int32_t gi = g->activerender;
            // With two children, this is the one that is not active, so the edit is certain to
            // change something.
            const int32_t h = gi == 0 ? 1 : 0;
            const std::string uh = g->children[size_t(h)]->uid;
            // The same call as on the main view, but inside a group it must act on the group's own
            // active index.
            canvas.setActiveRenderRecorded(h);
            if (g->activerender != h) fail("the in-group fixture edit did not take");
            // The view leaves the group before the undo, so the undo itself has to bring it back
            // in. An empty groupPath means the main view.
            canvas.goToGroupLevel(0);
            if (!canvas.groupPath.empty()) fail("could not return to the main view");
            undo(canvas);
            if (canvas.groupPath.empty()) {
                fail(
                    "undoing a step taken inside a group did not take the canvas into that group, so the change "
                    "happened where the user could not see it");
            }
            if (g->activerender != gi) fail("the in-group step was not reverted");
            const int32_t sel = canvas.getSelectedIndex();
            // The selected index now counts within the group's children. Of the two, the one with
            // uid uh was active before the undo, so the selection must be the other.
            if (sel < 0 || size_t(sel) >= g->children.size() || g->children[size_t(sel)]->uid == uh) {
                fail("the inspector was not pointed at the box the undo left active");
            }
            // The next step back is the grouping itself. The view is inside the very group that
            // disappears, so it has to return to the main view along with the boxes.
            undo(canvas);
            if (!canvas.groupPath.empty() || root.size() != 3) {
                fail("undoing the grouping from inside it did not return to the main view with the boxes back");
            }
            // Redo runs in the original order: first the group is formed, then the edit inside it
            // is repeated, which takes the view in again. The last check reads g, so redo must
            // revive the same group object.
            redo(canvas);
            if (root.size() != 2) fail("redo did not rebuild the group");
            redo(canvas);
            if (canvas.groupPath.empty()) fail("redoing an in-group step did not go back into the group");
            if (g->activerender != h) fail("redo did not re-apply the in-group step");
            canvas.goToGroupLevel(0);
        }
    }

    // 7: clearing the canvas empties the history.
    canvas.clear();
    // A cursor at 0 leaves nothing to undo and canRedo covers the other direction, so the two
    // together show an empty history.
    if (canvas.activeGraphHistory().cursor != 0 || canvas.activeGraphHistory().canRedo()) {
        fail("clear left a stale graph history");
    }
}

void runExposeAndMidiUndoCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    {
        CaseReporter fail(run, Field::exposeParams, "exposeparams");
        canvas.clear();
        canvas.addBox("shaders/imageprocessing/flip.frag", 100, 100);
        canvas.addBox(kTransformShader, 200, 100);
        if (run.rootCount() != 2) {
            fail("expose fixture did not build two boxes");
        } else {
            canvas.clearMultiSelection();
            canvas.toggleMultiSelection(0);
            canvas.toggleMultiSelection(1);
            canvas.groupSelectedBoxes();
            // Both boxes went into the group, so it must be alone in the root list.
            auto* g = run.rootCount() == 1 ? dynamic_cast<RKbox_preset*>(run.rootBox(0)) : nullptr;
            if (!g || g->children.size() != 2) {
                fail("expose fixture did not produce a group of two");
            } else {
                RKbox* inner = g->children[0];
                // Finds the first parameter that is not a float and the first that is; -1 means
                // there is none. The flip shader is expected to supply the former, and a note is
                // left if it does not.
                int32_t b = -1;
                int32_t f = -1;
                for (int32_t i = 0; i < inner->parameters.size(); ++i) {
                    if (b < 0 && !inner->parameters.isFloat(i)) b = i;
                    if (f < 0 && inner->parameters.isFloat(i)) f = i;
                }
                // The pointer argument carries just a type and is never dereferenced, so callers
                // pass a typed null. A control counts if it has that type and is bound to this
                // very parameter of the child; one bound to a copy would not match.
                const auto boundTo = [&](auto* kind, BoxParameter* param) {
                    using Kind = std::remove_pointer_t<decltype(kind)>;
                    for (RKcontroller* ctl : canvas.controllers) {
                        if (dynamic_cast<Kind*>(ctl) && ctl->param == param) return true;
                    }
                    return false;
                };
                if (b < 0) {
                    fail.note("fixture shader has no bool uniform - skipped");
                } else {
                    g->setExposedParam(0, b, true);
                    // Controls are built for the selected box, so the group has to be selected on
                    // the main view before setControllers is called.
                    canvas.goToGroupLevel(0);
                    canvas.selectBoxByIndex(0);
                    canvas.setControllers();
                    if (!boundTo(static_cast<RKToogle*>(nullptr), &inner->parameters.getParameter(b))) {
                        fail(
                            "an exposed BOOL produced no control at all - the eye lights up, the flag is stored and "
                            "saved, and nothing is ever built for it");
                    }
                    if (f >= 0) {
                        g->setExposedParam(0, f, true);
                        // The control list was built before the float was exposed, so it has to be
                        // built again before looking for the slider.
                        canvas.setControllers();
                        if (!boundTo(static_cast<RKComplexSlider*>(nullptr), &inner->parameters.getParameter(f))) {
                            fail("exposing a FLOAT stopped producing a slider");
                        }
                        g->setExposedParam(0, f, false);
                    }
                }
            }
        }
    }

    CaseReporter fail(run, Field::midiUndo, "midiundo");
    canvas.clear();
    canvas.addBox(kTransformShader, 100, 100);
    RKbox* x = run.rootBox(0);
    if (!x) {
        fail("midi fixture did not build a box");
        return;
    }
    // Parameters are addressed through the selection, so the box has to be selected before its
    // first parameter can be fetched or swept.
    canvas.selectBoxByIndex(0);
    canvas.setControllers();
    BoxParameter* p = canvas.getSelectedBoxParam(0);
    if (!p) {
        fail("midi fixture box has no parameter");
        return;
    }
    const float start = p->value;
    const size_t count = canvas.activeGraphHistory().entries.size();
    // 33 writes go from 0 to 1 in exact steps of 1/32, like a turning knob. They have to merge
    // into one history entry.
    for (int i = 0; i <= 32; ++i) canvas.setSelectedParam(0, float(i) * 0.03125f);
    // Signed arithmetic, so a history that became shorter shows as a negative number instead of
    // wrapping round to a huge one.
    const long d = long(canvas.activeGraphHistory().entries.size()) - long(count);
    if (d == 0) fail("a MIDI sweep left no undo step at all");
    if (d != 0 && d != 1) {
        fail(msg("a MIDI sweep pushed ", d,
                 " steps instead of one, which would evict the rest of the history within "
                 "seconds of use"));
    }
    if (p->value == start) fail("the midi fixture did not move the parameter");
    // A single step back must cover the whole sweep and return to the value from before its first
    // write, not to the write before the last.
    undo(canvas);
    if (std::fabs(p->value - start) > 0.0001f) fail("undo did not return the parameter to where the sweep began");
    const bool k = x->getBypass();
    // The new state is the opposite of the current one, so the check works whichever way the box
    // starts out.
    canvas.setBypassByName(x->nombre, !k);
    if (x->getBypass() == k) fail("the midi fixture did not move the bypass");
    if (canvas.activeGraphHistory().cursor == 0) fail("a MIDI bypass left nothing to undo");
    undo(canvas);
    if (x->getBypass() != k) fail("undo did not restore the bypass MIDI changed");
}

void runGroupNestingCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::groupNesting, "groupnesting");
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    for (int i = 0; i < 4; ++i) canvas.addBox(kTransformShader, 100.0f + 60.0f * float(i), 100);
    if (run.rootCount() != 4) {
        fail("nesting fixture did not build four boxes");
        return;
    }
    // Three of the four boxes are grouped, which leaves one outside and gives the inner group
    // enough children to be split again.
    canvas.clearMultiSelection();
    for (int32_t i : {0, 1, 2}) canvas.toggleMultiSelection(i);
    canvas.groupSelectedBoxes();
    RKbox_preset* g = run.rootCount() == 2 ? lastPreset(canvas.boxes) : nullptr;
    if (!g || g->children.size() != 3) {
        fail("nesting fixture did not produce a group of three");
        return;
    }
    if (!canvas.enterChildGroup(0)) {
        fail("could not enter the group");
        return;
    }
    // The children are remembered by address, to follow them into the subgroup and back out.
    RKbox* x = g->children[0];
    RKbox* y = g->children[1];
    RKbox* z = g->children[2];
    checkExposedRows(g, "after grouping", fail);
    // The view is inside g now, so 0 and 1 mean x and y. Afterwards g should hold z and then the
    // new subgroup.
    groupPair(canvas, 0, 1);
    if (g->children.size() != 2) fail("subgrouping did not leave the survivor beside the new subgroup");
    RKbox_preset* s = g->children.size() == 2 ? lastPreset(g->children) : nullptr;
    if (s) {
        if (s->children != std::vector<RKbox*>{x, y}) {
            fail("the subgroup does not hold the same objects - they were rebuilt rather than transplanted");
        }
        checkExposedRows(g, "after subgrouping", fail);
        checkExposedRows(s, "inside the new subgroup", fail);
        undo(canvas);
        if (g->children != std::vector<RKbox*>{x, y, z}) {
            fail("undoing a subgrouping did not restore the group's three children in order");
        }
        checkExposedRows(g, "after undoing the subgrouping", fail);
        redo(canvas);
        if (g->children.size() != 2) fail("redo did not rebuild the subgroup");
        canvas.clearMultiSelection();
        // The subgroup stands behind z, so it is at index 1.
        canvas.toggleMultiSelection(1);
        if (!canvas.ungroupSelectedBox()) fail("ungroup refused a subgroup selected inside a group");
        if (g->children.size() != 3) {
            fail("ungrouping inside a group did not return both children to the parent group");
        } else {
            // Looks for the address only and ignores order, so it can also ask about the dissolved
            // subgroup without reading from it.
            const auto has = [&](RKbox* b) {
                return std::find(g->children.begin(), g->children.end(), b) != g->children.end();
            };
            if (!has(x) || !has(y)) fail("ungrouping lost the transplanted children");
            if (has(s)) fail("the dissolved subgroup is still in the list");
        }
        checkExposedRows(g, "after ungrouping inside a group", fail);
        undo(canvas);
        if (g->children.size() != 2) fail("undoing an ungroup inside a group did not rebuild the subgroup");
        // Leaves the subgroup dissolved, so that the delete test below starts with three plain
        // children.
        redo(canvas);
    } else {
        fail("subgrouping produced no nested preset");
    }

    const size_t n = g->children.size();
    canvas.clearMultiSelection();
    // With the multi-selection empty, the first child is marked for deletion through gIdx. Its
    // address is kept to compare with what undo brings back.
    canvas.gIdx = 0;
    RKbox* deleted = g->children.empty() ? nullptr : g->children[0];
    canvas.deleteSelectedBoxes();
    // Adding 1 on the left avoids subtracting from an unsigned count that could be zero. With
    // three children, two must remain: 2 + 1 = 3.
    if (g->children.size() + 1 != n) fail("deleting inside a group did not remove the child");
    checkExposedRows(g, "after deleting inside a group", fail);
    undo(canvas);
    // The count is checked first and the address second, so a child that is missing and a child
    // that was rebuilt give different messages. The deleted box has to return to slot 0.
    if (g->children.size() != n) {
        fail("undo did not bring the deleted child back");
    } else if (g->children[0] != deleted) {
        fail(
            "the child came back as a different object, or in the wrong slot - a delete inside a group must hand the "
            "box over alive, like the main graph does");
    }
    checkExposedRows(g, "after undoing a delete inside a group", fail);
    // Leaves the canvas on the main view, so that later work does not start inside this group.
    canvas.goToGroupLevel(0);
    if (!canvas.groupPath.empty()) fail("could not leave the group view");
}

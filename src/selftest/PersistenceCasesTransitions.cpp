// Group compositing, the transition clock, parameter morphs, the transition
// shaders and the crossfade's fill of the whole output.
#include <algorithm>
#include <cmath>

#include "composition/RKbox_preset.h"
#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/TransitionRenderer.h"
#include "graph/rk_constants.h"
#include "platform/log.h"
#include "platform/of.h"
#include "selftest/PersistenceRun.h"

namespace {

// Seconds a transition of `durationMs` takes when stepped by `step` seconds.
float measureTransition(float durationMs, float step) {
    // Adds up the steps instead of reading a clock, so the result does not depend on the speed of
    // the machine. The step limit ends the loop for a transition that never completes; at 1/60 s
    // per step that sum would be about 1667 s, far outside the callers' tolerances.
    TransitionRenderer renderer;
    renderer.setDuration(durationMs);
    renderer.setProgress(0.0f);
    float sum = 0.0f;
    for (int i = 0; i < 100000 && renderer.getProgress() < 1.0f; ++i) {
        renderer.advance(step);
        sum += step;
    }
    return sum;
}

}  // namespace

void runGroupCompositeCase(PersistenceRun& run) {
    // Starts as passed and is cleared on a mismatch or when there is no allocated child to
    // compare; a fixture that cannot be loaded counts as skipped.
    run.field(Field::groupComposite) = true;
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox(kGroupFixture, 120, 120);
    auto* preset = dynamic_cast<RKbox_preset*>(run.rootBox(0));
    if (!preset || preset->children.empty()) {
        ofLogNotice("groupcomposite") << "group fixture unavailable - skipped";
        canvas.clear();
        return;
    }
    preset->setOnoff(true);
    // Updates the group under centre mode on purpose: a composite that drew from the corner
    // without setting its own mode would come out shifted. The mode is global, so each exit below
    // has to put corner mode back.
    ofSetRectMode(OF_RECTMODE_CENTER);
    for (int i = 0; i < 8; ++i) preset->update();
    const int32_t active = preset->activerender;
    // A negative or too large active index gives a null child, which fails the case instead of
    // reading outside the list.
    RKbox* child = active >= 0 && size_t(active) < preset->children.size() ? preset->children[size_t(active)] : nullptr;
    if (!child || !preset->fbo.isAllocated() || !child->fbo.isAllocated()) {
        run.field(Field::groupComposite) = false;
        ofLogNotice("groupcomposite") << "no allocated child to compare";
        ofSetRectMode(OF_RECTMODE_CORNER);
        canvas.clear();
        return;
    }
    ofPixels mine;
    ofPixels theirs;
    preset->fbo.readToPixels(mine);
    child->fbo.readToPixels(theirs);
    const int w = int(mine.getWidth());
    const int h = int(mine.getHeight());
    int samples = 0;
    int differing = 0;
    // Samples a 7 by 7 grid at the eighths of the image, leaving out the outer edges; at a width
    // of 640 the columns run from 80 to 560.
    for (int j = 1; j <= 7; ++j) {
        for (int k = 1; k <= 7; ++k) {
            const int x = (k * w) / 8;
            const int y = (j * h) / 8;
            // Skips points only when the image has no width or height, which leaves the sample
            // count at zero and fails the case below.
            if (x >= w || y >= h) continue;
            ++samples;
            const ofColor a = mine.getColor(x, y);
            // A point outside a smaller child counts as transparent black, so the group has to be
            // dark there too.
            const ofColor b =
                x < int(theirs.getWidth()) && y < int(theirs.getHeight()) ? theirs.getColor(x, y) : ofColor(0, 0, 0, 0);
            // Allows a difference of 8 out of 255 per colour channel for rounding; alpha is not
            // compared.
            if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) ++differing;
        }
    }
    if (samples == 0 || differing > 0) {
        run.field(Field::groupComposite) = false;
        ofLogNotice("groupcomposite") << "group FBO does not match its active child: " << differing << "/" << samples
                                      << " samples differ";
    }
    ofSetRectMode(OF_RECTMODE_CORNER);
    canvas.clear();
}

void runTransitionClockCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::transitionClock, "transclock");
    // The same 800 ms should take about 48, 24 and 12 steps. The tolerance of 0.07 s is slightly
    // more than one step at 15 fps (0.067 s), so one extra step from rounding still passes.
    const float t60 = measureTransition(800, 1.0f / 60.0f);
    const float t30 = measureTransition(800, 1.0f / 30.0f);
    const float t15 = measureTransition(800, 1.0f / 15.0f);
    if (std::fabs(t60 - 0.8f) > 0.07f) fail("800ms at 60fps took " + fixed(t60, 3) + "s");
    if (std::fabs(t30 - 0.8f) > 0.07f) fail("800ms at 30fps took " + fixed(t30, 3) + "s");
    if (std::fabs(t15 - 0.8f) > 0.07f) fail("800ms at 15fps took " + fixed(t15, 3) + "s");
    // Compares the rates with each other as well, since two results could each be within tolerance
    // of 0.8 s and still drift apart.
    if (std::fabs(t60 - t30) > 0.07f || std::fabs(t60 - t15) > 0.1f) {
        fail("framerate changes the duration: 60fps=" + fixed(t60, 3) + " 30fps=" + fixed(t30, 3) +
             " 15fps=" + fixed(t15, 3));
    }
    // A second duration shows that the time follows setDuration and is not fixed at 800 ms.
    const float t = measureTransition(2000, 1.0f / 60.0f);
    if (std::fabs(t - 2.0f) > 0.07f) fail("2000ms took " + fixed(t, 3) + "s");
    TransitionRenderer renderer;
    renderer.setDuration(800);
    renderer.setProgress(0.0f);
    // Uncapped, 5 s would be more than six times the duration and finish the fade in one frame, so
    // advance has to limit how much of a long stall it counts.
    renderer.advance(5.0f);
    if (renderer.getProgress() >= 1.0f) fail("a single 5s stall completed the whole transition");
}

void runParamMorphCases(PersistenceRun& run) {
    {
        CaseReporter fail(run, Field::paramMorph, "parammorph");
        BoxParameter p(0.2f, "scalex");
        p.min = p.rangeMin = 0.0f;
        p.max = p.rangeMax = 1.0f;
        p.floatLerpValue = 0.2f;
        // Takes the target and the amount: 0.2 + (0.8 - 0.2) * 0.5 gives the expected 0.5 after
        // one automation step.
        p.setMorph(0.8f, 0.5f);
        p.stepParameterAutomation();
        if (std::fabs(p.value - 0.5f) > 0.001f) fail("half morph emitted " + fixed(p.value, 4) + " instead of 0.50");
        // The blend starts from floatLerpValue, so the morph may change only the emitted value. If
        // it wrote its result back, each further step would start closer to the target and the
        // parameter's own value would be lost.
        if (std::fabs(p.floatLerpValue - 0.2f) > 0.0001f) {
            fail("morph wrote floatLerpValue (" + fixed(p.floatLerpValue, 4) +
                 ") - automation state must stay untouched");
        }
        p.setMorph(0.8f, 0.0f);
        p.stepParameterAutomation();
        if (std::fabs(p.value - 0.2f) > 0.001f) fail("amount 0 emitted " + fixed(p.value, 4));
        p.setMorph(0.8f, 1.0f);
        p.stepParameterAutomation();
        if (std::fabs(p.value - 0.8f) > 0.001f) fail("amount 1 emitted " + fixed(p.value, 4));
        // Clearing changes the state; the step after it is what emits the parameter's own 0.2
        // again.
        p.clearMorph();
        p.stepParameterAutomation();
        if (std::fabs(p.value - 0.2f) > 0.001f) {
            fail("after clearMorph the parameter kept " + fixed(p.value, 4) + " instead of its own 0.20");
        }
        if (p.isMorphing()) fail("isMorphing() still true after clearMorph");

        BoxParameterList list;
        list.addFloat(0.2f, "scalex", false);
        if (list.size() < 1) {
            fail("could not build a group parameter");
        } else {
            BoxParameter& q = list.getParameter(0);
            // With movement type 0 and no pending change the parameter has no reason of its own to
            // update, so updateAll must step it because of the morph alone.
            q.movtype = 0;
            q.automationChanged = false;
            q.floatLerpValue = 0.2f;
            q.setMorph(0.8f, 1.0f);
            list.updateAll();
            if (std::fabs(q.value - 0.8f) > 0.001f) {
                fail("a STANDART parameter did not morph: emitted " + fixed(q.value, 4) +
                     " - the update() gate is skipping it");
            }
        }
    }

    CaseReporter fail(run, Field::morphArming, "morpharm");
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox(kTransformShader, 40, 40);
    canvas.addBox(kTransformShader, 120, 40);
    if (run.rootCount() < 2) {
        fail("could not build two boxes");
    } else {
        BoxParameterList& in = run.rootBox(1)->parameters;
        BoxParameterList& out = run.rootBox(0)->parameters;
        // Looks up the index in each box separately, as the morph is meant to pair parameters by
        // name and not by position.
        const int32_t ki = in.indexOf("scalex");
        const int32_t ko = out.indexOf("scalex");
        if (ki < 0) {
            fail("fixture shader lost its scalex");
        } else if (ko < 0) {
            fail("lost the parameter");
        } else {
            // Sets the value and the lerp value together, so each box has a settled value of its
            // own to blend from and to return to.
            out.setValue(0.2f, ko);
            out.setFloatLerpValue(0.2f, ko);
            in.setValue(0.8f, ki);
            in.setFloatLerpValue(0.8f, ki);
            // Activating box 0 and then box 1 starts a transition from the first to the second;
            // swapping the calls would swap the outgoing and incoming roles checked below.
            canvas.setRootActiveRender(0, false);
            canvas.setRootActiveRender(1, false);
            BoxParameter& incoming = in.getParameter(ki);
            BoxParameter& outgoing = out.getParameter(ko);
            if (!incoming.isMorphing()) fail("incoming box is not morphing");
            if (!outgoing.isMorphing()) fail("outgoing box is not morphing");
            // The two aim at each other's value: the incoming box starts towards 0.2 and the
            // outgoing one heads for 0.8, so the picture does not jump at either end.
            if (std::fabs(incoming.morphTarget - 0.2f) > 0.001f) {
                fail("incoming aims at " + fixed(incoming.morphTarget, 3) + ", expected 0.20");
            }
            if (std::fabs(outgoing.morphTarget - 0.8f) > 0.001f) {
                fail("outgoing aims at " + fixed(outgoing.morphTarget, 3) + ", expected 0.80");
            }
            // Runs until both morphs are released, with a bound of 600 updates so a morph that
            // stays armed is reported instead of hanging the test.
            for (int i = 0; i < 600 && (incoming.isMorphing() || outgoing.isMorphing()); ++i) canvas.update();
            if (incoming.isMorphing() || outgoing.isMorphing()) fail("morph never released after the transition ended");
            // Once released, each box must be back at its own value and not at the one it was
            // aiming for.
            if (std::fabs(outgoing.value - 0.2f) > 0.02f) {
                fail("outgoing box kept " + fixed(outgoing.value, 3) + " instead of its own 0.20");
            }
            if (std::fabs(incoming.value - 0.8f) > 0.02f) {
                fail("incoming box settled at " + fixed(incoming.value, 3) + " instead of its own 0.80");
            }
        }
    }
    canvas.clear();
    canvas.addBox(kTransformShader, 40, 40);
    canvas.addBox(kFixtureShader, 120, 40);
    if (run.rootCount() >= 2) {
        const BoxParameterList& a = run.rootBox(0)->parameters;
        const BoxParameterList& b = run.rootBox(1)->parameters;
        // Names the two fixtures share may rightly morph, so the check below makes sense only when
        // there are none; otherwise it is skipped with a note.
        int shared = 0;
        for (int32_t i = 0; i < b.size(); ++i) {
            if (a.indexOf(b.getName(i)) >= 0) ++shared;
        }
        if (shared > 0) {
            fail.note(msg("fixtures share ", shared, " name(s) - positional check skipped"));
        } else {
            canvas.setRootActiveRender(0, false);
            canvas.setRootActiveRender(1, false);
            int morphing = 0;
            // Counts both directions, since a match by position could arm the outgoing box, the
            // incoming box or both.
            for (const BoxParameterList* list : {&a, &b}) {
                for (int32_t i = 0; i < list->size(); ++i) {
                    if (list->getParameter(i).isMorphing()) ++morphing;
                }
            }
            if (morphing > 0) {
                fail(msg(morphing,
                         " parameters morphed between shaders that share no name - matching fell back to array "
                         "position"));
            }
        }
    }
    canvas.clear();
}

void runTransitionShadersCase(PersistenceRun& run) {
    run.field(Field::transitionShaders) = true;
    // Clears the verdict and returns to the caller, so one run reports each bad shader and label
    // instead of stopping at the first.
    const auto failed = [&run](const std::string& message) {
        run.field(Field::transitionShaders) = false;
        ofLogNotice("transhader") << message;
    };
    for (const char* path : {"shaders/private/mix.frag", "shaders/private/transition_warp.frag",
                             "shaders/private/transition_dither.frag"}) {
        // Checks for the file before loading, so the log tells a missing shader from one that does
        // not compile.
        if (!ofFile::doesFileExist(ofToDataPath(path, true), false)) {
            failed(std::string("missing: ") + path);
            continue;
        }
        ofShader shader;
        if (!shader.load("shaders/default.vert", path, "")) failed(std::string("failed to compile: ") + path);
    }
    // Each of the types 0 to 2 must have a label that is not empty.
    for (int32_t type = 0; type <= 2; ++type) {
        if (transitionTypeName(type).empty()) failed(msg("no label for type ", type));
    }
}

void runTransitionRectCase(PersistenceRun& run) {
    run.field(Field::transitionRectMode) = true;
    ofFbo from;
    ofFbo to;
    ofFbo out;
    from.allocate(renderWidth, renderHeight, GL_RGBA);
    to.allocate(renderWidth, renderHeight, GL_RGBA);
    out.allocate(256, 256, GL_RGBA);
    // Both sources are opaque white, so a crossfade between them stays white at any progress and a
    // dark pixel means the area was not painted.
    for (ofFbo* f : {&from, &to}) {
        f->begin();
        ofClear(255, 255, 255, 255);
        f->end();
    }
    TransitionRenderer renderer;
    renderer.setup(&from, &to);
    renderer.setProgress(0.5f);
    // Only the render step runs in centre mode. A full-size fill placed at 0, 0 without its own
    // mode would then be centred on the origin and cover just the top-left quarter. Corner mode
    // returns before the draw, so the copy into the output cannot cause the same effect.
    ofSetRectMode(OF_RECTMODE_CENTER);
    renderer.render();
    ofSetRectMode(OF_RECTMODE_CORNER);
    out.begin();
    // Starts from opaque black, so unpainted pixels read as 0 in the red channel.
    ofClear(0, 0, 0, 255);
    renderer.draw(0, 0, 256, 256);
    out.end();
    ofPixels px;
    out.readToPixels(px);
    const bool readable = px.getWidth() >= 256 && px.getHeight() >= 256;
    // Tests a point in the top-left quadrant first and one in the bottom-right second, which
    // separates a fade that painted nothing from one that filled only a quarter. The size test
    // keeps both reads inside the image.
    if (!readable || px.getColor(64, 64).r < 128) {
        run.field(Field::transitionRectMode) = false;
        ofLogNotice("transitionrect") << "the crossfade painted nothing at all";
    } else if (px.getColor(192, 192).r < 128) {
        run.field(Field::transitionRectMode) = false;
        ofLogNotice("transitionrect") << "the crossfade filled only its top-left quadrant, so the live output shows "
                                         "a quarter-filled screen for as long as the fade lasts";
    }
}

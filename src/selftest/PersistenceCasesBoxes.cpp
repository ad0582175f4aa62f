// Scale ratio rows, real composition files, box identity and output binding,
// and the hit areas of a box's small controls.
#include <algorithm>
#include <cmath>

#include "app/ofApp.h"
#include "composition/RKbox_preset.h"
#include "editor/RKcontroller.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/RKbox_camdepth.h"
#include "platform/log.h"
#include "platform/xml.h"
#include "selftest/PersistenceRun.h"

namespace {

// The value of the first parameter named so; false when none is.
bool findParamValue(const RKbox* box, const std::string& name, float& value) {
    // A missing name leaves value untouched, so the caller's starting value survives and shows up
    // in its log line.
    const int32_t i = box->parameters.indexOf(name);
    if (i < 0) return false;
    value = box->parameters.getValue(i);
    return true;
}

// Lets the log lines below print a row lookup that came back null.
std::string paramName(const BoxParameter* p) {
    return p ? p->name : "<null>";
}

}  // namespace

// Checks where the scale ratio parameter is stored, where its row is shown and which value it
// loads with, for a cam box and then for the transform shader. Each flag starts true and is
// replaced by a computed verdict once the box it concerns is at hand. The canvas is cleared before
// each box is built, because the checks address it as root box 0.
void runScaleRatioCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;

    run.field(Field::camScaleRatio) = true;
    canvas.clear();
    canvas.addBox("cam", 120, 180);
    if (RKbox* c = run.rootBox(0)) {
        // The row queries below ask about the selected box, so the selection has to come before
        // them.
        canvas.selectBoxByIndex(0);
        c->update();
        const BoxParameter* p0 = canvas.getSelectedBoxParam(0);
        const int32_t slots = canvas.getSelectedParamRowCount();
        const int32_t n = c->parameters.size();
        const bool hasRatio = c->parameters.indexOf("scale ratio") >= 0;
        // The starting values make the order test fail when a row is missing: without a ratio row,
        // 1e9 is not below any real position, and without a scalex row, no position on the canvas
        // is below -1.
        float ratioY = 1e9f;
        float scalexY = -1.0f;
        float rowSpan = 0.0f;
        // Parameters and controllers are read by the same index, so the loop stops at the shorter
        // of the two lists.
        const int32_t limit = std::min<int32_t>(n, int32_t(canvas.controllers.size()));
        for (int32_t i = 0; i < limit; ++i) {
            const RKcontroller* ctl = canvas.controllers[size_t(i)];
            if (!ctl) continue;
            const std::string& name = c->parameters.getName(i);
            if (name == "scale ratio") ratioY = ctl->y;
            if (name == "scalex") scalexY = ctl->y;
            // Keeps the lowest bottom edge seen: rows at y 100 and y 130, both 20 high, give 150.
            // Controls without height are left out.
            if (ctl->h > 0.0f) rowSpan = std::max(rowSpan, ctl->y + ctl->h);
        }
        const bool drawnFirst = ratioY < scalexY;
        // Three things must agree: the ratio is the first row, there is one row per parameter, and
        // its control has the smaller y, so it is also drawn above scalex.
        const bool rowsOk = hasRatio && p0 && p0->name == "scale ratio" && slots == n && drawnFirst;
        const float contentH = canvas.inspector.inspectorContentHeight;
        // Catches a content height far beyond the rows it has to hold. With a span of 150 the
        // height must stay below 225, and a span of zero, meaning no control was measured, fails.
        const bool heightSane = rowSpan > 0.0f && contentH < rowSpan * 1.5f;
        run.field(Field::camScaleRatio) = rowsOk && heightSane;
        ofLogNotice("camratio") << "ratioY=" << ratioY << " scalexY=" << scalexY << " drawnFirst=" << drawnFirst
                                << " rowSpan=" << rowSpan << " contentH=" << contentH << " heightSane=" << heightSane;
        ofLogNotice("camratio") << "params=" << n << " slots=" << slots << " slot0=" << paramName(p0)
                                << " hasRatio=" << hasRatio;
    }
    canvas.clear();

    run.field(Field::camLegacyLoad) = true;
    // The composition is optional, so a data folder without it leaves this case passing.
    if (ofFile::doesFileExist("savefiles/cameffect2.xml")) {
        canvas.clear();
        canvas.loadComposition("savefiles/cameffect2.xml");
        RKbox* cam = nullptr;
        for (RKbox* b : canvas.boxes) {
            if (b && b->getTipo() == int32_t(BoxKind::cam)) {
                cam = b;
                break;
            }
        }
        if (cam) {
            const char* names[] = {"scalex", "scaley", "offsetx", "offsety", "scale ratio"};
            // The search stops at the first name not found, so that value and the ones after it
            // stay -1 in the log.
            float values[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
            bool allFound = true;
            for (int i = 0; i < 5 && allFound; ++i) allFound = findParamValue(cam, names[i], values[i]);
            // The expected values follow the order of names: both scales 1, both offsets 0.5, and
            // the ratio 1.
            run.field(Field::camLegacyLoad) = allFound && nearlyEqual(values[0], 1.0f) &&
                                              nearlyEqual(values[1], 1.0f) && nearlyEqual(values[2], 0.5f) &&
                                              nearlyEqual(values[3], 0.5f) && nearlyEqual(values[4], 1.0f);
            ofLogNotice("camlegacy") << "scalex=" << values[0] << " scaley=" << values[1] << " offsetx=" << values[2]
                                     << " offsety=" << values[3] << " ratio=" << values[4];
        }
        canvas.clear();
    }

    run.field(Field::shaderScaleRatio) = true;
    canvas.clear();
    canvas.addBox(kTransformShader, 120, 180);
    if (RKbox* s = run.rootBox(0)) {
        canvas.selectBoxByIndex(0);
        s->update();
        const BoxParameter* p0 = canvas.getSelectedBoxParam(0);
        int32_t k = -1;
        for (int32_t i = 0; i < s->parameters.size(); ++i) {
            // Keeps the last match, or -1 when no parameter has such a name.
            if (isScaleRatioName(s->parameters.getName(i))) k = i;
        }
        bool rangeOk = false;
        if (k >= 0) {
            const BoxParameter& p = s->parameters.getParameter(k);
            rangeOk = nearlyEqual(p.min, 0.1f) && nearlyEqual(p.max, 4.0f) && nearlyEqual(p.value, 1.0f);
        }
        // With six parameters the ratio must sit at index 5. A k of -1 could match an empty list
        // here, which is why the final verdict also asks for k >= 0.
        const bool appendedLast = s->parameters.size() == k + 1;
        bool rowsOk = canvas.getSelectedParamRowCount() == 6;
        // Row order, not storage order: the ratio is stored last yet must be shown first, with the
        // other rows following it.
        const char* expected[] = {"scaleratio", "scalex", "scaley", "offsetx", "offsety", "rotacion"};
        for (int32_t row = 0; row < 6; ++row) {
            const BoxParameter* p = canvas.getSelectedBoxParam(row);
            // A null row counts as a mismatch. The loop ends at the first one, so the log names
            // the row where the order breaks.
            if (!p || p->name != expected[row]) {
                rowsOk = false;
                ofLogNotice("shaderratio")
                    << "slot " << row << " expected " << expected[row] << " got " << paramName(p);
                break;
            }
        }
        run.field(Field::shaderScaleRatio) =
            k >= 0 && rangeOk && appendedLast && rowsOk && p0 && isScaleRatioName(p0->name);
        ofLogNotice("shaderratio") << "index=" << k << " of " << s->parameters.size() << " slot0=" << paramName(p0)
                                   << " rangeOk=" << rangeOk << " appendedLast=" << appendedLast;
    }
}

// Compares loaded parameter values with the numbers in the composition's own XML, then checks that
// saving to another path leaves the default composition path alone. The second part borrows the
// app's path settings and puts them back at the end, so an early return added between those points
// would leave the app with the sentinel path.
void runCompositionFileCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;

    run.field(Field::realCompoLoad) = true;
    for (const char* file : {"savefiles/cameffect2.xml", "savefiles/pruebaam2.xml", "savefiles/camefect1.xml"}) {
        // Files that are absent or cannot be parsed are skipped and do not count as failures.
        if (!ofFile::doesFileExist(file)) continue;
        ofXml doc;
        if (!doc.load(file)) continue;
        canvas.clear();
        canvas.loadComposition(file);
        int32_t checked = 0;
        size_t i = 0;
        for (ofXml element : doc.getChildren("box")) {
            if (i >= canvas.boxes.size()) break;
            // XML elements and boxes are paired by position, so this relies on the loader keeping
            // file order. The index moves on even for a null box, which keeps the later pairs
            // aligned.
            RKbox* box = canvas.boxes[i++];
            if (!box) continue;
            for (ofXml param : element.getChild("parameters").getChildren("param")) {
                const std::string name = param.getChild("name").getValue();
                const int32_t index = box->parameters.indexOf(name);
                // Only parameters that the box still has and holds as floats can be compared; the
                // others are passed over and not counted in checked.
                if (index < 0 || !box->parameters.isFloat(index)) continue;
                const float want = param.getChild("value").getFloatValue();
                const float got = box->parameters.getValue(index);
                ++checked;
                // Allows for rounding in the text form: 0.5 read back as 0.5015 passes, 0.503 does
                // not.
                if (std::fabs(want - got) > 0.002f) {
                    run.field(Field::realCompoLoad) = false;
                    ofLogNotice("compoload") << file << " " << name << " want=" << want << " got=" << got;
                }
            }
        }
        ofLogNotice("compoload") << file << " boxes=" << canvas.boxes.size() << " params checked=" << checked;
        canvas.clear();
    }

    run.field(Field::saveKeepsDefault) = true;
    ofApp& app = run.app;
    const std::string keptDefault = app.defaultCompoPath;
    const std::string keptSession = app.sessionPath;
    // A path unlike the one being saved to, so any write to defaultCompoPath during the save shows
    // as a difference.
    const std::string sentinel = "savefiles/__default_sentinel.xml";
    app.defaultCompoPath = sentinel;
    app.sessionPath = sentinel;
    const std::string target = ofToDataPath("savefiles/__savetest.xml", true);
    canvas.clear();
    canvas.addBox("cam", 40, 40);
    const bool saved = app.saveCompositionTo(target);
    app.sessionPath = target;
    if (app.defaultCompoPath != sentinel) {
        run.field(Field::saveKeepsDefault) = false;
        ofLogNotice("savedefault") << "defaultCompoPath changed to " << app.defaultCompoPath;
    }
    // The target is already absolute, so the second argument stops the lookup from being made
    // relative to the data folder. The removal below uses the relative form of the same file.
    if (!saved || !ofFile::doesFileExist(target, false)) {
        run.field(Field::saveKeepsDefault) = false;
        ofLogNotice("savedefault") << "save produced no file at " << target;
    }
    ofFile::removeFile("savefiles/__savetest.xml");
    app.defaultCompoPath = keptDefault;
    app.sessionPath = keptSession;
    canvas.clear();
}

// Checks that a box's uid, not its name, is its identity: across renaming, saving and duplicate
// repair, and then as the key that ties an output to its source box. Each case has its own block
// and reporter, so a failure is recorded under the field it belongs to.
void runBoxIdentityCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    {
        CaseReporter fail(run, Field::boxIdentity, "boxuid");
        canvas.clear();
        canvas.addBox(kFixtureShader, 40, 40);
        canvas.addBox(kFixtureShader, 90, 40);
        if (run.rootCount() < 2) {
            fail("could not build two boxes");
        } else {
            RKbox* a = run.rootBox(0);
            RKbox* b = run.rootBox(1);
            if (a->uid.empty() || b->uid.empty()) fail("ctor left a uid empty");
            if (a->uid == b->uid) fail("two fresh boxes share a uid");
            // Only the first box is marked, so the reload can show both a lost flag and one that
            // spread to the other box.
            a->setTooutput(true);
            // Copied as strings because the canvas is cleared before the comparison.
            const std::string uA = a->uid;
            const std::string uB = b->uid;
            // Renamed before saving, so the round trip also runs with a name that differs from the
            // one the box was created with.
            a->nombre = "renamed_after_marking";
            if (a->uid != uA) fail("rename changed the uid");
            const std::string path = run.fixturePath("uids.xml");
            if (!canvas.saveComposition(path)) fail("could not write the fixture " + path);
            canvas.clear();
            canvas.loadComposition(path);
            if (run.rootCount() < 2) {
                fail("round trip lost a box");
            } else {
                // The old pointers belong to the cleared canvas and must be fetched again before
                // use.
                a = run.rootBox(0);
                b = run.rootBox(1);
                if (a->uid != uA) fail("uid did not survive save/load");
                if (b->uid != uB) fail("second uid did not survive save/load");
                if (!a->getTooutput()) fail("tooutput flag did not survive save/load");
                if (b->getTooutput()) fail("tooutput flag leaked onto an unmarked box");
                if (canvas.findBoxByUid(uA) != a) fail("findBoxByUid did not resolve a top-level box");
                if (canvas.findBoxByUid("no-such-uid") != nullptr) fail("findBoxByUid invented a match");
                const std::vector<OutputSource> sources = canvas.collectOutputSources();
                if (sources.size() != 1) {
                    fail(msg("expected exactly one marked candidate, got ", sources.size()));
                } else if (sources[0].uid != uA) {
                    fail("candidate list returned the wrong box");
                }
            }
        }
        canvas.clear();
        canvas.addBox(kFixtureShader, 40, 40);
        if (run.rootCount() >= 1) {
            const std::string u0 = run.rootBox(0)->uid;
            // First run without any duplicate: the repair must leave a unique uid as it is, since
            // saved references depend on it.
            canvas.ensureUniqueUids();
            if (run.rootBox(0)->uid != u0) fail("repair renumbered a box that was already unique");
            canvas.addBox(kFixtureShader, 90, 40);
            if (run.rootCount() >= 2) {
                // Forces a clash, with both boxes holding u0. After the repair box 0 must still
                // have u0, and box 1 must have a different uid that is not empty.
                run.rootBox(1)->uid = u0;
                canvas.ensureUniqueUids();
                if (run.rootBox(0)->uid != u0) fail("repair moved the shallower/earlier box's uid");
                if (run.rootBox(1)->uid == u0) fail("repair left a duplicate uid in place");
                if (run.rootBox(1)->uid.empty()) fail("repair produced an empty uid");
            }
        }
        canvas.clear();
    }

    {
        CaseReporter fail(run, Field::outputBinding, "outputbind");
        canvas.clear();
        canvas.addBox(kGroupFixture, 40, 40);
        // The cast gives null both for a missing box and for one of another type, so a single test
        // covers either case.
        auto* group = dynamic_cast<RKbox_preset*>(run.rootBox(0));
        if (!group || group->children.empty() || !group->children[0]) {
            fail.note("group fixture unavailable - skipped");
        } else {
            RKbox* child = group->children[0];
            child->setTooutput(true);
            bool offered = false;
            for (const OutputSource& source : canvas.collectOutputSources()) {
                if (source.uid != child->uid) continue;
                offered = true;
                // A child's label must carry its path, in the form "group / child", as well as its
                // own name, so that boxes of the same name in different groups can be told apart.
                if (source.label.find(" / ") == std::string::npos) {
                    fail("group child label is not path-qualified: " + source.label);
                }
                if (source.label.find(child->nombre) == std::string::npos) {
                    fail("group child label lost the box name: " + source.label);
                }
            }
            if (!offered) fail("marked group child is not offered as a source");
            if (canvas.findBoxByUid(child->uid) != child) fail("findBoxByUid cannot reach a group child");

            // Only the uid is filled in, so the lookup cannot succeed through a name that was set
            // here. Renaming the child and resolving again then shows that the binding does not
            // follow the name.
            LiveOutput byUid;
            byUid.source_mode = kOutputSourceFixedBox;
            byUid.source_uid = child->uid;
            if (run.app.resolveOutputSourceBox(byUid) != child) fail("uid binding did not resolve");
            child->nombre = "renamed_child";
            if (run.app.resolveOutputSourceBox(byUid) != child) fail("binding broke when the box was renamed");

            // The reverse case, a binding that carries just a name. Resolving it must also write
            // the group's uid into the same LiveOutput, so that it no longer hangs on the name.
            LiveOutput byName;
            byName.source_mode = kOutputSourceFixedBox;
            byName.source_box = group->nombre;
            if (run.app.resolveOutputSourceBox(byName) != group) fail("legacy name-only binding did not resolve");
            if (byName.source_uid != group->uid) fail("legacy binding did not adopt the uid");

            // Taken before the clear, as child must not be read once its group is gone.
            const std::string gone = child->uid;
            canvas.clear();
            LiveOutput deleted;
            deleted.source_mode = kOutputSourceFixedBox;
            deleted.source_uid = gone;
            if (run.app.resolveOutputSourceBox(deleted) != nullptr) fail("a deleted box still resolved");
            if (canvas.hasBoxUid(gone)) fail("hasBoxUid still reports a deleted box");
        }
        canvas.clear();
    }
}

// Compares the clickable areas of the on/off, bypass and outlet controls with what is drawn, using
// the box's own geometry. The areas must be larger than the drawn shapes and centred on them, and
// the two toggles must not share any area.
void runBoxHitboxCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::boxHitboxes, "hitbox");
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox(kFixtureShader, 300, 300);
    RKbox* x = run.rootBox(0);
    if (!x) {
        fail("no box to measure");
        return;
    }
    x->update();
    const ofRectangle h1 = x->onoff.getHitRect();
    const ofRectangle h2 = x->bypass.getHitRect();
    const ofRectangle ho = x->getOutletHitRect();
    const RKToogle& on = x->onoff;
    const RKToogle& by = x->bypass;
    const float s = x->outletSize;
    // outletX is the dot's left edge, while outletY is already its vertical centre, so only x is
    // shifted: with outletX 100 and size 10 the centre is at 105.
    const glm::vec2 d(x->outletX + s / 2.0f, x->outletY);
    // Positions within a hundredth of a unit count as equal, which absorbs float rounding.
    const auto off = [](float a, float b) { return std::fabs(a - b) > 0.01f; };

    // Written as a negated "less than" so that a NaN size also fails; a plain >= would let it
    // through.
    if (!(on.w < h1.width) || !(on.h < h1.height)) fail("onoff hit area is not larger than the drawn square");
    if (!(by.w < h2.width) || !(by.h < h2.height)) fail("bypass hit area is not larger than the drawn square");
    if (!(h1.width < h1.height)) fail("expected more vertical than horizontal slop");
    // A click in a shared area would belong to both controls, so the extra margin must not reach
    // the neighbour.
    if (h1.intersects(h2)) fail("onoff and bypass hit areas overlap");
    if (off(h1.getCenter().x, on.x) || off(h1.getCenter().y, on.y)) fail("hit area is not centred on its control");
    // The toggle's y is its centre. At y 50 with height 10 the square's top is 45, and the point
    // tested is at 44, outside the drawing but within the margin.
    if (!h1.inside(on.x, on.y - on.h / 2.0f - 1.0f)) fail("a point just above the square is not clickable");
    if (off(ho.getCenter().x, d.x)) {
        fail(msg("outlet hit area is not centred on the drawn dot: centre ", ho.getCenter().x, " vs dot ", d.x));
    }
    if (off(ho.getCenter().y, x->outletY)) fail("outlet hit area is off vertically");
    if (!(s < ho.width) || !(s < ho.height)) fail("outlet hit area is not larger than the dot");
    // Margins to the right and left of the dot's centre. For a centre at 105 and an area from 95
    // to 115 both are 10; an area from 100 to 115 would give 10 and 5 and fail.
    const float outer = ho.getRight() - d.x;
    const float inner = d.x - ho.getLeft();
    if (off(outer, inner)) fail(msg("outlet hit area is lopsided: outer ", outer, " inner ", inner));
    if (!ho.inside(d.x, d.y)) fail("the dot centre is not inside its own hit area");
}

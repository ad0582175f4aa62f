// Parameter settings through composition files, shader reloads, the inspector
// row path, the cue and the parameter model's own editing rules.
#include <cmath>

#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/xml.h"
#include "selftest/PersistenceRun.h"
#include "shaders/RKbox_shader.h"

namespace {

// Drives the parameter model through its setters, composition files, a shader reload and the
// canvas, and records most verdicts in the run's field array. The persistence cases give the first
// root box distinctive settings, save them once, then derive a legacy and an invalid document from
// that same save, so the later reads depend on it. The editing cases take over whichever first
// root box the canvas then holds and leave its parameters changed. The mode, range capture and
// lock tests build standalone parameters instead and return their verdict to the caller.
constexpr const char* kModernParamChildren[] = {
    "audiosource",   "audiodiv",       "audiobase",    "audioamount",  "audioinvert", "audiothreshold", "audiocurve",
    "audioattackms", "audioreleasems", "randomlocked", "defaultvalue", "defaultbool", "rangeenabled",   "lastmovtype"};

// Compares by position, because the cases address parameters by index (0 and the toggle index)
// once this has passed. A null box or a different count gives false, so a true result also allows
// the caller to dereference the box.
bool boxHasParameterNames(const RKbox* box, const std::vector<std::string>& names) {
    if (!box || box->parameters.size() != int32_t(names.size())) return false;
    for (int32_t i = 0; i < box->parameters.size(); ++i) {
        if (box->parameters.getName(i) != names[size_t(i)]) return false;
    }
    return true;
}

// Loads a composition into a fresh canvas; the first root box or null.
RKbox* reload(PersistenceRun& run, const std::string& path) {
    // Emptying the canvas first keeps a box of the previous case from being taken for the loaded
    // one when the file yields nothing. Box and parameter references taken before this call must
    // not be used after it.
    run.canvas.clear();
    run.canvas.loadComposition(path);
    return run.rootBox(0);
}

// Overwrites the child if the save wrote one and appends it otherwise, so the value ends up in the
// document either way.
void setChild(ofXml& parent, const char* name, const std::string& text) {
    ofXml child = parent.getChild(name);
    if (!child) child = parent.appendChild(name);
    child.set(text);
}

}  // namespace

// Removes the children a composition written before per-parameter audio,
// locks, defaults and the remembered movement type did not have.
void stripModernParamFields(ofXml& document) {
    // Visits the boxes directly under the document, not boxes nested deeper. The loop variables
    // are handles into the same tree, so removals show up when the caller saves the document.
    for (ofXml box : document.getChildren("box")) {
        ofXml parameters = box.getChild("parameters");
        if (!parameters) continue;
        for (ofXml param : parameters.getChildren("param")) {
            for (const char* name : kModernParamChildren) {
                // Each call removes one match and reports whether it found one; repeating until it
                // fails also clears duplicates of the same name.
                while (param.removeChild(name)) {
                }
            }
        }
    }
}

// On entry the first root box must be the fixture box, with toggleIndex and referenceNames already
// taken from it, since its parameters are used here without a check.
void runParameterPersistenceCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    const int32_t t = run.toggleIndex;
    const std::string currentPath = run.fixturePath("current.xml");
    const std::string legacyPath = run.fixturePath("legacy.xml");
    const std::string invalidPath = run.fixturePath("invalid.xml");

    RKbox* box = run.rootBox(0);
    BoxParameterList& p = box->parameters;
    // The values are picked to differ from the fallbacks the legacy case expects, such as attack
    // 31 against 8 and release 777 against 250, so a setting lost on the way cannot match by
    // chance.
    p.setValue(0.37f, 0);
    p.setFloatLerpValue(0.37f, 0);
    p.setCustomMin(0.12f, 0);
    p.setCustomMax(0.88f, 0);
    // With the range off, the custom limits 0.12 and 0.88 are stored but not in force. The cases
    // check both sides: the limits survive, while the active range stays 0 to 1.
    p.setRangeEnabled(false, 0);
    // The order matters: going to 6 and then to 0 leaves automation off with 6 remembered as the
    // last movement type, which the toggle after loading has to bring back.
    p.setMovType(6, 0);
    p.setMovType(0, 0);
    p.setAudioSource(13, 0);
    p.setAudioDiv(4, 0);
    p.setAudioBase(0.41f, 0);
    p.setAudioAmount(0.62f, 0);
    p.setAudioInvert(true, 0);
    p.setAudioThreshold(0.23f, 0);
    p.setAudioCurve(2.0f, 0);
    p.setAudioAttackMs(31.0f, 0);
    p.setAudioReleaseMs(777.0f, 0);
    p.getParameter(0).randomlocked = true;
    p.getParameter(0).defaultvalue = 0.62f;
    p.setBool(true, t);
    p.getParameter(t).randomlocked = true;
    p.getParameter(t).defaultbool = true;
    // The fixture folder outlives a run: a save that failed would leave last
    // run's file to be read back, and the cases below would pass on it.
    const bool currentSaved = canvas.saveComposition(currentPath);

    // Reloading the shader file rebuilds the parameters; the user's settings stay.
    bool reloadOk = false;
    // Runs after the save, so the reload cannot influence the file. A first box that is not a
    // shader box leaves the verdict false.
    if (auto* shader = dynamic_cast<RKbox_shader*>(run.rootBox(0))) {
        shader->reload();
        const BoxParameterList& q = shader->parameters;
        // The size test comes first so that index t is not read from a rebuilt list that turned
        // out shorter.
        reloadOk = q.size() > t && q.getParameter(0).randomlocked && !q.getParameter(0).rangeenabled &&
                   nearlyEqual(q.getCustomMin(0), 0.12f) && nearlyEqual(q.getCustomMax(0), 0.88f) &&
                   nearlyEqual(q.getRangeMin(0), 0.0f) && nearlyEqual(q.getRangeMax(0), 1.0f) &&
                   nearlyEqual(q.getParameter(0).defaultvalue, 0.62f) && q.getParameter(t).randomlocked &&
                   q.getParameter(t).defaultbool;
    }
    run.field(Field::shaderReload) = reloadOk;

    {
        // A failed save gives a null box, which the name check turns into a failed case without
        // touching the file.
        RKbox* b = currentSaved ? reload(run, currentPath) : nullptr;
        bool ok = boxHasParameterNames(b, run.referenceNames);
        if (ok) {
            BoxParameterList& q = b->parameters;
            const BoxParameter& p0 = q.getParameter(0);
            ok = q.getMovType(0) == 0 && q.getLastMovType(0) == 6 && !p0.rangeenabled &&
                 nearlyEqual(q.getCustomMin(0), 0.12f) && nearlyEqual(q.getCustomMax(0), 0.88f) &&
                 nearlyEqual(q.getActiveMin(0), 0.0f) && nearlyEqual(q.getActiveMax(0), 1.0f) && p0.randomlocked &&
                 nearlyEqual(p0.defaultvalue, 0.62f) && q.getBool(t) && q.getParameter(t).randomlocked &&
                 q.getParameter(t).defaultbool && q.getAudioSource(0) == 13 && q.getAudioDiv(0) == 4 &&
                 nearlyEqual(q.getAudioBase(0), 0.41f) && nearlyEqual(q.getAudioAmount(0), 0.62f) &&
                 q.getAudioInvert(0) && nearlyEqual(q.getAudioThreshold(0), 0.23f) &&
                 nearlyEqual(q.getAudioCurve(0), 2.0f) && nearlyEqual(q.getAudioAttackMs(0), 31.0f) &&
                 nearlyEqual(q.getAudioReleaseMs(0), 777.0f);
            // Toggling from 0 must resume the remembered mode 6. It comes last because it changes
            // the movement type that the checks above expect to be 0.
            q.getParameter(0).toggleAutomation();
            ok = ok && q.getMovType(0) == 6;
        }
        run.field(Field::current) = ok;
    }

    {
        ofXml doc;
        bool ok = currentSaved && doc.load(currentPath);
        if (ok) {
            // The legacy file is the current save minus the newer children, so everything else in
            // it, including the custom limits, is the same as in the current case.
            stripModernParamFields(doc);
            ok = doc.save(legacyPath);
        }
        RKbox* b = ok ? reload(run, legacyPath) : nullptr;
        ok = ok && boxHasParameterNames(b, run.referenceNames);
        if (ok) {
            const BoxParameterList& q = b->parameters;
            // The limits 0.12 and 0.88 are not among the stripped children and must survive, while
            // each stripped setting has to come back as its fallback: last movement type 1, locks
            // off, audio amount 1, curve 1, attack 8 and release 250.
            ok = !q.getParameter(0).rangeenabled && nearlyEqual(q.getCustomMin(0), 0.12f) &&
                 nearlyEqual(q.getCustomMax(0), 0.88f) && nearlyEqual(q.getActiveMin(0), 0.0f) &&
                 nearlyEqual(q.getActiveMax(0), 1.0f) && q.getLastMovType(0) == 1 && !q.getParameter(0).randomlocked &&
                 !q.getParameter(t).randomlocked && !q.getParameter(t).defaultbool && q.getAudioSource(0) == 0 &&
                 q.getAudioDiv(0) == 0 && nearlyEqual(q.getAudioAmount(0), 1.0f) && !q.getAudioInvert(0) &&
                 nearlyEqual(q.getAudioThreshold(0), 0.0f) && nearlyEqual(q.getAudioCurve(0), 1.0f) &&
                 nearlyEqual(q.getAudioAttackMs(0), 8.0f) && nearlyEqual(q.getAudioReleaseMs(0), 250.0f);
        }
        run.field(Field::legacy) = ok;
    }

    {
        ofXml doc;
        bool ok = currentSaved && doc.load(currentPath);
        ofXml param;
        if (ok) {
            ofXml firstBox = doc.getChild("box");
            // Picks the first parameter of the first box, which is index 0 after loading. An empty
            // handle converts to false, and the edits and the save are then skipped.
            param = firstBox ? firstBox.getChild("parameters").getChild("param") : ofXml();
            ok = bool(param);
        }
        if (ok) {
            // Pushes values past the upper or the lower end, so the loader's limits are exercised
            // in both directions.
            setChild(param, "audiosource", "999");
            setChild(param, "audiodiv", "-99");
            setChild(param, "audiobase", "5.0");
            setChild(param, "audioamount", "-2.0");
            setChild(param, "audiothreshold", "4.0");
            setChild(param, "audiocurve", "99.0");
            setChild(param, "audioattackms", "-1.0");
            setChild(param, "audioreleasems", "99999.0");
            setChild(param, "lastmovtype", "999");
            setChild(param, "defaultvalue", "99.0");
            ok = doc.save(invalidPath);
        }
        RKbox* b = ok ? reload(run, invalidPath) : nullptr;
        ok = ok && boxHasParameterNames(b, run.referenceNames);
        if (ok) {
            const BoxParameterList& q = b->parameters;
            // Most values land on the nearest limit: base 5.0 becomes 1.0, amount -2.0 becomes
            // 0.0, threshold 4.0 becomes 0.99 and release 99999 becomes 5000. The movement type
            // 999 is not clamped to the highest mode but falls back to 1.
            ok = q.getLastMovType(0) == 1 && nearlyEqual(q.getParameter(0).defaultvalue, 1.0f) &&
                 q.getAudioSource(0) == 13 && q.getAudioDiv(0) == 0 && nearlyEqual(q.getAudioBase(0), 1.0f) &&
                 nearlyEqual(q.getAudioAmount(0), 0.0f) && nearlyEqual(q.getAudioThreshold(0), 0.99f) &&
                 nearlyEqual(q.getAudioCurve(0), 5.0f) && nearlyEqual(q.getAudioAttackMs(0), 0.0f) &&
                 nearlyEqual(q.getAudioReleaseMs(0), 5000.0f);
        }
        run.field(Field::invalid) = ok;
    }
}

void runParameterEditingCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    RKbox* b = run.rootBox(0);

    bool midiOk = false;
    if (b && b->parameters.size() > 0) {
        BoxParameter& p = b->parameters.getParameter(0);
        p.setMovType(0);
        p.setCustomMin(0.2f);
        p.setCustomMax(0.6f);
        p.setRangeEnabled(true);
        // The value passed in is a position within the enabled range, not the parameter value
        // itself: 0.0 must give 0.2 and 1.0 must give 0.6.
        if (canvas.selectBoxByIndex(0) && canvas.setSelectedParam(0, 0.0f)) {
            const bool a = nearlyEqual(p.value, 0.2f);
            canvas.setSelectedParam(0, 1.0f);
            const bool bb = nearlyEqual(p.value, 0.6f);
            // Raising the minimum to 0.4 before lowering the maximum keeps the limits from
            // crossing on the way. The result is a range of zero width, where any position must
            // give 0.4 and not a division by zero.
            p.setCustomMin(0.4f);
            p.setCustomMax(0.4f);
            canvas.setSelectedParam(0, 0.75f);
            const bool c = nearlyEqual(p.value, 0.4f) && std::isfinite(p.value);
            midiOk = a && bb && c;
        }
    }
    run.field(Field::midiRange) = midiOk;

    bool cueOk = false;
    b = run.rootBox(0);
    if (b && b->parameters.size() > 0 && canvas.selectBoxByIndex(0)) {
        BoxParameter& p = b->parameters.getParameter(0);
        // Gives the live parameter a known state that differs from what the draft gets below, so a
        // change can be traced to the cue.
        p.randomlocked = false;
        p.defaultvalue = 0.15f;
        p.setCustomMin(0.1f);
        p.setCustomMax(0.9f);
        p.setRangeEnabled(false);
        canvas.setRootCueByIndex(0);
        RKbox* draft = canvas.getSelectedBox();
        BoxParameter* q = draft && draft->parameters.size() > 0 ? &draft->parameters.getParameter(0) : nullptr;
        // Selecting the cue must hand out a separate draft. If its parameter were the live one,
        // edits would show up in p without applyCue and the case would prove nothing.
        if (q && q != &p) {
            q->randomlocked = true;
            q->defaultvalue = 0.73f;
            q->setCustomMin(0.25f);
            q->setCustomMax(0.75f);
            q->setRangeEnabled(true);
            canvas.setSelectedParam(0, 0.5f);
            const bool applied = canvas.applyCue();
            // Reads through the reference taken before the cue, so applying has to write the
            // draft's lock, range and default into the existing live parameter.
            const bool a = applied && p.randomlocked && p.rangeenabled && nearlyEqual(p.min, 0.25f) &&
                           nearlyEqual(p.max, 0.75f) && nearlyEqual(p.defaultvalue, 0.73f);
            canvas.clearCue();
            // Undoes what the first round applied, so that the second round can show that clearing
            // a cue discards its draft. The limits stay at 0.25 and 0.75 and are not checked
            // again.
            p.randomlocked = false;
            p.defaultvalue = 0.15f;
            p.setRangeEnabled(false);
            canvas.setRootCueByIndex(0);
            RKbox* draft2 = canvas.getSelectedBox();
            BoxParameter* q2 = draft2 && draft2->parameters.size() > 0 ? &draft2->parameters.getParameter(0) : nullptr;
            if (q2 && q2 != &p) {
                q2->randomlocked = true;
                q2->defaultvalue = 0.91f;
                canvas.setSelectedParam(0, 0.5f);
                canvas.clearCue();
                // Passes when the first draft reached the live parameter and the second, cleared
                // without applying, left it alone.
                cueOk = a && !p.randomlocked && !p.rangeenabled && nearlyEqual(p.defaultvalue, 0.15f);
            }
        }
        canvas.clearCue();
    }
    run.field(Field::cueState) = cueOk;
}

bool runModeMemoryTest() {
    BoxParameter p(0.5f, "memory-test");
    p.bpmSyncAllowed = true;
    // For each mode the first toggle must switch to 0 and remember m, and the second must bring m
    // back.
    for (int32_t m = 1; m <= 6; ++m) {
        p.setMovType(m);
        p.toggleAutomation();
        if (p.movtype != 0 || p.lastmovtype != m) return false;
        p.toggleAutomation();
        if (p.movtype != m) return false;
    }
    p.setMovType(1);
    // Starting from 1, cycling goes 4, 2, 3 and back to 1, which is not numeric order; modes 5 and
    // 6 are not part of it. Each step also updates the remembered type.
    for (int32_t expected : {4, 2, 3, 1}) {
        p.cycleMovType();
        if (p.movtype != expected || p.lastmovtype != expected) return false;
    }
    p.setLastMovType(999);
    return p.lastmovtype == 1;
}

bool runRangeCaptureTest() {
    BoxParameter p(0.75f, "range-test");
    p.rangeMin = -180.0f;
    p.rangeMax = 180.0f;
    p.min = -90.0f;
    p.max = 0.5f;
    p.setRangeEnabled(true);
    // Written straight to the fields after the range is enabled, because enabling pulls the value
    // into the limits, as the end of this test shows, and 0.75 has to stay above the maximum of
    // 0.5.
    p.value = p.floatLerpValue = 0.75f;
    // Capturing 0.75 as the minimum would put it above the maximum of 0.5, so the maximum must be
    // drawn along to 0.75. Capturing -45 as the maximum below must pull the minimum down the same
    // way.
    p.captureCustomMin();
    if (!nearlyEqual(p.min, 0.75f) || !nearlyEqual(p.max, 0.75f)) return false;
    p.value = p.floatLerpValue = -45.0f;
    p.captureCustomMax();
    if (!nearlyEqual(p.min, -45.0f) || !nearlyEqual(p.max, -45.0f) || !nearlyEqual(p.value, -45.0f)) return false;
    // Switching the range off brings back the full -180 to 180 but keeps the captured limits for
    // the next time it is enabled.
    p.setRangeEnabled(false);
    if (!nearlyEqual(p.getActiveMin(), -180.0f) || !nearlyEqual(p.getActiveMax(), 180.0f) ||
        !nearlyEqual(p.min, -45.0f)) {
        return false;
    }
    // The limits are both -45 here, so enabling the range must move 90 to -45 and keep both values
    // finite despite the zero width.
    p.value = p.floatLerpValue = 90.0f;
    p.setRangeEnabled(true);
    return nearlyEqual(p.value, -45.0f) && std::isfinite(p.value) && std::isfinite(p.floatLerpValue);
}

bool runLockDefaultTest() {
    BoxParameter f(0.25f, "default-float-test");
    f.value = f.floatLerpValue = 0.6f;
    f.storeDefault();
    f.value = f.floatLerpValue = 0.9f;
    // A lock also blocks restoring the default: the value stays at 0.9 until it is unlocked, and
    // then both the value and its lerp value return to 0.6.
    f.randomlocked = true;
    f.restoreDefault();
    if (!nearlyEqual(f.value, 0.9f)) return false;
    f.randomlocked = false;
    f.restoreDefault();
    if (!nearlyEqual(f.value, 0.6f) || !nearlyEqual(f.floatLerpValue, 0.6f)) return false;

    // The same rule for a toggle: the stored default is true, so false must hold while locked and
    // turn true once unlocked.
    BoxParameter b(true, "default-bool-test");
    b.storeDefault();
    b.boolValue = false;
    b.randomlocked = true;
    b.restoreDefault();
    if (b.boolValue) return false;
    b.randomlocked = false;
    b.restoreDefault();
    return b.boolValue;
}

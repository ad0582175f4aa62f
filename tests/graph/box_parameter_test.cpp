/*
 * Pins down how a single parameter, float or toggle, behaves, and how the list that holds a box's
 * parameters reaches them by index. Two ranges run through the tests: the full range bounds the
 * custom one, and a switch decides which of them the value is held to. A float also carries a lerp
 * copy of its value, which has to follow when the value is clamped or restored. The last tests
 * cover colour annotations in shader lines and two small helpers. Nothing here sets up a GL
 * context.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graph/BoxParameter.h"
#include "graph/BoxParameterList.h"

namespace {

// A list holding: 0 float "speedy" (0.5, bpm sync), 1 toggle "flag" (true), 2 float "gain" (0.25).
BoxParameterList makeList() {
    BoxParameterList list;
    list.setName("box");
    list.addFloat(0.5f, "speedy", true);
    list.addBool(true, "flag");
    list.addFloat(0.25f, "gain", false);
    return list;
}

// The one initial number goes into the value, its lerp copy, the stored default and the audio
// base, so the four agree before anything moves.
TEST(BoxParameter, NewFloatTakesTheFloatDefaults) {
    BoxParameterList list;
    list.addFloat(0.7f, "amount", true);
    const BoxParameter& p = list.getParameter(0);
    EXPECT_EQ(p.kind, int32_t(ParameterKind::Float));
    EXPECT_EQ(p.movtype, 0);
    EXPECT_EQ(p.lastmovtype, 1);
    EXPECT_EQ(p.bpmrate, 2);
    EXPECT_EQ(p.name, "amount");
    EXPECT_FLOAT_EQ(p.value, 0.7f);
    EXPECT_FLOAT_EQ(p.floatLerpValue, 0.7f);
    EXPECT_FLOAT_EQ(p.defaultvalue, 0.7f);
    EXPECT_FLOAT_EQ(p.audiobase, 0.7f);
    EXPECT_FLOAT_EQ(p.speed, 0.2f);
    EXPECT_TRUE(p.pingForward);
    // Only the half-open range of the seed is fixed, 0 up to but not including 10000, so no test
    // may count on a particular seed.
    EXPECT_GE(p.randomSeed, 0.0f);
    EXPECT_LT(p.randomSeed, 10000.0f);
    EXPECT_FLOAT_EQ(p.min, 0.0f);
    EXPECT_FLOAT_EQ(p.max, 1.0f);
    EXPECT_FLOAT_EQ(p.rangeMin, 0.0f);
    EXPECT_FLOAT_EQ(p.rangeMax, 1.0f);
    EXPECT_FALSE(p.rangeenabled);
    EXPECT_TRUE(p.audioCapable);
    EXPECT_FLOAT_EQ(p.audioamount, 1.0f);
    EXPECT_FLOAT_EQ(p.audiocurve, 1.0f);
    EXPECT_FLOAT_EQ(p.audioattackms, 8.0f);
    EXPECT_FLOAT_EQ(p.audioreleasems, 250.0f);
    EXPECT_TRUE(p.bpmSyncAllowed);
    EXPECT_FALSE(p.boolValue);
    EXPECT_FALSE(p.morphActive);

    // The standalone constructor never allows BPM sync.
    const BoxParameter standalone(5.0f, "gallery");
    EXPECT_FALSE(standalone.bpmSyncAllowed);
    EXPECT_FLOAT_EQ(standalone.value, 5.0f);
}

TEST(BoxParameter, NewToggleTakesTheToggleDefaults) {
    struct Case {
        bool initial;
        float expectedBase;
    };
    // The initial state goes into boolValue and the bool default and, as 1 or 0, into the audio
    // base and the float default. The float value stays 0 even for a toggle that starts true, so
    // the state has to be read from boolValue.
    for (const Case c : {Case{true, 1.0f}, Case{false, 0.0f}}) {
        SCOPED_TRACE(c.initial);
        const BoxParameter p(c.initial, "sw");
        EXPECT_EQ(p.kind, int32_t(ParameterKind::Bool));
        EXPECT_EQ(p.boolValue, c.initial);
        EXPECT_EQ(p.defaultbool, c.initial);
        EXPECT_FLOAT_EQ(p.audiobase, c.expectedBase);
        EXPECT_FLOAT_EQ(p.defaultvalue, c.expectedBase);
        EXPECT_FLOAT_EQ(p.speed, 1.0f);
        EXPECT_FLOAT_EQ(p.value, 0.0f);
        EXPECT_FALSE(p.audioCapable);
        EXPECT_FALSE(p.bpmSyncAllowed);
        EXPECT_FALSE(p.pingForward);
        EXPECT_FLOAT_EQ(p.randomSeed, 0.0f);
    }
}

// These getters answer a bad index, below 0 or past the end, with a fixed fallback instead of
// throwing. The fallback depends on the getter: 250 for the release time, for example, but 0 for
// the speed.
TEST(BoxParameterList, GettersAnswerTheirFallbacks) {
    BoxParameterList list = makeList();
    // Index 1 is a toggle, 3 is one past the end.
    struct Case {
        const char* what;
        std::function<float(int32_t)> get;
        float onToggle;
        float outOfRange;
    };
    // -10 lies outside the default range of 0 to 1, so a caller can tell a toggle from a float
    // that stands at 0. Speed and audio base, by contrast, give for this toggle the 1 it was
    // created with.
    const Case cases[] = {
        {"getValue", [&](int32_t i) { return list.getValue(i); }, -10.0f, 0.0f},
        {"getFloatLerpValue", [&](int32_t i) { return list.getFloatLerpValue(i); }, -10.0f, 0.0f},
        {"getActiveMin", [&](int32_t i) { return list.getActiveMin(i); }, 0.0f, 0.0f},
        {"getActiveMax", [&](int32_t i) { return list.getActiveMax(i); }, 1.0f, 0.0f},
        {"getMovType", [&](int32_t i) { return float(list.getMovType(i)); }, 0.0f, 0.0f},
        {"getLastMovType", [&](int32_t i) { return float(list.getLastMovType(i)); }, 1.0f, 1.0f},
        {"getSpeed", [&](int32_t i) { return list.getSpeed(i); }, 1.0f, 0.0f},
        {"getBpmRate", [&](int32_t i) { return float(list.getBpmRate(i)); }, 2.0f, 2.0f},
        {"getCustomMax", [&](int32_t i) { return list.getCustomMax(i); }, 1.0f, 1.0f},
        {"getRangeMax", [&](int32_t i) { return list.getRangeMax(i); }, 1.0f, 1.0f},
        {"getAudioAmount", [&](int32_t i) { return list.getAudioAmount(i); }, 1.0f, 1.0f},
        {"getAudioCurve", [&](int32_t i) { return list.getAudioCurve(i); }, 1.0f, 1.0f},
        {"getAudioAttackMs", [&](int32_t i) { return list.getAudioAttackMs(i); }, 8.0f, 8.0f},
        {"getAudioReleaseMs", [&](int32_t i) { return list.getAudioReleaseMs(i); }, 250.0f, 250.0f},
        {"getAudioBase", [&](int32_t i) { return list.getAudioBase(i); }, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.get(1), c.onToggle);
        EXPECT_FLOAT_EQ(c.get(3), c.outOfRange);
        EXPECT_FLOAT_EQ(c.get(-1), c.outOfRange);
    }

    EXPECT_EQ(list.getName(3), "ERROR IN GETTING NAME VALUE");
    EXPECT_EQ(list.getName(-1), "ERROR IN GETTING NAME VALUE");
    EXPECT_EQ(list.getName(2), "gain");
    EXPECT_TRUE(list.getBool(1));
    // Index 0 is a float, and its 0.5 is not converted: asking it for a bool gives false.
    EXPECT_FALSE(list.getBool(0));
    EXPECT_FALSE(list.getBool(7));
    EXPECT_TRUE(list.isFloat(0));
    EXPECT_FALSE(list.isFloat(1));
    EXPECT_FALSE(list.isFloat(3));
    // getParameter hands out a reference and has no fallback, so a caller must be sure of the
    // index first.
    EXPECT_THROW(list.getParameter(3), std::out_of_range);
}

TEST(BoxParameterList, SettersIgnoreBadIndicesAndFloatOnlySettersSkipToggles) {
    BoxParameterList list = makeList();
    // A full copy taken before any setter runs. The floats at 0 and 2 are compared with it at the
    // end.
    const BoxParameterList before = list;
    // 3 equals the size of the list, so it is the first index past the end.
    for (int32_t bad : {-1, 3, 1000}) {
        list.setValue(0.9f, bad);
        list.setBool(false, bad);
        list.setAudioSource(4, bad);
        list.setCustomMin(0.5f, bad);
    }
    // Float-only setters leave the toggle alone; the "any kind" ones reach it.
    list.setValue(0.9f, 1);
    list.setSpeed(3.0f, 1);
    list.setMovType(1, 1);
    list.setRangeMin(-4.0f, 1);
    // The rate and the audio base do reach a toggle: 2 becomes 0 here, and 1 becomes 0.3 on the
    // next line.
    list.setBpmRate(0, 1);
    list.setAudioBase(0.3f, 1);
    const BoxParameter& toggle = list.getParameter(1);
    EXPECT_FLOAT_EQ(toggle.value, 0.0f);
    EXPECT_FLOAT_EQ(toggle.speed, 1.0f);
    EXPECT_EQ(toggle.movtype, 0);
    EXPECT_FLOAT_EQ(toggle.rangeMin, 0.0f);
    EXPECT_EQ(toggle.bpmrate, 0);
    EXPECT_FLOAT_EQ(toggle.audiobase, 0.3f);
    for (int32_t i : {0, 2}) {
        EXPECT_FLOAT_EQ(list.getValue(i), before.getValue(i));
        EXPECT_EQ(list.getAudioSource(i), before.getAudioSource(i));
    }
}

TEST(BoxParameterList, ClampingSetters) {
    BoxParameterList list = makeList();
    struct Case {
        const char* what;
        std::function<void(float)> set;
        std::function<float()> get;
        float in;
        float expected;
    };
    // Each row but the speed one pushes a number past a limit and gives what must come back. The
    // custom range is off, so the value is held to the full range of 0 to 1. The BPM rate stays
    // within 0 to 4, the curve within 0.2 to 5 and the release within 1 to 5000 ms, while the
    // threshold stops at 0.99, short of 1.
    const Case cases[] = {
        {"value above", [&](float x) { list.setValue(x, 0); }, [&] { return list.getValue(0); }, 3.0f, 1.0f},
        {"value below", [&](float x) { list.setValue(x, 0); }, [&] { return list.getValue(0); }, -3.0f, 0.0f},
        {"lerp above", [&](float x) { list.setFloatLerpValue(x, 0); }, [&] { return list.getFloatLerpValue(0); }, 2.0f, 1.0f},
        {"speed unclamped", [&](float x) { list.setSpeed(x, 0); }, [&] { return list.getSpeed(0); }, 40.0f, 40.0f},
        {"bpm rate", [&](float x) { list.setBpmRate(int32_t(x), 0); }, [&] { return float(list.getBpmRate(0)); }, 9.0f, 4.0f},
        {"bpm rate low", [&](float x) { list.setBpmRate(int32_t(x), 0); }, [&] { return float(list.getBpmRate(0)); }, -2.0f, 0.0f},
        {"source", [&](float x) { list.setAudioSource(int32_t(x), 0); }, [&] { return float(list.getAudioSource(0)); }, 20.0f, 13.0f},
        {"division", [&](float x) { list.setAudioDiv(int32_t(x), 0); }, [&] { return float(list.getAudioDiv(0)); }, 7.0f, 4.0f},
        {"base", [&](float x) { list.setAudioBase(x, 0); }, [&] { return list.getAudioBase(0); }, 1.5f, 1.0f},
        {"amount", [&](float x) { list.setAudioAmount(x, 0); }, [&] { return list.getAudioAmount(0); }, -0.5f, 0.0f},
        {"threshold", [&](float x) { list.setAudioThreshold(x, 0); }, [&] { return list.getAudioThreshold(0); }, 1.0f, 0.99f},
        {"curve low", [&](float x) { list.setAudioCurve(x, 0); }, [&] { return list.getAudioCurve(0); }, 0.0f, 0.2f},
        {"curve high", [&](float x) { list.setAudioCurve(x, 0); }, [&] { return list.getAudioCurve(0); }, 9.0f, 5.0f},
        {"attack", [&](float x) { list.setAudioAttackMs(x, 0); }, [&] { return list.getAudioAttackMs(0); }, 3000.0f, 2000.0f},
        {"release low", [&](float x) { list.setAudioReleaseMs(x, 0); }, [&] { return list.getAudioReleaseMs(0); }, 0.0f, 1.0f},
        {"release high", [&](float x) { list.setAudioReleaseMs(x, 0); }, [&] { return list.getAudioReleaseMs(0); }, 9000.0f, 5000.0f},
    };
    // The rows share one list and run in order, so a row starts from what earlier ones left. That
    // does no harm because each reads back only the field it has just set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(c.in);
        EXPECT_FLOAT_EQ(c.get(), c.expected);
    }
}

TEST(BoxParameter, CustomRangeRules) {
    // Setting min above max drags max along; with the range on the value follows.
    BoxParameter p(0.3f, "p");
    // Written directly, so no setter steps in yet: the custom range is 0 to 0.5 with the value 0.3
    // inside it. A min of 0.8 then lifts max to 0.8, which shrinks the range to one point that the
    // value and its lerp copy must take.
    p.max = 0.5f;
    p.rangeenabled = true;
    p.setCustomMin(0.8f);
    EXPECT_FLOAT_EQ(p.min, 0.8f);
    EXPECT_FLOAT_EQ(p.max, 0.8f);
    EXPECT_FLOAT_EQ(p.value, 0.8f);
    EXPECT_FLOAT_EQ(p.floatLerpValue, 0.8f);

    // The custom ends stay inside the full range.
    BoxParameter q(0.5f, "q");
    q.setCustomMax(2.0f);
    EXPECT_FLOAT_EQ(q.max, 1.0f);
    q.setCustomMin(-1.0f);
    EXPECT_FLOAT_EQ(q.min, 0.0f);
    // Max drops to 0.1, then the min of 0.4 pushes it up to 0.4. The last call therefore finds min
    // above the new max of 0.2 and has to pull it down.
    q.setCustomMax(0.1f);
    q.setCustomMin(0.4f);
    q.setCustomMax(0.2f);  // below min: min follows
    EXPECT_FLOAT_EQ(q.min, 0.2f);
    EXPECT_FLOAT_EQ(q.max, 0.2f);
}

TEST(BoxParameter, SwitchingTheCustomRangeOffKeepsTheValueAndOnClampsIt) {
    BoxParameterList list;
    list.addFloat(0.5f, "p", false);
    list.setCustomMin(0.2f, 0);
    list.setCustomMax(0.4f, 0);
    list.setValue(0.9f, 0);  // range off: the full range applies
    EXPECT_FLOAT_EQ(list.getValue(0), 0.9f);
    // The range is already off, so this must change nothing; above all it must not pull 0.9 into
    // 0.2 to 0.4.
    list.setRangeEnabled(false, 0);
    EXPECT_FLOAT_EQ(list.getValue(0), 0.9f);
    // Switching on clamps at once, without waiting for the next setValue: 0.9 becomes 0.4 in the
    // value and in the lerp copy.
    list.setRangeEnabled(true, 0);
    EXPECT_FLOAT_EQ(list.getValue(0), 0.4f);
    EXPECT_FLOAT_EQ(list.getFloatLerpValue(0), 0.4f);
    EXPECT_FLOAT_EQ(list.getActiveMin(0), 0.2f);
    EXPECT_FLOAT_EQ(list.getActiveMax(0), 0.4f);

    // Setting the full range moves the custom end too but does not re-clamp.
    list.setRangeMax(0.1f, 0);
    EXPECT_FLOAT_EQ(list.getRangeMax(0), 0.1f);
    EXPECT_FLOAT_EQ(list.getCustomMax(0), 0.1f);
    // The value now lies above the custom max of 0.1, so code that reads a value cannot take for
    // granted that it is inside the active range.
    EXPECT_FLOAT_EQ(list.getValue(0), 0.4f);
}

TEST(BoxParameter, CaptureStoreAndRestoreDefaults) {
    BoxParameter p(0.6f, "p");
    p.value = 0.3f;
    // Capturing makes the current value the new end of the custom range: 0.3 for min, then 0.7 for
    // max.
    p.captureCustomMin();
    EXPECT_FLOAT_EQ(p.min, 0.3f);
    p.value = 0.7f;
    p.captureCustomMax();
    EXPECT_FLOAT_EQ(p.max, 0.7f);

    // A default outside the active range is restored clamped.
    p.defaultvalue = 0.95f;
    // This makes 0.3 to 0.7 the active range, which is why the default of 0.95 comes back as 0.7.
    p.setRangeEnabled(true);
    p.value = p.floatLerpValue = 0.5f;
    p.restoreDefault();
    EXPECT_FLOAT_EQ(p.value, 0.7f);
    EXPECT_FLOAT_EQ(p.floatLerpValue, 0.7f);

    // A locked parameter keeps everything.
    p.value = p.floatLerpValue = 0.4f;
    // The lock wins over the restore. Without it the value would go from 0.4 to 0.7 again.
    p.randomlocked = true;
    p.restoreDefault();
    EXPECT_FLOAT_EQ(p.value, 0.4f);

    p.randomlocked = false;
    // 0.45 lies inside the active range, so it can be stored as the new default without any
    // question of clamping.
    p.value = 0.45f;
    p.storeDefault();
    EXPECT_FLOAT_EQ(p.defaultvalue, 0.45f);

    BoxParameter t(false, "t");
    // A toggle keeps its default as a bool, so storing and restoring work on boolValue and not on
    // the float value.
    t.boolValue = true;
    t.storeDefault();
    t.boolValue = false;
    t.restoreDefault();
    EXPECT_TRUE(t.boolValue);
}

TEST(BoxParameterList, IndexOfAndIndexOfNameOr) {
    BoxParameterList five;
    for (const char* n : {"a", "b", "c", "b", "e"}) five.addFloat(0.0f, n, false);
    BoxParameterList three;
    for (const char* n : {"a", "b", "c"}) three.addFloat(0.0f, n, false);

    // Of two equal names the first wins, 1 and not 3, so the second "b" can be reached only by its
    // index. Upper and lower case are told apart.
    EXPECT_EQ(five.indexOf("b"), 1);
    EXPECT_EQ(five.indexOf("B"), -1);
    EXPECT_EQ(five.indexOf(""), -1);
    // The fallback index counts only if the list has it. 3 is valid among five parameters but one
    // past the end of three, which gives -1.
    EXPECT_EQ(five.indexOfNameOr("", 3), 3);
    EXPECT_EQ(three.indexOfNameOr("", 3), -1);
    // A name that is found beats the fallback: 4, not 0.
    EXPECT_EQ(five.indexOfNameOr("e", 0), 4);
    EXPECT_EQ(three.indexOfNameOr("zz", 2), 2);
    EXPECT_EQ(three.indexOfNameOr("zz", -1), -1);
}

TEST(BoxParameterList, CopiesAreDeepAndIndependent) {
    BoxParameterList source = makeList();
    BoxParameterList copy(source);
    // One number and one string are changed in the copy, as shared storage would show either
    // change in the source.
    copy.setValue(0.1f, 0);
    copy.getParameter(2).name = "renamed";
    EXPECT_FLOAT_EQ(source.getValue(0), 0.5f);
    EXPECT_EQ(source.getName(2), "gain");
    EXPECT_EQ(copy.getListName(), "box");

    BoxParameterList assigned;
    assigned.addFloat(0.0f, "old", false);
    // Assignment replaces the old content instead of appending to it: 3 parameters afterwards, not
    // 4.
    assigned = source;
    ASSERT_EQ(assigned.size(), 3);
    assigned.setBool(false, 1);
    EXPECT_TRUE(source.getBool(1));

    // Self-assignment keeps the parameters (through a reference, as it
    // happens in real code, where no compiler sees it coming).
    const BoxParameterList& same = assigned;
    // An assignment that emptied its target before copying would leave 0 parameters here.
    assigned = same;
    EXPECT_EQ(assigned.size(), 3);

    // Clearing drops the parameters but keeps the name of the list.
    assigned.clear();
    EXPECT_EQ(assigned.size(), 0);
    EXPECT_EQ(assigned.getListName(), "box");
}

// An annotation is the tag, one channel letter in either case and an optional group name. The
// channels are numbered 1 for r, 2 for g and 3 for b. Words such as rgb and red are refused
// because they go on after the letter.
TEST(ColorAnnotation, ParsesChannelAndGroup) {
    struct Case {
        const char* line;
        bool ok;
        int32_t channel;
        const char* group;
    };
    // The third row shows how loose the spacing may be: no space before the tag, and a tab after
    // it. Only the first word of the rest becomes the group, with its case kept, so "Sky extra
    // words" gives "Sky".
    const Case cases[] = {
        {"uniform float warmG; // @color G warm", true, 2, "warm"},
        {"uniform float r1; // @color r", true, 1, ""},
        {"uniform float b1; //@color\tB  Sky extra words", true, 3, "Sky"},
        {"uniform float x; // @color rgb", false, 0, "untouched"},
        {"uniform float x; // @color red", false, 0, "untouched"},
        {"uniform float x; // @color", false, 0, "untouched"},
        {"uniform float x; // @color   ", false, 0, "untouched"},
        {"uniform float x; // color r", false, 0, "untouched"},
        {"@colo", false, 0, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both outputs start with markers, so a refused line can be seen to leave them alone. 0
        // stands for no channel, as the real ones start at 1.
        int32_t channel = 0;
        std::string group = "untouched";
        EXPECT_EQ(parseColorAnnotation(c.line, channel, group), c.ok);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(group, c.group);
    }
}

TEST(ParameterHelpers, ScaleRatioNamesAndSwatch) {
    // Just these three lower-case spellings are accepted here; capitals or a hyphen make it a
    // different name.
    EXPECT_TRUE(isScaleRatioName("scale ratio"));
    EXPECT_TRUE(isScaleRatioName("scaleratio"));
    EXPECT_TRUE(isScaleRatioName("scale_ratio"));
    EXPECT_FALSE(isScaleRatioName("Scale Ratio"));
    EXPECT_FALSE(isScaleRatioName("scale-ratio"));

    // Each colour channel is clamped to 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0, and the
    // swatch is opaque.
    const ofFloatColor c = swatchColor(1.5f, -0.2f, 0.25f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

}  // namespace

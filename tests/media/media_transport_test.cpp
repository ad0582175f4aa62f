// The media transport rules: clamping, loop modes at the range edges, the
// placement rectangles and the `media` element with its older forms.
#include <gtest/gtest.h>

#include <string>

#include "media/MediaTransport.h"
#include "platform/xml.h"

namespace {

// Plain values go in and come out here, with no box, no drawing and no state shared between tests.
// A transport is filled by hand and passed to the clamp, the loop rule or the XML functions, and
// the placement function gets bare numbers; mostly a table of named cases is compared with the
// results. This helper leaves the other fields at their defaults. The loop cases depend on that,
// as they expect playing to start on and userreverse to start off.
MediaTransport rangeTransport(int32_t loopmode, bool reverse, float in, float out) {
    MediaTransport t;
    t.loopmode = loopmode;
    t.reverse = reverse;
    t.rangein = in;
    t.rangeout = out;
    return t;
}

TEST(MediaTransport, ClampOrdersRangeAndBoundsEveryField) {
    MediaTransport t;
    t.rangein = 0.8f;
    t.rangeout = 0.3f;
    t.position = 0.1f;
    t.rate = 10.0f;
    t.volume = -1.0f;
    t.fitmode = 9;
    t.loopmode = -3;
    // The order matters: the range is settled first and the position is then held inside it. Out
    // at 0.3 is raised to in at 0.8, and the position 0.1 then has only 0.8 left to go to.
    clampTransport(t);
    EXPECT_FLOAT_EQ(t.rangein, 0.8f);
    EXPECT_FLOAT_EQ(t.rangeout, 0.8f);
    EXPECT_FLOAT_EQ(t.position, 0.8f);
    EXPECT_FLOAT_EQ(t.rate, 4.0f);
    EXPECT_FLOAT_EQ(t.volume, 0.0f);
    // Modes are not the clamp's business.
    EXPECT_EQ(t.fitmode, 9);
    EXPECT_EQ(t.loopmode, -3);

    // The same fields from the other side: here the range, position and volume are too high, and
    // the rate is too low and ends at 0.25.
    MediaTransport high;
    high.rangein = 1.5f;
    high.rangeout = 7.0f;
    high.position = 2.0f;
    high.rate = 0.0f;
    high.volume = 3.0f;
    clampTransport(high);
    EXPECT_FLOAT_EQ(high.rangein, 1.0f);
    EXPECT_FLOAT_EQ(high.rangeout, 1.0f);
    EXPECT_FLOAT_EQ(high.position, 1.0f);
    EXPECT_FLOAT_EQ(high.rate, 0.25f);
    EXPECT_FLOAT_EQ(high.volume, 1.0f);
}

TEST(MediaTransport, LoopModesAtTheRangeEdges) {
    struct Case {
        const char* name;
        int32_t loopmode;
        bool reverse;
        float in, out, p;
        bool acted;
        float wantP;
        bool wantPlaying;
        bool wantReverse;
    };
    // Ping-pong folds the overshoot back into the range, once for each span. With a span of 0.4,
    // 1.05 is 0.45 past out: 0.4 leads back to in and the last 0.05 leads forward to 0.25, so the
    // direction is forward again. From -0.25 the same path ends at 0.55 in reverse. Once and loop
    // drop the overshoot and land exactly on an edge.
    const Case cases[] = {
        {"inside the range nothing happens", 1, false, 0.2f, 0.6f, 0.4f, false, 0.4f, true, false},
        {"once stops on out", 0, false, 0.2f, 0.6f, 0.65f, true, 0.6f, false, false},
        {"once backwards stops on in", 0, true, 0.2f, 0.6f, 0.1f, true, 0.2f, false, true},
        {"loop jumps to in", 1, false, 0.2f, 0.6f, 0.65f, true, 0.2f, true, false},
        {"loop backwards jumps to out", 1, true, 0.2f, 0.6f, 0.15f, true, 0.6f, true, true},
        {"loop exactly on out counts as passed", 1, false, 0.2f, 0.6f, 0.6f, true, 0.2f, true, false},
        {"ping-pong turns at out", 2, false, 0.2f, 0.6f, 0.65f, true, 0.55f, true, true},
        {"ping-pong folds one span and more", 2, false, 0.2f, 0.6f, 1.05f, true, 0.25f, true, false},
        {"ping-pong backwards turns at in", 2, true, 0.2f, 0.6f, 0.15f, true, 0.25f, true, false},
        {"ping-pong backwards folds one span", 2, true, 0.2f, 0.6f, -0.25f, true, 0.55f, true, true},
        {"ping-pong on an empty range holds in", 2, false, 0.4f, 0.4f, 0.5f, true, 0.4f, true, false},
        {"an unknown mode behaves as ping-pong", 7, false, 0.2f, 0.6f, 0.65f, true, 0.55f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaTransport t = rangeTransport(c.loopmode, c.reverse, c.in, c.out);
        // applyLoopMode changes the position it is given, so it gets a copy and the case stays as
        // written.
        float p = c.p;
        // The return value tells whether an edge was reached. When it is false, position, playing
        // and direction must all be as before.
        EXPECT_EQ(t.applyLoopMode(p), c.acted);
        EXPECT_NEAR(p, c.wantP, 1e-5);
        EXPECT_EQ(t.playing, c.wantPlaying);
        EXPECT_EQ(t.reverse, c.wantReverse);
        // The user's own direction never changes here.
        EXPECT_FALSE(t.userreverse);
    }
}

// The target is 1000 x 1000. Fit takes the smaller of the scales 2.5 and 5 for 400 x 200 media,
// giving 1000 x 500; fill takes the larger, giving 2000 x 1000 with 500 cut off on each side.
TEST(MediaTransport, FitRectangles) {
    struct Case {
        const char* name;
        float mw, mh;
        int32_t fit;
        float scaleX, offsetX, zoom, factor;
        ofRectangle want;
    };
    // In custom mode the size comes from scale, factor and target alone: 0.5 x 1000 is 500, and a
    // factor of 2 doubles only the width. The media size plays no part, so an empty one still
    // gives a rectangle. In the other modes a scale of 0.5 is neutral and 1.0 doubles, while zoom
    // is kept between 0.1 and 4 and grows the picture about its centre.
    const Case cases[] = {
        {"custom with the picture factor", 400, 200, 0, 0.5f, 0.5f, 1, 1, {250, 250, 500, 500}},
        {"custom with the movie factor", 400, 200, 0, 0.5f, 0.5f, 1, 2, {0, 250, 1000, 500}},
        {"custom ignores an empty media size", 0, 0, 0, 0.5f, 0.5f, 1, 1, {250, 250, 500, 500}},
        {"fit", 400, 200, 1, 0.5f, 0.5f, 1, 1, {0, 250, 1000, 500}},
        {"fit zoomed twice", 400, 200, 1, 0.5f, 0.5f, 2, 1, {-500, 0, 2000, 1000}},
        {"fill", 400, 200, 2, 0.5f, 0.5f, 1, 1, {-500, 0, 2000, 1000}},
        {"stretch", 400, 200, 3, 0.5f, 0.5f, 1, 1, {0, 0, 1000, 1000}},
        {"native", 400, 200, 4, 0.5f, 0.5f, 1, 1, {300, 400, 400, 200}},
        {"an unknown mode fits", 400, 200, 17, 0.5f, 0.5f, 1, 1, {0, 250, 1000, 500}},
        {"zoom above 4 is 4", 400, 200, 4, 0.5f, 0.5f, 10, 1, {-300, 100, 1600, 800}},
        {"zoom 0 is 0.1", 400, 200, 4, 0.5f, 0.5f, 0, 1, {480, 490, 40, 20}},
        {"offset 0 slides just off the left", 400, 200, 3, 0.5f, 0.0f, 1, 1, {-1000, 0, 1000, 1000}},
        {"scale x doubles the width about the centre", 400, 200, 4, 1.0f, 0.5f, 1, 1, {100, 400, 800, 200}},
        {"empty media size gives nothing", 0, 200, 1, 0.5f, 0.5f, 1, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scale y and offset y stay at their neutral 0.5, so vertical changes come from the fit
        // mode and zoom only.
        const ofRectangle r = fitMediaRect(c.mw, c.mh, 1000, 1000, c.fit, c.scaleX, 0.5f, c.offsetX, 0.5f, c.zoom,
                                           c.factor);
        EXPECT_NEAR(r.x, c.want.x, 1e-3);
        EXPECT_NEAR(r.y, c.want.y, 1e-3);
        EXPECT_NEAR(r.width, c.want.width, 1e-3);
        EXPECT_NEAR(r.height, c.want.height, 1e-3);
    }
}

ofXml boxWithMedia(const std::string& mediaChildren) {
    ofXml doc;
    // EXPECT and not ASSERT, because this function returns a value and a fatal assertion needs a
    // void one.
    EXPECT_TRUE(doc.parse("<box><media>" + mediaChildren + "</media></box>"));
    // The element is used after doc has gone out of scope, so this depends on an ofXml handle
    // keeping its document alive.
    return doc.getChild("box");
}

TEST(MediaTransport, WriteThenReadGivesBackEveryField) {
    MediaTransport written;
    written.fitmode = 2;
    written.loopmode = 0;
    // Lies inside the range written below. Reading clamps the position to the range, so a value
    // outside would not come back unchanged.
    written.position = 0.333333f;
    written.rangein = 0.25f;
    written.rangeout = 0.75f;
    written.rate = 1.5f;
    written.volume = 0.5f;
    written.playing = false;
    written.reverse = true;
    // Differs from reverse on purpose: when the element is missing, reading copies reverse, so
    // false comes back only if it was really written.
    written.userreverse = false;
    written.muted = false;
    ofXml doc;
    ofXml box = doc.appendChild("box");
    writeMediaState(box, written);
    // Numbers are written with about six digits and no trailing zeros, which is why the position
    // is compared with a tolerance further down.
    EXPECT_EQ(box.getChild("media").getChild("position").getValue(), "0.333333");
    EXPECT_EQ(box.getChild("media").getChild("rate").getValue(), "1.5");
    EXPECT_EQ(readMediaTransformVersion(box), 2);

    MediaTransport read;
    ASSERT_TRUE(readMediaState(box, read));
    EXPECT_EQ(read.fitmode, 2);
    EXPECT_EQ(read.loopmode, 0);
    EXPECT_NEAR(read.position, 0.333333f, 1e-6);
    EXPECT_FLOAT_EQ(read.rangein, 0.25f);
    EXPECT_FLOAT_EQ(read.rangeout, 0.75f);
    EXPECT_FLOAT_EQ(read.rate, 1.5f);
    EXPECT_FLOAT_EQ(read.volume, 0.5f);
    EXPECT_FALSE(read.playing);
    EXPECT_TRUE(read.reverse);
    EXPECT_FALSE(read.userreverse);
    EXPECT_FALSE(read.muted);

    // A default transport read back over other values restores every default.
    ofXml doc2;
    ofXml box2 = doc2.appendChild("box");
    // Reading keeps the fields whose children are missing. Defaults therefore have to be written
    // out too, or the values left in read from the first half would survive.
    writeMediaState(box2, MediaTransport{});
    ASSERT_TRUE(readMediaState(box2, read));
    const MediaTransport d;
    EXPECT_EQ(read.fitmode, d.fitmode);
    EXPECT_EQ(read.loopmode, d.loopmode);
    EXPECT_FLOAT_EQ(read.position, d.position);
    EXPECT_FLOAT_EQ(read.rangein, d.rangein);
    EXPECT_FLOAT_EQ(read.rangeout, d.rangeout);
    EXPECT_FLOAT_EQ(read.rate, d.rate);
    EXPECT_FLOAT_EQ(read.volume, d.volume);
    EXPECT_EQ(read.playing, d.playing);
    EXPECT_EQ(read.reverse, d.reverse);
    EXPECT_EQ(read.userreverse, d.userreverse);
    EXPECT_EQ(read.muted, d.muted);
}

TEST(MediaTransport, ReadingIsLenient) {
    struct Case {
        const char* name;
        std::string children;
        void (*check)(const MediaTransport&);
    };
    // Reading is stricter with modes than clampTransport, which leaves them alone: here 7 becomes
    // 4 and -1 becomes 0. Text that is no number, and nan as well, counts as 0 before the limits
    // apply, so a bad rangeout leaves an empty range at 0. A position is limited by the range read
    // with it, so 0.9 becomes 0.6.
    const Case cases[] = {
        {"modes are clamped", "<fitmode>7</fitmode><loopmode>-1</loopmode>",
         [](const MediaTransport& t) {
             EXPECT_EQ(t.fitmode, 4);
             EXPECT_EQ(t.loopmode, 0);
         }},
        {"rate 0 reads as the slowest", "<rate>0</rate>", [](const MediaTransport& t) { EXPECT_FLOAT_EQ(t.rate, 0.25f); }},
        {"userreverse missing follows reverse", "<reverse>1</reverse>",
         [](const MediaTransport& t) {
             EXPECT_TRUE(t.reverse);
             EXPECT_TRUE(t.userreverse);
         }},
        {"booleans by their first letter", "<playing>no</playing><muted>Yes</muted>",
         [](const MediaTransport& t) {
             EXPECT_FALSE(t.playing);
             EXPECT_TRUE(t.muted);
         }},
        {"unparsable numbers read as 0 then clamp", "<rangeout>abc</rangeout><position>nan</position><fitmode>x</fitmode>",
         [](const MediaTransport& t) {
             EXPECT_FLOAT_EQ(t.rangeout, 0.0f);
             EXPECT_FLOAT_EQ(t.position, 0.0f);
             EXPECT_EQ(t.fitmode, 0);
         }},
        {"missing children keep the fields", "<volume>0.25</volume>",
         [](const MediaTransport& t) {
             EXPECT_FLOAT_EQ(t.volume, 0.25f);
             EXPECT_EQ(t.fitmode, 3);
             EXPECT_FLOAT_EQ(t.rate, 2.0f);
         }},
        {"position lands inside the range read", "<rangein>0.5</rangein><rangeout>0.6</rangeout><position>0.9</position>",
         [](const MediaTransport& t) { EXPECT_FLOAT_EQ(t.position, 0.6f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaTransport t;
        // Set before reading, so the case with missing children can show that these two values are
        // kept.
        t.fitmode = 3;
        t.rate = 2.0f;
        ofXml box = boxWithMedia(c.children);
        ASSERT_TRUE(readMediaState(box, t));
        // The checks are plain function pointers; the lambdas convert to them because they capture
        // nothing.
        c.check(t);
        EXPECT_EQ(readMediaTransformVersion(box), 1) << "no transformversion child";
    }
}

TEST(MediaTransport, AnElementWithoutMediaIsReportedAndLeftAlone) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<box><nombre>a</nombre></box>"));
    const ofXml box = doc.getChild("box");
    MediaTransport t;
    t.rate = 3.0f;
    t.fitmode = 1;
    // The return value is the way to tell that there was no media element. The version does not
    // show it, as it is 1 both here and for a media element without a transformversion.
    EXPECT_FALSE(readMediaState(box, t));
    EXPECT_FLOAT_EQ(t.rate, 3.0f);
    EXPECT_EQ(t.fitmode, 1);
    EXPECT_EQ(readMediaTransformVersion(box), 1);
}

}  // namespace

/*
 * Checks how boxes get their ids, lay out their ports and toggles, link to each other, and shorten
 * their titles, along with the path and text-fitting helpers they rely on. makeBox builds a box
 * with numbered inputs, and link plugs one box's output into another's port by handing over the
 * address of its name. A port therefore points into its source box, and the link tests follow what
 * happens to those pointers on relinking, renaming, clearing and destruction. The walk test runs
 * over a list of such linked boxes, including a loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "graph/RKbox.h"
#include "graph/TextFit.h"
#include "platform/font.h"
#include "platform/time.h"

namespace {

// The name getters return this text, not an empty string, for a port without a link and for a port
// index out of range.
constexpr const char* kNameError = "ERROR IN GETTING NAME VALUE";

// A box named `name` with `ports` input ports "in0", "in1", ...
std::unique_ptr<RKbox> makeBox(const std::string& name, int ports = 0) {
    // Ports keep pointers into their source box, so each box lives on the heap, where its address
    // stays the same when the owning pointer is moved.
    auto box = std::make_unique<RKbox>();
    box->nombre = name;
    for (int i = 0; i < ports; ++i) box->addInputPort("in" + std::to_string(i));
    return box;
}

// Passes the address of the name rather than its text, so the port sees later renames. That
// pointer is valid only while `from` exists.
bool link(RKbox& to, int port, RKbox& from) { return to.setFboPointer(from.outputFbo, &from.nombre, port); }

TEST(BoxUid, ConsecutiveBoxesShareThePrefixAndCountUp) {
    RKbox first;
    RKbox second;
    const std::regex shape("^b([0-9]+)_([0-9]+)$");
    // The match results hold iterators into the two uid strings, so both boxes must stay alive and
    // unchanged while the groups are read.
    std::smatch a, b;
    ASSERT_TRUE(std::regex_match(first.uid, a, shape)) << first.uid;
    ASSERT_TRUE(std::regex_match(second.uid, b, shape)) << second.uid;
    EXPECT_EQ(a[1], b[1]);
    // Exactly one apart holds only while nothing takes a uid between the two constructions above.
    EXPECT_EQ(std::stoull(b[2]), std::stoull(a[2]) + 1);
    EXPECT_LE(std::stoull(a[1]), ofGetSystemTimeMillis());
    EXPECT_NE(makeBoxUid(), makeBoxUid());
}

TEST(BoxLayout, UpdatePlacesTogglesAndOutletOnTheDefaultBox) {
    RKbox box;
    box.x = 500.0f;
    box.y = 400.0f;
    box.w = 95.0f;
    box.h = 115.0f;
    box.update();
    // x and y are the box's centre, so its right edge is 500 + 47.5 = 547.5 and its top edge 400 -
    // 57.5 = 342.5. Both toggles sit 12.6 below the top, at 355.1. Their centres are 16.6 apart,
    // which is one toggle width of 12.6 plus the 2.0 margin twice.
    EXPECT_NEAR(box.onoff.x, 533.2f, 1e-3f);
    EXPECT_NEAR(box.onoff.y, 355.1f, 1e-3f);
    EXPECT_NEAR(box.bypass.x, 516.6f, 1e-3f);
    EXPECT_NEAR(box.bypass.y, 355.1f, 1e-3f);
    for (const RKToogle* t : {&box.onoff, &box.bypass}) {
        EXPECT_NEAR(t->w, 12.6f, 1e-5f);
        EXPECT_NEAR(t->h, 12.6f, 1e-5f);
        EXPECT_FLOAT_EQ(t->marginX, 2.0f);
        EXPECT_NEAR(t->marginY, 6.3f, 1e-5f);
    }
    // The outlet starts 15 left of the right edge: 547.5 - 15 = 532.5. The hit area is centred on
    // the edge itself and is 45 wide, so it reaches from 525 to 570, partly outside the box.
    EXPECT_FLOAT_EQ(box.outletX, 532.5f);
    EXPECT_FLOAT_EQ(box.outletY, 400.0f);
    const ofRectangle outlet = box.getOutletHitRect();
    EXPECT_FLOAT_EQ(outlet.width, 45.0f);
    EXPECT_FLOAT_EQ(outlet.height, 45.0f);
    EXPECT_FLOAT_EQ(outlet.getCenter().x, 547.5f);
    EXPECT_FLOAT_EQ(outlet.getCenter().y, 400.0f);

    // Automation runs with the update.
    box.parameters.addFloat(0.5f, "p", false);
    // The parameter is added after the first update, so just one update moves it: 0.5 becomes
    // 0.503.
    box.parameters.setMovType(int32_t(MovementType::Forward), 0);
    box.update();
    EXPECT_NEAR(box.parameters.getValue(0), 0.503f, 1e-6f);
}

TEST(BoxPorts, LinkingRules) {
    auto target = makeBox("target", 3);
    auto a = makeBox("a");
    auto b = makeBox("b");

    // Valid ports are 0 to 2, so 3 is one past the end. A refused link returns false and leaves
    // the ports unconnected.
    EXPECT_FALSE(link(*target, 3, *a));
    EXPECT_FALSE(link(*target, -1, *a));
    EXPECT_FALSE(target->setFboPointer(nullptr, &a->nombre, 0));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(target->isInletConnected(i));

    ASSERT_TRUE(link(*target, 1, *a));
    // A self-link is refused and the existing link stays.
    EXPECT_FALSE(link(*target, 1, *target));
    EXPECT_EQ(target->getInletFbo(1), a->outputFbo);
    EXPECT_EQ(target->getInletSourceName(1), "a");

    // Relinking replaces the source.
    ASSERT_TRUE(link(*target, 1, *b));
    EXPECT_EQ(target->getInletFbo(1), b->outputFbo);
    EXPECT_EQ(target->getInletSourceName(1), "b");

    // The port follows the source's name, not a copy of it.
    b->nombre = "renamed";
    EXPECT_EQ(target->getInletSourceName(1), "renamed");

    EXPECT_EQ(target->getInletSourceName(0), kNameError);
    EXPECT_EQ(target->getInletName(2), "in2");
    EXPECT_EQ(target->getInletName(3), kNameError);
    EXPECT_EQ(target->getInletName(-1), kNameError);
    EXPECT_EQ(target->getInletCount(), 3);

    target->clearInletLink(1);
    EXPECT_FALSE(target->isInletConnected(1));
    EXPECT_EQ(target->getInletFbo(1), nullptr);
    EXPECT_EQ(target->getInletSourceName(1), kNameError);
}

TEST(BoxPorts, LinksToABoxVanishWhenItIsClearedOrDestroyed) {
    // Both ways of losing a source must give the same result: clear() leaves the box alive, while
    // reset() runs its destructor.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        auto source = makeBox("source");
        auto other = makeBox("other");
        auto b = makeBox("b", 2);
        auto c = makeBox("c", 1);
        ASSERT_TRUE(link(*b, 0, *source));
        ASSERT_TRUE(link(*b, 1, *other));
        ASSERT_TRUE(link(*c, 0, *source));

        if (destroy) {
            source.reset();
        } else {
            source->clear();
        }
        // Two different boxes read the same source, so stopping after the first link found would
        // fail here. The raw fields are checked because sourceName points into the source's name
        // and would dangle once that box is gone.
        for (const RKFbohandler* port : {&b->inlets[0], &c->inlets[0]}) {
            EXPECT_FALSE(port->connected);
            EXPECT_EQ(port->sourceFbo, nullptr);
            EXPECT_EQ(port->sourceName, nullptr);
        }
        EXPECT_EQ(b->getInletSourceName(0), kNameError);
        // Links to other boxes are untouched.
        EXPECT_TRUE(b->isInletConnected(1));
        EXPECT_EQ(b->getInletSourceName(1), "other");
    }
}

TEST(BoxPorts, ClearDropsTheBoxsOwnPortsAndParameters) {
    auto a = makeBox("a");
    auto b = makeBox("b", 2);
    b->parameters.addFloat(0.1f, "p", false);
    ASSERT_TRUE(link(*b, 0, *a));
    b->clear();
    EXPECT_EQ(b->getInletCount(), 0);
    EXPECT_EQ(b->parameters.size(), 0);
    // Destroying a consumer first and its source afterwards is safe.
    ASSERT_TRUE([&] {
        // The box c is destroyed when the lambda returns, so `a` must not reach back to it when it
        // is itself reset below.
        auto c = makeBox("c", 1);
        return link(*c, 0, *a);
    }());
    a.reset();
}

TEST(BoxPorts, LayoutSpreadsPortsOverTheMiddleHalfOfTheLeftEdge) {
    auto box = makeBox("box", 3);
    box->x = 100.0f;
    box->y = 200.0f;
    box->w = 95.0f;
    box->h = 120.0f;
    box->setInputPortsGeometry(0.0f, 0.0f, 30.0f, 30.0f);
    box->layoutInputPorts();
    // The box spans 140 to 260 vertically, so its middle half is 170 to 230 and three ports stand
    // 30 apart. Their x is the left edge, 100 - 47.5 = 52.5.
    const float ys[] = {170.0f, 200.0f, 230.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(box->inlets[size_t(i)].x, 52.5f);
        EXPECT_FLOAT_EQ(box->inlets[size_t(i)].y, ys[i]);
        EXPECT_FLOAT_EQ(box->inlets[size_t(i)].w, 30.0f);
    }
    auto single = makeBox("single", 1);
    single->x = 10.0f;
    single->y = 20.0f;
    single->h = 120.0f;
    single->layoutInputPorts();
    // With one port there is no spacing to divide, and it lands on the box's vertical centre.
    EXPECT_FLOAT_EQ(single->inlets[0].y, 20.0f);
}

TEST(BoxWalk, VisitsEverySourceOnceAlsoOnACycle) {
    // 0 reads 3 (port 0) and 1 (port 2); 1 reads 2; 2 reads 0; entry 4 is empty.
    auto b0 = makeBox("b0", 3);
    auto b1 = makeBox("b1", 1);
    auto b2 = makeBox("b2", 1);
    auto b3 = makeBox("b3", 1);
    auto outside = makeBox("outside");
    ASSERT_TRUE(link(*b0, 0, *b3));
    ASSERT_TRUE(link(*b0, 2, *b1));
    ASSERT_TRUE(link(*b1, 0, *b2));
    ASSERT_TRUE(link(*b2, 0, *b0));
    ASSERT_TRUE(link(*b3, 0, *outside));  // not in the list: ignored
    const std::vector<RKbox*> boxes = {b0.get(), b1.get(), b2.get(), b3.get(), nullptr};

    BoxIndexBits visited;
    std::vector<int32_t> calls;
    // The lambda calls itself through `walk`, which needs a declared type, so it is a
    // std::function and not `auto`.
    std::function<void(int32_t)> walk = [&](int32_t j) {
        calls.push_back(j);
        visitSourceBoxes(boxes, visited, j, walk);
    };
    visitSourceBoxes(boxes, visited, 0, walk);
    // Box 3 comes first through port 0 and leads nowhere in the list, then 1 leads to 2 and 2 back
    // to 0. The start is not marked up front, so 0 is still reported once. Its sources 3 and 1 are
    // marked by then, which ends the loop; marking has to come before the callback.
    EXPECT_EQ(calls, (std::vector<int32_t>{3, 1, 2, 0}));
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0], 0b01111u);

    // Out of range and empty entries stop at once.
    for (int32_t i : {-1, 4, 5}) {
        // Even when the start is refused, the bit set is sized for the list, here one word, with
        // no bit set.
        BoxIndexBits bits;
        visitSourceBoxes(boxes, bits, i, walk);
        EXPECT_EQ(bits, BoxIndexBits{0u}) << i;
    }
}

TEST(BoxFiles, ExtensionTests) {
    struct Case {
        const char* path;
        const char* ext;
        bool gif;
        bool video;
    };
    // The extension is what follows the last dot of the last path component, in lower case.
    // "picture.gif.png" is therefore a png, and the dot in "folder.mp4/file" belongs to the
    // directory and does not count.
    const Case cases[] = {
        {"media/Loop.GIF", "gif", true, false},
        {"clip.mp4", "mp4", false, true},
        {"/abs/Clip.MOV", "mov", false, true},
        {"a.mkv", "mkv", false, true},
        {"a.flv", "flv", false, true},
        {"a.vob", "vob", false, true},
        {"a.AVI", "avi", false, true},
        {"a.mpeg", "mpeg", false, false},
        {"picture.gif.png", "png", false, false},
        {"gif", "", false, false},
        {"folder.mp4/file", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lowerFileExtension(c.path), c.ext);
        EXPECT_EQ(isGifPath(c.path), c.gif);
        EXPECT_EQ(isVideoPath(c.path), c.video);
    }
}

TEST(BoxTitle, LongNamesAreShortenedWithAnEllipsis) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(std::string(MORVANE_SOURCE_DIR) + "/data/font/Montserrat-Regular.ttf", 11));
    const float space = 44.0f;  // the default box's title space

    EXPECT_EQ(RKbox::fitTitle(font, "ab", space), "ab");

    const std::string longName = "generative_feedback_tunnel";
    const std::string shown = RKbox::fitTitle(font, longName, space);
    // More than three bytes means at least one letter was kept, and it keeps the unsigned
    // subtraction below from wrapping.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(font.stringWidth(shown), space);
    // As much of the name as fits is kept.
    const std::string kept = shown.substr(0, shown.size() - 3);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(longName.rfind(kept, 0), 0u);
    // The name is ASCII, so one more byte is one more character, and adding it must overflow the
    // space.
    EXPECT_GT(font.stringWidth(longName.substr(0, kept.size() + 1) + "..."), space);

    EXPECT_EQ(RKbox::fitTitle(font, "Wide", 3.0f), "...");

    // Multi-byte characters are dropped whole.
    const std::string accented = RKbox::fitTitle(font, "ñññññññññññññññ", space);
    const std::string accentedKept = accented.substr(0, accented.size() - 3);
    // Each "ñ" takes two bytes in UTF-8, so an odd length would mean that one was cut in half.
    EXPECT_EQ(accentedKept.size() % 2, 0u);
}

// Fitting a text costs about log2(characters) measurements, whatever its
// length, and gives the same cut as shortening one character at a time.
TEST(TextFit, FewMeasurementsAndTheLongestStartThatFits) {
    int calls = 0;
    // One pixel per byte, as a monospace font of ASCII would measure.
    const TextMeasure measure = [&calls](const std::string& t) {
        ++calls;
        return float(t.size());
    };
    // Halving 2^20 characters takes about 20 measurements, and the limit of 24 leaves a few for
    // the ends. A width of 40 less 3 for the suffix keeps 37 letters.
    const std::string huge(1 << 20, 'n');
    const FittedText fitted = fitTextToWidth(huge, 40.0f, "...", measure);
    EXPECT_EQ(fitted.text, std::string(37, 'n') + "...");
    EXPECT_TRUE(fitted.cut);
    EXPECT_LE(calls, 24) << "one measurement per halving";

    struct Case {
        const char* name;
        std::string text;
        float width;
        const char* suffix;
        bool keepOne;
        std::string expected;
    };
    // The suffix counts towards the width: "abcdef" in 5 with ".." keeps 3 letters. With keepOne
    // the first character stays even if the result is too wide, as "a.." is for a width of 1.
    // "aéé" in 4 stops at 3 bytes, because the fourth is only half of the second "é".
    const Case cases[] = {
        {"fits whole", "abc", 3.0f, "...", false, "abc"},
        {"cut", "abcdef", 5.0f, "..", false, "abc.."},
        {"nothing fits", "abcdef", 1.0f, "...", false, "..."},
        {"one character kept", "abcdef", 1.0f, "..", true, "a.."},
        {"no suffix", "abcdef", 4.0f, "", false, "abcd"},
        // "é" is two bytes: a cut never splits it.
        {"whole characters", "aéé", 4.0f, "", false, "aé"},
        {"whole characters, one byte short", "aéé", 2.0f, "", false, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitTextToWidth(c.text, c.width, c.suffix, measure, c.keepOne).text, c.expected) << c.name;
    }
}

}  // namespace

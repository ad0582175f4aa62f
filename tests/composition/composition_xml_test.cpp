// The composition codec: writer layouts (golden texts), value encodings, the
// readers' leniency, parameter matching, links, box kinds and preset paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "composition/CompositionXml.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/render_size.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// A box with a chosen set of float and toggle parameters and input ports, and
// one element of its own.
class ProbeBox : public RKbox {
public:
    // The three lists are turned into parameters and ports by setup, floats before toggles. With
    // {{"amount"}, {"invert"}, {"tex0", "tex1"}} amount is parameter 0, invert is parameter 1, and
    // tex0 and tex1 are inputs 0 and 1.
    struct Recipe {
        std::vector<std::string> floats;
        std::vector<std::string> toggles;
        std::vector<std::string> ports;
    };
    explicit ProbeBox(Recipe recipe = {}) : recipe_(std::move(recipe)) {}

    // The base setup runs first and the recipe is added on top of it. Floats start at 0.5 and
    // toggles at true; tests count on these values to tell a field that was read from one that was
    // left alone. An empty recipe adds nothing.
    void setup(std::string directory, std::string name) override {
        RKbox::setup(std::move(directory), std::move(name));
        for (const std::string& f : recipe_.floats) parameters.addFloat(0.5f, f, true);
        for (const std::string& t : recipe_.toggles) parameters.addBool(true, t);
        for (const std::string& p : recipe_.ports) addInputPort(p);
    }
    // An empty state writes no element, which is why the noise box of the golden text has no probe
    // line while blur has one.
    void saveCustomXml(ofXml& element) override {
        if (!custom.empty()) element.appendChild("probe").set(custom);
    }
    // The flag is set whether or not a probe child exists, so a test can tell that the reader
    // called this hook from its having found a value.
    void loadCustomXml(const ofXml& element) override {
        custom = element.getChild("probe").getValue();
        customRead = true;
    }

    std::string custom;
    bool customRead = false;

private:
    // Kept from construction until setup, because the composition reader gets a bare box from its
    // maker and sets it up afterwards with the stored directory and name.
    Recipe recipe_;
};

// Binary mode keeps line ends as they are on disk, which the byte for byte comparisons need. A
// file that cannot be opened gives an empty string, so a missing file shows up as a text mismatch.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses EXPECT because ASSERT needs a function returning void. A text that fails to parse marks the
// test as failed, prints the text, and lets the test go on with the document as it is.
ofXml parsed(const std::string& text) {
    ofXml xml;
    EXPECT_TRUE(xml.parse(text)) << text;
    return xml;
}

// Owns the boxes of a test and the surroundings they need: a GL context and a small render size in
// force before the first box is made, with the boxes freed while that size still holds.
class CompositionXmlTest : public ::testing::Test {
protected:
    // If no context can be had, the fatal failure here makes gtest skip the test body but still
    // run TearDown, which copes with an empty box list and an unset render size.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        renderSize_.emplace(4, 4);
    }
    // Each box is cleared before it is deleted, and the render size is given up only after the
    // last box is gone. The order is the reverse of how they were made.
    void TearDown() override {
        for (RKbox* box : owned_) {
            box->clear();
            delete box;
        }
        renderSize_.reset();
    }
    // The fixture keeps ownership of the returned box, so a test must not delete it. The box is
    // already set up, with its parameters and ports in place, when the caller gets it.
    ProbeBox* make(const std::string& directory, const std::string& name, ProbeBox::Recipe recipe = {}) {
        auto* box = new ProbeBox(std::move(recipe));
        box->setup(directory, name);
        owned_.push_back(box);
        return box;
    }
    // Boxes made by a reader are handed to the fixture to be freed.
    void adopt(const std::vector<RKbox*>& boxes) { owned_.insert(owned_.end(), boxes.begin(), boxes.end()); }

    // The two boxes of the golden texts: a plain source and a reader with a
    // float and a toggle parameter, a link and an element of its own.
    std::vector<RKbox*> goldenBoxes() {
        // This box has no parameters and no inputs, so its golden text shows that the parameters
        // and fboslinks elements are left out rather than written empty.
        ProbeBox* noise = make("shaders/generative/noise.frag", "noise");
        noise->setPosition(120.5f, -40.0f);
        noise->uid = "b1_1";
        noise->setOnoff(true);

        // The name holds an ampersand to exercise escaping, and the directory mixes both kinds of
        // slash to show that the writer keeps it as it stands.
        ProbeBox* blur = make("shaders\\imageprocessing/blur.frag", "blur & co",
                              {{"amount"}, {"invert"}, {"tex0", "tex1"}});
        blur->setPosition(300.9f, 200.0f);
        blur->uid = "b1_2";
        blur->setTooutput(true);
        blur->setBypass(true);
        blur->custom = "state";
        // The fields are set directly instead of through the list's setters, which would clamp
        // them: a release time of 1234567 comes back as 5000 once a reader has passed it through
        // its setter.
        BoxParameter& amount = blur->parameters.getParameter(0);
        amount.min = 1e-05f;
        amount.max = 0.9f;
        amount.value = 0.1234567f;
        amount.movtype = 2;
        amount.lastmovtype = 2;
        amount.randomlocked = true;
        amount.rangeenabled = true;
        amount.bpmrate = 4;
        amount.audioreleasems = 1234567.0f;
        BoxParameter& invert = blur->parameters.getParameter(1);
        // Only the default is turned off; the value stays true from setup. The file must then hold
        // value 1 and defaultbool 0, which would expose a writer that mixed the two up.
        invert.defaultbool = false;
        // Only tex0 is linked. The free tex1 shows that an unlinked input gets no entry under
        // fboslinks.
        blur->setFboPointer(noise->outputFbo, &noise->nombre, 0);
        return {noise, blur};
    }

private:
    // Holds each box once, whether it came from make or adopt; a box listed twice would be deleted
    // twice in TearDown.
    std::vector<RKbox*> owned_;
    // Optional so that SetUp can start the size after the context exists and TearDown can end it
    // at a chosen point, instead of both being tied to the fixture's own lifetime.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

// ---- Writers ----

TEST_F(CompositionXmlTest, CompositionFileMatchesTheFormatByteForByte) {
    // Goes through a real file, so the declaration line and the line ends on disk are checked
    // along with the elements.
    const fs::path dir = morvane::test::makeScratchDir("compo-golden");
    const std::vector<RKbox*> boxes = goldenBoxes();
    ASSERT_TRUE(writeCompositionXml(boxes, 1).save((dir / "golden.xml").string()));

    // Positions keep their fraction here (120.5, 300.9) and numbers are cut to six significant
    // digits: 0.1234567 becomes 0.123457. In this layout randomlocked, rangeenabled and
    // defaultvalue come before speed, whereas the clipboard and preset layouts put them last. A
    // toggle writes just name, value, randomlocked and defaultbool.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>1</activerender>\n"
        "<box>\n"
        "\t<nombre>noise</nombre>\n"
        "\t<x>120.5</x>\n"
        "\t<y>-40</y>\n"
        "\t<directory>shaders/generative/noise.frag</directory>\n"
        "\t<uid>b1_1</uid>\n"
        "\t<tooutput>0</tooutput>\n"
        "\t<onoff>1</onoff>\n"
        "\t<bypass>0</bypass>\n"
        "</box>\n"
        "<box>\n"
        "\t<nombre>blur &amp; co</nombre>\n"
        "\t<x>300.9</x>\n"
        "\t<y>200</y>\n"
        "\t<directory>shaders\\imageprocessing/blur.frag</directory>\n"
        "\t<uid>b1_2</uid>\n"
        "\t<tooutput>1</tooutput>\n"
        "\t<onoff>0</onoff>\n"
        "\t<bypass>1</bypass>\n"
        "\t<probe>state</probe>\n"
        "\t<parameters>\n"
        "\t\t<param>\n"
        "\t\t\t<name>amount</name>\n"
        "\t\t\t<min>1e-05</min>\n"
        "\t\t\t<max>0.9</max>\n"
        "\t\t\t<value>0.123457</value>\n"
        "\t\t\t<movtype>2</movtype>\n"
        "\t\t\t<lastmovtype>2</lastmovtype>\n"
        "\t\t\t<randomlocked>1</randomlocked>\n"
        "\t\t\t<rangeenabled>1</rangeenabled>\n"
        "\t\t\t<defaultvalue>0.5</defaultvalue>\n"
        "\t\t\t<speed>0.2</speed>\n"
        "\t\t\t<bpmrate>4</bpmrate>\n"
        "\t\t\t<audiosource>0</audiosource>\n"
        "\t\t\t<audiodiv>0</audiodiv>\n"
        "\t\t\t<audiobase>0.5</audiobase>\n"
        "\t\t\t<audioamount>1</audioamount>\n"
        "\t\t\t<audioinvert>0</audioinvert>\n"
        "\t\t\t<audiothreshold>0</audiothreshold>\n"
        "\t\t\t<audiocurve>1</audiocurve>\n"
        "\t\t\t<audioattackms>8</audioattackms>\n"
        "\t\t\t<audioreleasems>1.23457e+06</audioreleasems>\n"
        "\t\t</param>\n"
        "\t\t<param>\n"
        "\t\t\t<name>invert</name>\n"
        "\t\t\t<value>1</value>\n"
        "\t\t\t<randomlocked>0</randomlocked>\n"
        "\t\t\t<defaultbool>0</defaultbool>\n"
        "\t\t</param>\n"
        "\t</parameters>\n"
        "\t<fboslinks>\n"
        "\t\t<tex0>noise</tex0>\n"
        "\t</fboslinks>\n"
        "</box>\n";
    EXPECT_EQ(readFile(dir / "golden.xml"), expected);
}

TEST_F(CompositionXmlTest, ClipboardTextHasWholeCoordinatesNoUidAndExtrasLast) {
    const std::vector<RKbox*> boxes = goldenBoxes();
    // A negative fraction tells truncation from rounding down: -300.9 must become -300, where a
    // floor would give -301.
    boxes[1]->setPosition(-300.9f, 200.0f);
    const std::string text = writeClipboardXml(boxes);

    // Only the start of the text is compared, up to the second box's y. It covers the whole first
    // box, where the missing uid between directory and tooutput can be seen.
    const std::string expectedStart =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>0</activerender>\n"
        "<box>\n"
        "\t<nombre>noise</nombre>\n"
        "\t<x>120</x>\n"
        "\t<y>-40</y>\n"
        "\t<directory>shaders/generative/noise.frag</directory>\n"
        "\t<tooutput>0</tooutput>\n"
        "\t<onoff>1</onoff>\n"
        "\t<bypass>0</bypass>\n"
        "</box>\n"
        "<box>\n"
        "\t<nombre>blur &amp; co</nombre>\n"
        "\t<x>-300</x>\n"
        "\t<y>200</y>\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);

    // Same values as in the composition file, but with randomlocked, rangeenabled and defaultvalue
    // after the audio fields. The toggle's order does not change, since it has no fields between
    // its value and its extras.
    const std::string expectedParams =
        "\t\t<param>\n"
        "\t\t\t<name>amount</name>\n"
        "\t\t\t<min>1e-05</min>\n"
        "\t\t\t<max>0.9</max>\n"
        "\t\t\t<value>0.123457</value>\n"
        "\t\t\t<movtype>2</movtype>\n"
        "\t\t\t<lastmovtype>2</lastmovtype>\n"
        "\t\t\t<speed>0.2</speed>\n"
        "\t\t\t<bpmrate>4</bpmrate>\n"
        "\t\t\t<audiosource>0</audiosource>\n"
        "\t\t\t<audiodiv>0</audiodiv>\n"
        "\t\t\t<audiobase>0.5</audiobase>\n"
        "\t\t\t<audioamount>1</audioamount>\n"
        "\t\t\t<audioinvert>0</audioinvert>\n"
        "\t\t\t<audiothreshold>0</audiothreshold>\n"
        "\t\t\t<audiocurve>1</audiocurve>\n"
        "\t\t\t<audioattackms>8</audioattackms>\n"
        "\t\t\t<audioreleasems>1.23457e+06</audioreleasems>\n"
        "\t\t\t<randomlocked>1</randomlocked>\n"
        "\t\t\t<rangeenabled>1</rangeenabled>\n"
        "\t\t\t<defaultvalue>0.5</defaultvalue>\n"
        "\t\t</param>\n"
        "\t\t<param>\n"
        "\t\t\t<name>invert</name>\n"
        "\t\t\t<value>1</value>\n"
        "\t\t\t<randomlocked>0</randomlocked>\n"
        "\t\t\t<defaultbool>0</defaultbool>\n"
        "\t\t</param>\n";
    EXPECT_NE(text.find(expectedParams), std::string::npos) << text;
    EXPECT_EQ(text.find("<uid>"), std::string::npos);
    EXPECT_NE(text.find("\t<fboslinks>\n\t\t<tex0>noise</tex0>\n\t</fboslinks>\n"), std::string::npos);
    // The clipboard text reads back as a document.
    EXPECT_EQ(parsed(text).getChildren("box").begin()->getChild("nombre").getValue(), "noise");
}

TEST_F(CompositionXmlTest, PresetFlavourKeepsUidAndFloatsAndLeavesExposedInletsOut) {
    const std::vector<RKbox*> boxes = goldenBoxes();
    ofXml document;
    ofXml element = document.appendChild("box");
    // The last argument says which inlets are exposed and so must not be written as links. Blur's
    // one link is on inlet 0, so hiding it leaves nothing for fboslinks and the element itself has
    // to vanish.
    writeBoxElement(element, *boxes[1], BoxXmlFlavour::Preset, [](int32_t inlet) { return inlet == 0; });

    // The children are collected in document order and compared as one list, so a missing, added
    // or moved element fails just as a misspelt one would.
    std::vector<std::string> order;
    for (const ofXml& child : element.getChildren()) order.push_back(child.getName());
    EXPECT_EQ(order, (std::vector<std::string>{"nombre", "x", "y", "directory", "uid", "tooutput", "onoff", "bypass",
                                               "probe", "parameters"}))
        << "the only link is exposed, so no fboslinks";
    EXPECT_EQ(childText(element, "x"), "300.9");

    // Looks at the first param only, which is the float amount. The order is that of the
    // clipboard, while the uid and the fractional x checked above are those of the composition
    // file.
    std::vector<std::string> floatOrder;
    for (const ofXml& child : element.getChild("parameters").getChildren().begin()->getChildren()) {
        floatOrder.push_back(child.getName());
    }
    const std::vector<std::string> expected = {
        "name",       "min",         "max",         "value",          "movtype",    "lastmovtype",   "speed",
        "bpmrate",    "audiosource", "audiodiv",    "audiobase",      "audioamount", "audioinvert", "audiothreshold",
        "audiocurve", "audioattackms", "audioreleasems", "randomlocked", "rangeenabled", "defaultvalue"};
    EXPECT_EQ(floatOrder, expected);
}

TEST_F(CompositionXmlTest, EmptyListWritesOnlyTheActiveRender) {
    const fs::path dir = morvane::test::makeScratchDir("compo-empty");
    // With no boxes the active index is still written, so the file is never without its
    // activerender line.
    ASSERT_TRUE(writeCompositionXml({}, 0).save((dir / "empty.xml").string()));
    EXPECT_EQ(readFile(dir / "empty.xml"), "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n");
}

TEST_F(CompositionXmlTest, ExposedParamsPutTheRowTextBeforeItsParamChild) {
    ofXml document;
    // One box element is written per mark, not per row: row 0 gives 0/2, the empty row 1 gives
    // nothing, and row 2 gives two elements, 2/0 and 2/5.
    writeExposedParams(document, {{false, false, true}, {}, {true, false, false, false, false, true}});
    // Rows without a single mark still add an element, here a second and empty exposedParams
    // beside the first, as each call appends its own.
    writeExposedParams(document, {{false}, {false, false}});
    EXPECT_EQ(document.toString(),
              "<exposedParams>\n"
              "\t<box>0<param>2</param>\n"
              "\t</box>\n"
              "\t<box>2<param>0</param>\n"
              "\t</box>\n"
              "\t<box>2<param>5</param>\n"
              "\t</box>\n"
              "</exposedParams>\n"
              "<exposedParams />\n");
}

TEST_F(CompositionXmlTest, LinksWhoseInputNameIsNoXmlNameAreNeverWritten) {
    ProbeBox* source = make("a.frag", "src");
    ProbeBox* reader = make("b.frag", "reader", {{}, {}, {"1tex", "tex two", "ok"}});
    // All three inputs are truly linked, so a link absent from the text was dropped because of its
    // name and not because it was unset.
    for (int32_t i = 0; i < 3; ++i) reader->setFboPointer(source->outputFbo, &source->nombre, i);

    morvane::test::LogCapture log;
    ofXml document = writeCompositionXml({source, reader}, 0);
    // One warning for each refused name: "1tex" begins with a digit and "tex two" contains a
    // space, and neither can be an XML element name.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "CompositionXml"), 2);

    // The check goes through text and a second parse, because a bad element name may sit unnoticed
    // in a document in memory and only break the file when it is opened again.
    const std::string text = document.toString();
    ofXml reread;
    ASSERT_TRUE(reread.parse(text)) << "the written text must always parse again";
    // XPath counts from 1, so box[2] is the reader, the second box in the list.
    ofXml links = reread.findFirst("/box[2]/fboslinks");
    std::vector<std::string> names;
    for (const ofXml& link : links.getChildren()) names.push_back(link.getName());
    EXPECT_EQ(names, std::vector<std::string>{"ok"});
}

// ---- Values ----

TEST(CompositionValues, FloatsHaveAtMostSixSignificantDigitsWhateverTheLocale) {
    struct Case {
        float value;
        const char* text;
    };
    // The cases cover rounding (1/3), the switch to an exponent at both ends (1234567 and
    // 0.00001), and whole numbers, which carry no decimal point.
    const Case cases[] = {{0.5f, "0.5"},          {100.0f, "100"},     {1.0f / 3.0f, "0.333333"},
                          {1234567.0f, "1.23457e+06"}, {0.00001f, "1e-05"}, {0.1234567f, "0.123457"},
                          {-2.25f, "-2.25"},      {0.0f, "0"}};
    // A locale with a decimal comma must not change the text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string before the locale is changed, because a later setlocale call may
    // overwrite the buffer the returned pointer refers to.
    const std::string saved = previous ? previous : "C";
    // On a machine without this locale the call fails and changes nothing; the cases then still
    // run, but under the locale that was already set.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases) {
        ofXml doc;
        doc.appendChild("v").set(c.value);
        EXPECT_EQ(childText(doc, "v"), c.text) << c.value;
        // The text is read back while the comma locale is still in force, so the reader is tested
        // against it as well as the writer.
        EXPECT_FLOAT_EQ(*childFloat(parsed(doc.toString()), "v"), ofToFloat(c.text));
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CompositionValues, ReadersAreLenient) {
    struct BoolCase {
        const char* xml;
        std::optional<bool> expected;
    };
    // Case and a leading space do not matter, and words outside the accepted ones, "on" among
    // them, read as false. An empty element is present and therefore false, while an absent one
    // gives no value, which lets a caller apply its own default.
    const BoolCase bools[] = {{"<v>1</v>", true},      {"<v>true</v>", true},  {"<v>True</v>", true},
                              {"<v>yes</v>", true},    {"<v>Y</v>", true},     {"<v> t</v>", true},
                              {"<v>0</v>", false},     {"<v>false</v>", false}, {"<v>no</v>", false},
                              {"<v></v>", false},      {"<v>on</v>", false},   {"<w>1</w>", std::nullopt}};
    for (const BoolCase& c : bools) EXPECT_EQ(childBool(parsed(c.xml), "v"), c.expected) << c.xml;

    struct NumberCase {
        const char* xml;
        std::optional<float> asFloat;
        std::optional<int32_t> asInt;
        int32_t asCoordinate;
    };
    // The three readers part ways on purpose. For 1.23457e+06 the integer reader stops at the
    // point and gives 1, while the coordinate reader goes through the float and gives 1234570. A
    // number no finite float can hold, such as 1e39, counts as missing for the float reader. 3e9
    // is a valid float but exceeds int32_t, so as a coordinate it becomes 0.
    const NumberCase numbers[] = {
        {"<v>120.75</v>", 120.75f, 120, 120},
        {"<v>-3.9</v>", -3.9f, -3, -3},
        {"<v>1.23457e+06</v>", 1234570.0f, 1, 1234570},
        {"<v>12px</v>", 12.0f, 12, 12},
        {"<v></v>", 0.0f, 0, 0},
        {"<v>abc</v>", 0.0f, 0, 0},
        {"<v>inf</v>", std::nullopt, 0, 0},
        {"<v>-inf</v>", std::nullopt, 0, 0},
        {"<v>nan</v>", std::nullopt, 0, 0},
        {"<v>1e39</v>", std::nullopt, 1, 0},
        {"<v>3e9</v>", 3e9f, 3, 0},
        {"<w>5</w>", std::nullopt, std::nullopt, 0},
    };
    for (const NumberCase& c : numbers) {
        const ofXml doc = parsed(c.xml);
        EXPECT_EQ(childFloat(doc, "v"), c.asFloat) << c.xml;
        EXPECT_EQ(childInt(doc, "v"), c.asInt) << c.xml;
        EXPECT_EQ(childCoordinate(doc, "v"), c.asCoordinate) << c.xml;
    }

    EXPECT_EQ(toForwardSlashes("shaders\\generative\\a.frag"), "shaders/generative/a.frag");
}

// ---- Parameters ----

TEST_F(CompositionXmlTest, ParamElementAppliesWhatIsStoredAndLeavesTheRest) {
    struct Case {
        const char* name;
        const char* param;
        // Checks on parameter 0 of a box with one float "a" (full range 0..1) and one toggle "t".
        std::function<void(const BoxParameterList&)> check;
    };
    const Case cases[] = {
        {"missing min, max and value read 0",
         "<param><name>a</name></param>",
         [](const BoxParameterList& l) {
             // Setup gave the float a value of 0.5, so a 0 here proves that a missing child was
             // read as 0 and not skipped.
             EXPECT_EQ(l.getCustomMin(0), 0.0f);
             EXPECT_EQ(l.getCustomMax(0), 0.0f);
             EXPECT_EQ(l.getValue(0), 0.0f);
             EXPECT_EQ(l.getSpeed(0), 0.0f);
             EXPECT_EQ(l.getMovType(0), 0);
         }},
        {"fields only read when present keep what setup made",
         "<param><name>a</name><min>0.2</min><max>0.8</max><value>0.6</value><speed>0.4</speed></param>",
         [](const BoxParameterList& l) {
             // None of the fields checked down to defaultvalue is in the element, so these are the
             // values addFloat left behind.
             EXPECT_EQ(l.getLastMovType(0), 1);
             EXPECT_EQ(l.getBpmRate(0), 2);
             EXPECT_FLOAT_EQ(l.getAudioBase(0), 0.5f);
             EXPECT_FLOAT_EQ(l.getAudioAttackMs(0), 8.0f);
             EXPECT_FLOAT_EQ(l.getAudioReleaseMs(0), 250.0f);
             EXPECT_FLOAT_EQ(l.getParameter(0).defaultvalue, 0.5f);
             EXPECT_FLOAT_EQ(l.getValue(0), 0.6f);
             // The smoothed value has to follow the stored one at once; otherwise a loaded box
             // would still be gliding from 0.5 towards 0.6.
             EXPECT_FLOAT_EQ(l.getFloatLerpValue(0), 0.6f);
             EXPECT_FLOAT_EQ(l.getSpeed(0), 0.4f);
         }},
        {"values are clamped by the setters",
         "<param><name>a</name><min>-4</min><max>9</max><value>3</value><bpmrate>9</bpmrate>"
         "<audiosource>40</audiosource><audiocurve>0</audiocurve><audioreleasems>0</audioreleasems></param>",
         [](const BoxParameterList& l) {
             // The full range is 0 to 1, so a minimum of -4 rises to 0, a maximum of 9 drops to 1
             // and a value of 3 ends at 1.
             EXPECT_EQ(l.getCustomMin(0), 0.0f);
             EXPECT_EQ(l.getCustomMax(0), 1.0f);
             EXPECT_EQ(l.getValue(0), 1.0f);
             EXPECT_EQ(l.getBpmRate(0), 4);
             // Here the stored 40 is cut to the upper bound 13, whereas the curve and the release
             // time below are lifted to their lower bounds, 0.2 and 1.
             EXPECT_EQ(l.getAudioSource(0), 13);
             EXPECT_FLOAT_EQ(l.getAudioCurve(0), 0.2f);
             EXPECT_FLOAT_EQ(l.getAudioReleaseMs(0), 1.0f);
         }},
        {"non-finite numbers count as missing",
         "<param><name>a</name><min>0.1</min><max>0.9</max><value>nan</value><speed>inf</speed>"
         "<audiobase>inf</audiobase><defaultvalue>nan</defaultvalue></param>",
         [](const BoxParameterList& l) {
             // For value and speed a missing number means 0, so nan and inf end as 0 too. The
             // audio base and the default are read only when present and therefore keep their 0.5.
             EXPECT_FLOAT_EQ(l.getValue(0), 0.0f);
             EXPECT_FLOAT_EQ(l.getFloatLerpValue(0), 0.0f);
             EXPECT_FLOAT_EQ(l.getSpeed(0), 0.0f);
             EXPECT_FLOAT_EQ(l.getAudioBase(0), 0.5f) << "only read when present: kept";
             EXPECT_FLOAT_EQ(l.getParameter(0).defaultvalue, 0.5f);
         }},
        {"switching the custom range on re-clamps the value; the default is clamped to the full range",
         "<param><name>a</name><min>0.2</min><max>0.4</max><value>0.9</value><rangeenabled>yes</rangeenabled>"
         "<defaultvalue>7</defaultvalue><randomlocked>true</randomlocked></param>",
         [](const BoxParameterList& l) {
             // The value 0.9 is lowered to 0.4, the top of the custom range 0.2 to 0.4, once that
             // range is switched on. The default 7 is held to the full range instead and stops at
             // 1, outside the custom one.
             EXPECT_FLOAT_EQ(l.getValue(0), 0.4f);
             EXPECT_FLOAT_EQ(l.getFloatLerpValue(0), 0.4f);
             EXPECT_TRUE(l.getParameter(0).rangeenabled);
             EXPECT_FLOAT_EQ(l.getParameter(0).defaultvalue, 1.0f);
             EXPECT_TRUE(l.getParameter(0).randomlocked);
         }},
        {"movement types go through the availability rules",
         "<param><name>a</name><movtype>5</movtype><lastmovtype>3</lastmovtype></param>",
         [](const BoxParameterList& l) {
             EXPECT_EQ(l.getMovType(0), 5) << "BPM sync is allowed for this parameter";
             EXPECT_EQ(l.getLastMovType(0), 3);
         }},
        {"a param stored as a toggle read by a float takes float rules",
         "<param><name>a</name><value>1</value><defaultbool>1</defaultbool></param>",
         [](const BoxParameterList& l) {
             // The missing min and max collapse the custom range to 0..0, yet the value 1 survives
             // because rangeenabled is absent and the custom range is not applied.
             EXPECT_EQ(l.getCustomMin(0), 0.0f);
             EXPECT_EQ(l.getCustomMax(0), 0.0f);
             EXPECT_FLOAT_EQ(l.getValue(0), 1.0f) << "full range still in force";
             EXPECT_FALSE(l.getParameter(0).defaultbool);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that no field set by one case can pass for a default in the
        // next.
        BoxParameterList list;
        list.addFloat(0.5f, "a", true);
        readParamElement(parsed(c.param).getChild("param"), list, 0);
        c.check(list);
    }

    // A toggle reads only value and its extras; out-of-range indices do nothing.
    struct ToggleCase {
        const char* param;
        bool value;
        bool defaultbool;
        bool locked;
    };
    // The second case shows the difference between fields: a missing value reads as false although
    // setup made it true, while a missing defaultbool keeps its true. In the third, 0.9 is not one
    // of the accepted words, so it is false and not rounded to 1.
    const ToggleCase toggles[] = {
        {"<param><value>yes</value><defaultbool>0</defaultbool></param>", true, false, false},
        {"<param><randomlocked>1</randomlocked></param>", false, true, true},
        {"<param><value>0.9</value><min>0.5</min></param>", false, true, false},
    };
    for (const ToggleCase& c : toggles) {
        BoxParameterList list;
        list.addBool(true, "t");
        readParamElement(parsed(c.param).getChild("param"), list, 0);
        // The list has a single entry, so 1 and -1 are just past either end. The checks below then
        // also prove that these two calls left entry 0 as the first call made it.
        readParamElement(parsed(c.param).getChild("param"), list, 1);
        readParamElement(parsed(c.param).getChild("param"), list, -1);
        EXPECT_EQ(list.getBool(0), c.value) << c.param;
        EXPECT_EQ(list.getParameter(0).defaultbool, c.defaultbool) << c.param;
        EXPECT_EQ(list.getParameter(0).randomlocked, c.locked) << c.param;
        EXPECT_EQ(list.getCustomMin(0), 0.0f) << "toggles ignore float children";
    }

    // Null parameters read and write nothing.
    ofXml doc = parsed("<param><randomlocked>1</randomlocked></param>");
    ofXml param = doc.getChild("param");
    // The element already holds a randomlocked child, so the comparison below would catch a writer
    // that added or changed anything when it has no parameter.
    readParamExtras(param, nullptr);
    writeParamExtras(param, nullptr);
    EXPECT_EQ(param.toString(), "<param>\n\t<randomlocked>1</randomlocked>\n</param>\n");
}

TEST(CompositionParams, MatchingByNameThenPositionOrByPositionOnly) {
    const ofXml box = parsed(
        "<box><parameters>"
        "<param><name>b</name><value>0.2</value></param>"      // by name -> b
        "<param><name>renamed</name><value>0.3</value></param>"  // no such name -> position 1 (b again)
        "<param><name></name><value>0.4</value></param>"       // empty name -> position 2 (c)
        "<param><name>a</name><value>0.6</value></param>"      // by name -> a
        "<param><name>zz</name><value>0.7</value></param>"     // position 4: beyond the list, ignored
        "</parameters></box>").getChild("box");
    // Three parameters against five stored params, so the last two positions lie beyond the list
    // and can only be reached by name.
    const auto makeList = [] {
        BoxParameterList list;
        for (const char* n : {"a", "b", "c"}) list.addFloat(0.5f, n, false);
        return list;
    };

    BoxParameterList byName = makeList();
    // Params are applied in file order. Parameter b first gets 0.2 by its name, then 0.3 from the
    // renamed one standing at position 1, so the order of the file decides which of them stays.
    readParameters(box, byName, ParamMatch::NameThenPosition);
    EXPECT_FLOAT_EQ(byName.getValue(0), 0.6f);
    EXPECT_FLOAT_EQ(byName.getValue(1), 0.3f) << "the later param that fell back to position 1 wins";
    EXPECT_FLOAT_EQ(byName.getValue(2), 0.4f);

    BoxParameterList byPosition = makeList();
    // Names are ignored here. The fourth param, named a, stands at position 3 and is dropped with
    // the fifth, so parameter a keeps the 0.2 of the first.
    readParameters(box, byPosition, ParamMatch::Position);
    EXPECT_FLOAT_EQ(byPosition.getValue(0), 0.2f);
    EXPECT_FLOAT_EQ(byPosition.getValue(1), 0.3f);
    EXPECT_FLOAT_EQ(byPosition.getValue(2), 0.4f);

    BoxParameterList untouched = makeList();
    readParameters(parsed("<box><nombre>x</nombre></box>").getChild("box"), untouched, ParamMatch::Position);
    EXPECT_FLOAT_EQ(untouched.getValue(0), 0.5f) << "no parameters element, nothing read";
}

// ---- Boxes ----

TEST(CompositionBoxes, StoredDirectoryChoosesTheKindInTheReadersOrder) {
    struct Case {
        const char* directory;
        std::optional<BoxKind> kind;
    };
    // The order of the tests matters where a text fits several kinds: a .frag path with cam and
    // paint in it is a shader, camdepth is not taken for cam, and camera_rig.xml is a cam before
    // it is a preset. Image and video extensions match in either case, but .frag and the plain
    // kind names must match exactly.
    const Case cases[] = {
        {"shaders/generative/plasma.frag", BoxKind::shader},
        {"shaders/cam/paint.frag", BoxKind::shader},
        {"img/photo.PNG", BoxKind::image},
        {"img/a.JpEg", BoxKind::image},
        {"img/anim.gif", BoxKind::image},
        {"video/clip.MOV", BoxKind::video},
        {"video/clip.avi", BoxKind::video},
        {"kinect2", BoxKind::kinect2},
        {"pointercloud", BoxKind::pointercloud},
        {"camdepth", BoxKind::camdepth},
        {"cam0", BoxKind::cam},
        {"presets/camera_rig.xml", BoxKind::cam},
        {"ndiReceiver:Studio", BoxKind::ndi},
        {"spoutReceiver", BoxKind::spout},
        {"data/groups/group_1.xml", BoxKind::preset},
        {"framedifference", BoxKind::framedifference},
        {"paint/doc1", BoxKind::paint},
        {"Kinect2", std::nullopt},
        {"img/photo.png.txt", std::nullopt},
        {"", std::nullopt},
        // Files are told by the extension of the path once "." and ".." are
        // resolved, never by text elsewhere in it.
        {"../../../../dev/.frag/../zero", std::nullopt},
        {"shaders/a.frag/../../../dev/zero", std::nullopt},
        {"shaders/glow.frag.bak", std::nullopt},
        {"shaders/GLOW.FRAG", std::nullopt},
        {"groups/a.xml/../b", std::nullopt},
        {"shaders/./x/../glow.frag", BoxKind::shader},
    };
    for (const Case& c : cases) EXPECT_EQ(storedBoxKind(c.directory), c.kind) << c.directory;
}

TEST(CompositionBoxes, StoredBoxReadsDefaultsForMissingChildren) {
    // Coordinates lose their fraction towards zero: 120.75 gives 120 and -3.9 gives -3.
    const StoredBox full = readStoredBox(parsed(
        "<box><nombre>n</nombre><x>120.75</x><y>-3.9</y><directory>a\\b.frag</directory><uid>u1</uid>"
        "<tooutput>yes</tooutput><onoff>false</onoff><bypass>T</bypass></box>").getChild("box"));
    EXPECT_EQ(full.nombre, "n");
    EXPECT_EQ(full.directory, "a\\b.frag") << "kept as stored; setup gets the forward-slash form";
    EXPECT_EQ(full.x, 120);
    EXPECT_EQ(full.y, -3);
    EXPECT_EQ(full.uid, "u1");
    EXPECT_EQ(full.tooutput, true);
    EXPECT_EQ(full.onoff, false);
    EXPECT_EQ(full.bypass, true);

    // An absent switch stays without a value instead of becoming false. The composition reader
    // depends on this, as it turns a missing onoff into on but a missing bypass into off.
    const StoredBox bare = readStoredBox(parsed("<box/>").getChild("box"));
    EXPECT_FALSE(bare.hasNombre);
    EXPECT_FALSE(bare.hasDirectory);
    EXPECT_EQ(bare.x, 0);
    EXPECT_TRUE(bare.uid.empty());
    EXPECT_FALSE(bare.onoff.has_value());
    EXPECT_FALSE(bare.bypass.has_value());
    EXPECT_FALSE(bare.tooutput.has_value());
}

TEST_F(CompositionXmlTest, LinksGoByNameLastMatchWinsAndNeverToItself) {
    // Two boxes share the name A, one before and one after the reader, so the result shows which
    // of them wins whatever the reader's own place in the list.
    ProbeBox* first = make("a.frag", "A");
    ProbeBox* reader = make("r.frag", "R", {{}, {}, {"tex0", "tex1", "tex2"}});
    ProbeBox* second = make("b.frag", "A");
    const std::vector<RKbox*> list = {first, reader, second};
    // Each entry tries one rule: a name held twice, the reader's own name, an element that matches
    // no input, and a name that no box has.
    const ofXml element = parsed(
        "<box><fboslinks><tex0>A</tex0><tex1>R</tex1><nope>A</nope><tex2>missing</tex2></fboslinks></box>")
                              .getChild("box");
    std::vector<std::string> console;
    ofSetConsoleSink([&](const std::string& line) { console.push_back(line); });
    linkStoredInputs(element, *reader, indexStoredBoxNames(list), true);
    // The sink refers to the local console vector, so it is removed before the checks and before
    // that vector goes out of scope.
    ofSetConsoleSink(nullptr);

    EXPECT_EQ(reader->getInletFbo(0), second->outputFbo) << "the later box of that name feeds the input";
    EXPECT_FALSE(reader->isInletConnected(1)) << "a box never feeds itself";
    EXPECT_FALSE(reader->isInletConnected(2));
    // One line per link made, none per box tried.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0], "LINK FBO A -> R tex0");
}

TEST_F(CompositionXmlTest, ExposedParamMarksAreAddedOnlyInsideTheTable) {
    // The table sets the bounds: row 0 takes params 0 to 2, row 1 takes 0 and 1, and row 2 takes
    // none.
    ExposedParamRows rows = {{true, false, false}, {false, false}, {}};
    const ofXml element = parsed(
        "<exposedParams>"
        "<box>1<param>1</param></box>"
        "<box>0<param>2</param><param>0</param></box>"
        "<box>1<param>2</param></box>"
        "<box>2<param>0</param></box>"
        "<box>3<param>0</param></box>"
        "<box>-1<param>0</param></box>"
        "<box>0<param>-1</param></box>"
        "</exposedParams>").getChild("exposedParams");
    // Only 1/1 and 0/2 add something. 0/0 is already marked; 1/2 and 2/0 run past their rows; rows
    // 3 and -1 and param -1 do not exist. The table must not grow to fit them.
    addExposedParamMarks(element, rows);
    EXPECT_EQ(rows, (ExposedParamRows{{true, false, true}, {false, true}, {}}));
}

// ---- Compositions ----

TEST_F(CompositionXmlTest, ReaderBuildsBoxesSkipsUnsupportedOnesAndClampsTheActiveIndex) {
    // The unsupported box stands between two good ones and is linked both ways, so skipping it
    // tests the index, the links to it and the boxes after it. The file's index 7 is past the end
    // even with that box counted.
    const std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>7</activerender>\n"
        "<box><nombre>gen</nombre><x>10.9</x><y>-20.2</y><directory>shaders\\generative\\gen.frag</directory>"
        "<uid>u-gen</uid><parameters><param><name>level</name><value>0.25</value></param></parameters>"
        "<probe>kept</probe></box>\n"
        "<box><nombre>weird</nombre><directory>somewhere/else.txt</directory>"
        "<fboslinks><tex0>gen</tex0></fboslinks></box>\n"
        "<box><nombre>fx</nombre><directory>shaders/fx.frag</directory><onoff>0</onoff><bypass>1</bypass>"
        "<tooutput>1</tooutput><fboslinks><tex0>gen</tex0><tex1>weird</tex1></fboslinks></box>\n";
    int made = 0;
    // Counts each request before looking at the kind, so the total of 2 proves that the maker was
    // not asked about the unsupported box at all.
    const BoxMaker maker = [&](BoxKind kind) -> RKbox* {
        ++made;
        if (kind != BoxKind::shader) return nullptr;
        return new ProbeBox({{"level"}, {}, {"tex0", "tex1"}});
    };
    morvane::test::LogCapture log;
    std::vector<std::string> console;
    ofSetConsoleSink([&](const std::string& line) { console.push_back(line); });
    CompositionContent content = readCompositionXml(parsed(text), maker);
    ofSetConsoleSink(nullptr);
    // Handed over before the first ASSERT, so the boxes are freed even if a check ends the test
    // early.
    adopt(content.boxes);

    ASSERT_EQ(content.boxes.size(), 2u);
    EXPECT_EQ(made, 2) << "an unsupported directory asks for no box";
    EXPECT_EQ(content.activeRender, 1) << "7 clamped to the shortened list";
    ASSERT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 1);
    EXPECT_EQ(log.lines[0].message, "skipping box 'weird' with unsupported directory 'somewhere/else.txt'");

    auto* gen = static_cast<ProbeBox*>(content.boxes[0]);
    EXPECT_EQ(gen->nombre, "gen");
    EXPECT_EQ(gen->directory, "shaders/generative/gen.frag");
    EXPECT_EQ(gen->x, 10.0f);
    EXPECT_EQ(gen->y, -20.0f);
    EXPECT_EQ(gen->uid, "u-gen");
    EXPECT_TRUE(gen->getOnoff()) << "a missing onoff reads as on";
    EXPECT_FALSE(gen->getBypass());
    EXPECT_FALSE(gen->getTooutput());
    EXPECT_FLOAT_EQ(gen->parameters.getValue(0), 0.25f);
    EXPECT_EQ(gen->custom, "kept");

    auto* fx = static_cast<ProbeBox*>(content.boxes[1]);
    EXPECT_FALSE(fx->getOnoff());
    EXPECT_TRUE(fx->getBypass());
    EXPECT_TRUE(fx->getTooutput());
    EXPECT_FALSE(fx->uid.empty()) << "the constructor's uid stays";
    EXPECT_TRUE(fx->customRead);
    // The stored name gen is resolved to the output of the box just built, not to a copy or an
    // index.
    EXPECT_EQ(fx->getInletFbo(0), gen->outputFbo);
    EXPECT_FALSE(fx->isInletConnected(1)) << "links to a skipped box are not made";

    // Guards the indexed reads below. A banner line and a start line open the list and an end line
    // closes it, with the lines of the links made in between.
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console.front(), std::string(66, '*'));
    EXPECT_EQ(console[1], "COMIENZA LINKS DE LOS FBO ");
    EXPECT_EQ(console.back(), "TERMINA LINKS DE LOS FBO ");
}

TEST_F(CompositionXmlTest, ActiveRenderIsClampedToTheList) {
    struct Case {
        const char* active;
        int boxes;
        int32_t expected;
    };
    // An index past the end falls to the last box (7 of 3 gives 2) and a negative one to 0. With
    // no boxes the result is 0 and not -1, and text that is no number reads as 0.
    const Case cases[] = {{"7", 3, 2}, {"-4", 3, 0}, {"1", 3, 1}, {"", 3, 0}, {"5", 0, 0}, {"x", 2, 0}};
    for (const Case& c : cases) {
        std::string text = std::string("<activerender>") + c.active + "</activerender>";
        for (int i = 0; i < c.boxes; ++i) text += "<box><nombre>b</nombre><directory>b.frag</directory></box>";
        CompositionContent content =
            readCompositionXml(parsed(text), [](BoxKind) -> RKbox* { return new ProbeBox(); });
        adopt(content.boxes);
        EXPECT_EQ(content.activeRender, c.expected) << c.active << " with " << c.boxes;
    }
}

TEST_F(CompositionXmlTest, BoxesInsideAWrappingElementAreNotRead) {
    // Boxes are looked for at the top level of the document, next to activerender, so the same box
    // one level down is not found. The load then gives an empty list rather than a failure.
    CompositionContent content = readCompositionXml(
        parsed("<composition><activerender>0</activerender><box><nombre>a</nombre><directory>a.frag</directory>"
               "</box></composition>"),
        [](BoxKind) -> RKbox* { return new ProbeBox(); });
    adopt(content.boxes);
    EXPECT_TRUE(content.boxes.empty());
    EXPECT_EQ(content.activeRender, 0);
}

TEST_F(CompositionXmlTest, WrittenCompositionReadsBackTheSame) {
    const std::vector<RKbox*> boxes = goldenBoxes();
    const std::string first = writeCompositionXml(boxes, 1).toString();
    // The maker learns only the kind, not which box is meant, so it gives each box the parameters
    // and inputs of blur. That is why the first box ends up with parameters it was not saved with.
    CompositionContent content = readCompositionXml(parsed(first), [](BoxKind) -> RKbox* {
        return new ProbeBox({{"amount"}, {"invert"}, {"tex0", "tex1"}});
    });
    adopt(content.boxes);
    ASSERT_EQ(content.boxes.size(), 2u);
    EXPECT_EQ(content.activeRender, 1);
    // The reader's boxes carry parameters the first box did not have; drop
    // them so that the texts can be compared.
    content.boxes[0]->parameters.clear();
    std::string second = writeCompositionXml(content.boxes, content.activeRender).toString();
    // Positions come back whole, the directory with forward slashes and the
    // release time clamped to its range by the setter.
    std::string expected = first;
    // Each pair is replaced once, at its first occurrence, and must occur in the text: if find
    // came up empty, replace would throw. A change to the golden boxes therefore has to be
    // followed here.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<x>120.5</x>", "<x>120</x>"},
                                   {"<x>300.9</x>", "<x>300</x>"},
                                   {"1.23457e+06", "5000"},
                                   {"shaders\\imageprocessing", "shaders/imageprocessing"}}) {
        expected.replace(expected.find(from), from.size(), to);
    }
    EXPECT_EQ(second, expected);
}

// ---- Preset paths ----

TEST(CompositionPresetPaths, OnlyRelativePathsThatStayInsideCountAsInside) {
    struct Case {
        const char* path;
        bool inside;
    };
    // What counts is a whole ".." segment, with either slash: "..b" and "b.." are ordinary names.
    // Such a segment is refused even where the path would still end inside, as in data/groups/..
    // at the end. Absolute paths, network shares and drive letters, even c:x.xml without a slash,
    // are outside.
    const Case cases[] = {
        {"data/groups/group_1.xml", true},
        {"presets/my.xml", true},
        {"a/..b/c.xml", true},
        {"a/b../c.xml", true},
        {"", true},
        {"/etc/x.xml", false},
        {"\\\\server\\share\\x.xml", false},
        {"C:\\Users\\me\\x.xml", false},
        {"c:x.xml", false},
        {"../x.xml", false},
        {"data/../../x.xml", false},
        {"data\\..\\x.xml", false},
        {"data/groups/..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isInsideDataFolder(c.path), c.inside) << c.path;
}

TEST(CompositionPresetPaths, FreshGroupPathsHaveTheTimestampFormAndAvoidTakenNames) {
    const std::string path = makeGroupPresetPath();
    // "data/groups/group_" YYYY-MM-DD-HH-MM-SS-mmm ".xml"
    ASSERT_EQ(path.size(), std::string("data/groups/group_").size() + 23 + 4) << path;
    EXPECT_EQ(path.rfind("data/groups/group_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".xml");
    // The prefix is 18 characters long and the year takes 4, so the first dash is at 22 and the
    // next five follow every 3 characters. The size check above must be fatal, or these reads
    // could run past the end.
    for (size_t i : {22u, 25u, 28u, 31u, 34u, 37u}) EXPECT_EQ(path[i], '-') << path;

    std::vector<std::string> taken;
    // Looks at the list by reference, so each call below is refused the paths made before it. The
    // three calls can easily fall within the same millisecond, when the timestamp alone would give
    // the same name.
    const auto isTaken = [&](const std::string& p) {
        return std::find(taken.begin(), taken.end(), p) != taken.end();
    };
    for (int i = 0; i < 3; ++i) taken.push_back(makeGroupPresetPath(isTaken));
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_NE(taken[1], taken[2]);
    EXPECT_NE(taken[0], taken[2]);
}

TEST(CompositionPresetPaths, PathsLeadingOutAreReplacedWithAWarning) {
    morvane::test::LogCapture log;
    // A path that stays inside comes back unchanged and without a log line, so the single warning
    // counted below belongs to the second call.
    EXPECT_EQ(confinePresetDirectory("presets/mine.xml", "test"), "presets/mine.xml");
    EXPECT_EQ(log.lines.size(), 0u);

    // The replacement is a fresh group path and shares nothing with the refused one. The warning
    // is then the only trace of the old path, which is why its text is checked for it.
    const std::string replaced = confinePresetDirectory("../../outside.xml", "test");
    EXPECT_EQ(replaced.rfind("data/groups/group_", 0), 0u);
    ASSERT_EQ(log.count(OF_LOG_WARNING, "test"), 1);
    EXPECT_NE(log.lines[0].message.find("../../outside.xml"), std::string::npos);
}

TEST(CompositionPresetPaths, RelativePresetFilesLiveInTheDataFolder) {
    // The root is shared by the whole process, so it is set again at the end. The loop uses
    // EXPECT, which does not leave the test on a failure, so that last line is still reached.
    ofSetDataPathRoot("/srv/morvane-data");
    struct Case {
        const char* directory;
        const char* file;
    };
    // The second case shows that a "." segment is dropped from the result, and the third that an
    // absolute path is used as it is, without the root in front.
    const Case cases[] = {
        {"data/groups/g.xml", "/srv/morvane-data/data/groups/g.xml"},
        {"presets/./mine.xml", "/srv/morvane-data/presets/mine.xml"},
        {"/elsewhere/abs.xml", "/elsewhere/abs.xml"},
    };
    for (const Case& c : cases) EXPECT_EQ(presetFilePath(c.directory), c.file) << c.directory;
    ofSetDataPathRoot("");
}

}  // namespace

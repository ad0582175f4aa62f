/*
 * Checks the ofXml document handle: building, saving, loading, limits, navigation, editing and
 * search. Handles refer to a shared tree, so a change made through a child handle shows up in the
 * document's text. Tests that use files run in a fixture that makes a scratch folder the data path
 * root, which is where the relative names given to save and load end up; the plain tests work in
 * memory. Reads first hold the text to its limits and then parse it, and a failed read leaves the
 * handle with its earlier content.
 */
#include "platform/xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "base_test_helpers.h"
#include "platform/files.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are on disk, so the result can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The data path root is set by a free function and outlives the fixture object, so SetUp and
// TearDown must stay a pair: without the second, later tests would resolve relative names in this
// folder.
class Xml : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Naming the folder after the running test keeps tests with different names from meeting
        // each other's files.
        root = morvane::test::makeScratchDir(std::string("base_xml_") + info->name());
        ofSetDataPathRoot(root.string());
    }
    void TearDown() override { ofSetDataPathRoot(""); }

    // Tests reach the folder in two ways: through this path for raw streams, and by bare file
    // names for ofXml.
    fs::path root;
};

// The document holds several elements side by side at the top, which strict XML does not allow,
// yet it must survive saving and loading.
TEST_F(Xml, SeveralTopLevelElementsRoundTripThroughAFile) {
    ofXml doc;
    doc.appendChild("activerender").set(1);
    for (int i = 0; i < 2; ++i) {
        // The returned handle points into the document, so what is added to the box afterwards is
        // part of what gets saved.
        ofXml box = doc.appendChild("box");
        box.appendChild("nombre").set("box " + ofToString(i));
        // The products 0 and 10.5 are exact in binary and short in text, which lets the loaded
        // floats be compared without tolerance.
        box.appendChild("x").set(10.5f * float(i));
        ofXml param = box.appendChild("parameters").appendChild("param");
        param.appendChild("value").set(0.1f);
        param.appendChild("onoff").set(i == 1);
    }
    ASSERT_TRUE(doc.save("savefiles.xml"));

    const std::string text = readText(root / "savefiles.xml");
    // A reverse search from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<activerender>1</activerender>\n<box>\n\t<nombre>box 0</nombre>", 0),
              0u)
        << text;
    // Nesting shows as one tab a level: the param is two levels below its top-level box and has
    // two tabs, its value three.
    EXPECT_NE(text.find("\n\t\t<param>\n\t\t\t<value>0.1</value>\n"), std::string::npos) << text;

    ofXml loaded;
    ASSERT_TRUE(loaded.load("savefiles.xml"));
    EXPECT_EQ(loaded.getChild("activerender").getIntValue(), 1);
    std::vector<std::string> names;
    std::vector<float> xs;
    std::vector<bool> onoffs;
    // Selecting by name passes over the activerender element, so the loop sees the two boxes in
    // file order.
    for (auto& box : loaded.getChildren("box")) {
        names.push_back(box.getChild("nombre").getValue());
        xs.push_back(box.getChild("x").getFloatValue());
        onoffs.push_back(box.getChild("parameters").getChild("param").getChild("onoff").getBoolValue());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"box 0", "box 1"}));
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 10.5f}));
    EXPECT_EQ(onoffs, (std::vector<bool>{false, true}));
}

// The source has no blanks between its elements, so the layout comes from the writer alone. A text
// stays on the line of its element, and an element with nothing in it is closed with a blank
// before the slash.
TEST_F(Xml, LayoutOfTheText) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<a><b>text &amp; more</b><empty/><c><d>1</d></c></a><z/>"));
    EXPECT_EQ(doc.toString(),
              "<a>\n"
              "\t<b>text &amp; more</b>\n"
              "\t<empty />\n"
              "\t<c>\n"
              "\t\t<d>1</d>\n"
              "\t</c>\n"
              "</a>\n"
              "<z />\n");
    // Printing from an element starts at depth zero, so the tab it has inside the document is
    // gone.
    EXPECT_EQ(doc.getChild("a").getChild("c").toString(), "<c>\n\t<d>1</d>\n</c>\n");
    // The value is the unescaped text; only the written form has the entity.
    EXPECT_EQ(doc.getChild("a").getChild("b").getValue(), "text & more");
}

// Floats and doubles lose digits here, unlike with ofToString: 1234567.0f is written as
// 1.23457e+06, and a third as 0.333333. Integers are written in full. A value that must come back
// exactly therefore needs to fit six digits.
TEST(XmlValues, NumbersAreWrittenWithSixSignificantDigits) {
    struct Case {
        const char* name;
        // A callable lets each row pass its own type, so that the matching overload of set is the
        // one tested.
        std::function<void(ofXml&)> write;
        std::string expected;
    };
    const Case cases[] = {
        {"float tenth", [](ofXml& x) { x.set(0.1f); }, "0.1"},
        {"float third", [](ofXml& x) { x.set(1.0f / 3.0f); }, "0.333333"},
        {"float whole", [](ofXml& x) { x.set(100.0f); }, "100"},
        {"float half", [](ofXml& x) { x.set(0.5f); }, "0.5"},
        {"float large", [](ofXml& x) { x.set(1234567.0f); }, "1.23457e+06"},
        {"float tiny", [](ofXml& x) { x.set(1e-7f); }, "1e-07"},
        {"float 1e-5", [](ofXml& x) { x.set(0.00001f); }, "1e-05"},
        {"float rounding", [](ofXml& x) { x.set(833.3333f); }, "833.333"},
        {"float negative", [](ofXml& x) { x.set(-0.012f); }, "-0.012"},
        {"double", [](ofXml& x) { x.set(0.1234567); }, "0.123457"},
        {"float infinity", [](ofXml& x) { x.set(std::numeric_limits<float>::infinity()); }, "inf"},
        {"int", [](ofXml& x) { x.set(-42); }, "-42"},
        {"int64", [](ofXml& x) { x.set(int64_t(1) << 40); }, "1099511627776"},
        {"size_t", [](ofXml& x) { x.set(size_t(7)); }, "7"},
        {"bool true", [](ofXml& x) { x.set(true); }, "1"},
        {"bool false", [](ofXml& x) { x.set(false); }, "0"},
        {"string", [](ofXml& x) { x.set(std::string("a<b")); }, "a<b"},
        {"C string", [](ofXml& x) { x.set("text"); }, "text"},
    };
    for (const auto& c : cases) {
        ofXml doc;
        ofXml element = doc.appendChild("v");
        c.write(element);
        EXPECT_EQ(element.getValue(), c.expected) << c.name;
    }
}

// A number is read from the start of the text and ends at the first character that does not belong
// to it, so "1e-05" is 1 as an int but 0.00001 as a float. The bool column fits a look at the
// first character alone: "12px", "T" and "1e-05" are true, while " 7" is false. That is looser
// than ofToBool, which refuses "y".
TEST(XmlValues, ReadingText) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    const Case cases[] = {
        {"12", 12, 12.0f, true},       {"12px", 12, 12.0f, true},   {" 7", 7, 7.0f, false},
        {"-3.75", -3, -3.75f, false},  {"abc", 0, 0.0f, false},     {"", 0, 0.0f, false},
        {"true", 0, 0.0f, true},       {"Yes", 0, 0.0f, true},      {"T", 0, 0.0f, true},
        {"0", 0, 0.0f, false},         {"false", 0, 0.0f, false},   {"no", 0, 0.0f, false},
        {"1e-05", 1, 1e-5f, true},     {"2,5", 2, 2.0f, false},
    };
    for (const auto& c : cases) {
        ofXml doc;
        ofXml element = doc.appendChild("v");
        element.set(std::string(c.text));
        EXPECT_EQ(element.getIntValue(), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(element.getInt64Value(), c.asInt) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(element.getFloatValue(), c.asFloat) << '"' << c.text << '"';
        // The expected value was rounded to a float before being widened, so it differs slightly
        // from the double read from the text, as for 1e-05.
        EXPECT_NEAR(element.getDoubleValue(), double(c.asFloat), 1e-6) << '"' << c.text << '"';
        EXPECT_EQ(element.getBoolValue(), c.asBool) << '"' << c.text << '"';
    }
    // Non-finite numbers come back as written; the caller decides what to do.
    ofXml doc;
    ASSERT_TRUE(doc.parse("<gain>inf</gain><rate>nan</rate>"));
    EXPECT_TRUE(std::isinf(doc.getChild("gain").getFloatValue()));
    EXPECT_TRUE(std::isnan(doc.getChild("rate").getFloatValue()));
}

// Writing and reading are both checked under the comma locale, for element texts and for an
// attribute: no decimal comma and no grouping of 12345678.
TEST(XmlValues, NumbersIgnoreTheGlobalLocale) {
    morvane::test::CommaDecimalLocale comma;
    ofXml doc;
    ofXml v = doc.appendChild("v");
    v.set(0.5f);
    EXPECT_EQ(v.getValue(), "0.5");
    v.set(12345678);
    EXPECT_EQ(v.getValue(), "12345678");
    v.setAttribute("w", 2.25);
    EXPECT_EQ(doc.toString(), "<v w=\"2.25\">12345678</v>\n");
    v.set("2.5");
    EXPECT_EQ(v.getFloatValue(), 2.5f);
}

TEST_F(Xml, FailedReadsLeaveTheHandleAsItWas) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<keep>1</keep>"));
    // The text is the reference for the later comparison, so it has to be taken before the first
    // failing read.
    const std::string before = doc.toString();

    std::ofstream(root / "empty.xml").close();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(root / "broken.xml") << "<box><nombre>x</box>";

    morvane::test::LogCapture log;
    EXPECT_FALSE(doc.parse("<a><b></a>"));
    EXPECT_FALSE(doc.parse(""));
    EXPECT_FALSE(doc.parse("just text"));
    EXPECT_FALSE(doc.load("missing.xml"));
    EXPECT_FALSE(doc.load("empty.xml"));
    EXPECT_FALSE(doc.load("broken.xml"));
    EXPECT_EQ(doc.toString(), before);
    EXPECT_EQ(doc.getChild("keep").getIntValue(), 1);
    // Six failing calls make six lines, so a failure is logged once, neither silently dropped nor
    // repeated at several levels.
    EXPECT_EQ(log.lines.size(), 6u);
    for (const auto& line : log.lines) EXPECT_EQ(line.module, "ofXml");

    // A fresh handle that fails stays an empty document.
    ofXml fresh;
    EXPECT_FALSE(fresh.load("broken.xml"));
    EXPECT_EQ(fresh.toString(), "");
    // The failed load must leave a usable document behind, not an empty handle, which would refuse
    // the child.
    EXPECT_TRUE(fresh.appendChild("ok"));
}

// The pass before parsing counts what the parse will make: every element, a
// text only when it does not stand first in its element, CDATA sections and
// attributes; comments, declarations and blank runs make nothing. It never
// counts less than the parse makes, also for texts the parse refuses. Fed in
// pieces cut anywhere (as a writer hands its text over), it counts the same.
TEST(XmlLimits, MeasuringCountsWhatTheParseMakes) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t nodes;  // the document itself included
        uint64_t attributes;
        bool converted;
        // Tags are balanced by number and not by name: "<a><b></a></b>" opens two and closes two,
        // so it counts as complete although the parse refuses it. "<a><b>12" leaves two open.
        bool endsInsideElement;
    };
    // In "<a><b/>x<c/>y</a>" the six nodes are the document, a, b, x, c and y, as both texts
    // follow a child. In the row split by a comment, x stands first and lives in its element, so
    // only the document, a and y count. The UTF-16 row passes its length because the literal
    // contains zero bytes that would otherwise end it.
    const Case cases[] = {
        {"empty", "", 1, 0, false, false},
        {"a value is kept in its element", "<a>1</a>", 2, 0, false, false},
        {"pretty-printed values", "<?xml version=\"1.0\"?>\n<a>\n\t<b>1</b>\n\t<c/>\n</a>\n", 4, 0, false, false},
        {"text after a child", "<a><b/>x<c/>y</a>", 6, 0, false, false},
        {"text split by a comment", "<a>x<!-- <b/> -->y</a>", 3, 0, false, false},
        {"CDATA", "<a><![CDATA[<b/>]]>x</a>", 4, 0, false, false},
        {"attributes, quoted > and =", "<a k=\"1\" j='x>y=z'/>", 2, 2, false, false},
        {"tiny elements", "<a/><a/><a/>", 4, 0, false, false},
        {"declared UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", 2, 0, true, false},
        {"declared latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 2, 0, true, false},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", 2, 0, false, false},
        // Counted byte by byte, which for UTF-16 can only count more.
        {"byte-order mark of UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), 3, 0, true, true},
        {"cut inside a value", "<a><b>12", 3, 0, false, true},
        {"cut inside a tag", "<a><b/><st", 4, 0, false, true},
        {"mismatched but closed", "<a><b></a></b>", 3, 0, false, false},
        {"a comment holding tags and dashes", "<a><!-- <b> -- -> --></a>", 2, 0, false, false},
        {"a document type", "<!DOCTYPE a><a/>", 2, 0, false, false},
        {"a processing instruction", "<?pi x?><a>v</a>", 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ofXmlShape shape = ofMeasureXml(c.text);
        EXPECT_EQ(shape.bytes, c.text.size());
        EXPECT_EQ(shape.nodes, c.nodes);
        EXPECT_EQ(shape.attributes, c.attributes);
        EXPECT_EQ(shape.converted, c.converted);
        EXPECT_EQ(shape.endsInsideElement, c.endsInsideElement);
        // The estimate must grow with the node count and not only with the text: at least 64 bytes
        // a node on top of the text itself.
        EXPECT_GE(shape.parseBytes(), shape.bytes + 64 * shape.nodes);
        // The loop includes both ends, so an empty first or second piece is fed too. Cuts in
        // between fall inside comment marks, quoted values and CDATA ends, which forces the
        // measurer to carry its state from one piece to the next.
        for (size_t cut = 0; cut <= c.text.size(); ++cut) {
            ofXmlMeasurer measurer;
            measurer.feed(std::string_view(c.text).substr(0, cut));
            measurer.feed(std::string_view(c.text).substr(cut));
            const ofXmlShape pieces = measurer.shape();
            EXPECT_EQ(pieces.bytes, shape.bytes) << "cut at " << cut;
            EXPECT_EQ(pieces.nodes, shape.nodes) << "cut at " << cut;
            EXPECT_EQ(pieces.attributes, shape.attributes) << "cut at " << cut;
            EXPECT_EQ(pieces.converted, shape.converted) << "cut at " << cut;
            EXPECT_EQ(pieces.endsInsideElement, shape.endsInsideElement) << "cut at " << cut;
        }
    }
}

// A text over its kind's limits is refused before it is parsed, whether by its
// bytes or by what it would become once parsed (a few bytes per element, some
// sixty once read); one within them is read. Each refusal says why.
TEST_F(Xml, ReadsAreHeldToTheirKindsLimits) {
    std::string tiny;
    // Each element takes four bytes, which makes 40000 bytes and, with the document itself, 10001
    // nodes: the numbers expected in the messages below.
    for (int i = 0; i < 10000; ++i) tiny += "<a/>";
    const ofXmlShape shape = ofMeasureXml(tiny);
    ofXmlLimits limits;
    // Both limits are set to exactly what the text needs, which shows that reaching a limit is
    // still allowed.
    limits.maxBytes = tiny.size();
    limits.maxParseBytes = shape.parseBytes();
    std::ofstream(root / "tiny.xml") << tiny;

    morvane::test::LogCapture log;
    ofXml doc;
    ofXmlReadError error;
    EXPECT_TRUE(doc.load("tiny.xml", limits, &error));
    EXPECT_EQ(error.kind, ofXmlReadError::Kind::None);
    // An empty result means that the text is within the limits.
    EXPECT_TRUE(ofXmlLimitFailure(tiny, limits).empty());

    // One byte less is enough to refuse the same text.
    limits.maxParseBytes = shape.parseBytes() - 1;
    // The file and the string must be refused alike, with the same words as a direct limit check
    // gives.
    for (const bool fromFile : {true, false}) {
        ofXml other;
        EXPECT_FALSE(fromFile ? other.load("tiny.xml", limits, &error) : other.parse(tiny, limits, &error));
        EXPECT_EQ(error.kind, ofXmlReadError::Kind::TooLarge);
        EXPECT_NE(error.text.find("10001 elements and texts"), std::string::npos) << error.text;
        EXPECT_EQ(error.text, ofXmlLimitFailure(tiny, limits));
    }
    // Both limits are now broken, since the parse limit is still one short. The message is about
    // the bytes, so that limit is reported first.
    limits.maxBytes = tiny.size() - 1;
    EXPECT_FALSE(doc.load("tiny.xml", limits, &error));
    EXPECT_EQ(error.kind, ofXmlReadError::Kind::TooLarge);
    EXPECT_NE(error.text.find("holds 40000 bytes"), std::string::npos) << error.text;
    EXPECT_EQ(error.text, ofXmlLimitFailure(tiny, limits));
}

// Each way a read fails has its kind, so that a caller can tell a person what
// happened: a file cut short is told apart from one that is malformed within.
TEST_F(Xml, FailedReadsSayWhy) {
    // The text stops inside a tag with box, paint and frame still open, which is what marks a file
    // as cut short.
    std::ofstream(root / "cut.xml") << "<activerender>0</activerender>\n<box><nombre>a</nombre><paint><frame><lay";
    // The tags cross but are closed in number, so this is malformed without being cut short.
    std::ofstream(root / "crossed.xml") << "<a><b></a></b>";
    // A folder exists under that name but cannot be read as a file, which separates Unreadable
    // from Missing.
    fs::create_directory(root / "folder.xml");
    struct Case {
        const char* path;
        ofXmlReadError::Kind kind;
        bool cutShort;
    };
    const Case cases[] = {
        {"missing.xml", ofXmlReadError::Kind::Missing, false},
        {"folder.xml", ofXmlReadError::Kind::Unreadable, false},
        {"cut.xml", ofXmlReadError::Kind::Malformed, true},
        {"crossed.xml", ofXmlReadError::Kind::Malformed, false},
    };
    morvane::test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ofXml doc;
        // A fresh error for each row keeps one result from passing for the next.
        ofXmlReadError error;
        EXPECT_FALSE(doc.load(c.path, {}, &error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.cutShort, c.cutShort);
        EXPECT_FALSE(error.text.empty());
    }
}

// What save writes is the document's text, which reads back the same.
TEST_F(Xml, SavedTextIsTheDocumentText) {
    ofXml doc;
    doc.appendChild("activerender").set(0);
    ofXml box = doc.appendChild("box");
    // The value has characters that must be escaped in the file and come back plain, so both
    // directions of the conversion are used.
    box.appendChild("nombre").set("a & <b>");
    ASSERT_TRUE(doc.save("saved.xml"));
    // The document text equals the file byte for byte, so it includes the XML declaration that
    // save writes and toString leaves out.
    EXPECT_EQ(readText(root / "saved.xml"), doc.documentText());
    ofXml back;
    ASSERT_TRUE(back.load("saved.xml"));
    EXPECT_EQ(back.documentText(), doc.documentText());
    EXPECT_EQ(back.getChild("box").getChild("nombre").getValue(), "a & <b>");
}

// Asking for something absent gives an empty handle, and asking that one gives another, so a chain
// of getChild calls needs no check between its steps. Reads answer with an empty string, 0 or
// false; writes return false.
TEST(XmlTree, EmptyHandlesAnswerNothingAndChangeNothing) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<box><x>1</x></box>"));
    const ofXml missing = doc.getChild("nope");
    EXPECT_FALSE(missing);
    ofXml deeper = missing.getChild("a").getChild("b");
    EXPECT_FALSE(deeper);
    EXPECT_EQ(deeper.getValue(), "");
    EXPECT_EQ(deeper.getIntValue(), 0);
    EXPECT_FALSE(deeper.getBoolValue());
    EXPECT_EQ(deeper.getName(), "");
    EXPECT_FALSE(deeper.set(5));
    EXPECT_FALSE(deeper.appendChild("c"));
    EXPECT_FALSE(deeper.getAttribute("a"));
    EXPECT_FALSE(deeper.setAttribute("a", 1));
    EXPECT_EQ(deeper.toString(), "");
    EXPECT_TRUE(deeper.find("//x").empty());
    int count = 0;
    for (auto& child : deeper.getChildren()) {
        (void)child;
        ++count;
    }
    EXPECT_EQ(count, 0);
    // The refused writes above must not have created the missing elements on the way.
    EXPECT_EQ(doc.toString(), "<box>\n\t<x>1</x>\n</box>\n");

    // Names that cannot make an element make nothing.
    EXPECT_FALSE(doc.appendChild(""));
    EXPECT_FALSE(doc.getChild("box").setName(""));
    EXPECT_FALSE(doc.setName("root")) << "the document itself has no name";
    EXPECT_FALSE(doc.set("text")) << "the document itself has no text";
}

// Texts and comments stay in the tree but navigation passes over them. The list has three texts or
// comments among its four elements, and only the elements are visited.
TEST(XmlTree, NavigationSeesElementsOnly) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<list>lead<!-- note --><a>1</a>mid<b>2</b><a>3</a><c/></list>"));
    ofXml list = doc.getChild("list");
    // Only the text before the first child is the value; "mid" is not joined to it.
    EXPECT_EQ(list.getValue(), "lead");

    std::vector<std::string> all;
    for (auto& child : list.getChildren()) all.push_back(child.getName());
    EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "a", "c"}));

    std::vector<int> as;
    for (const auto& a : list.getChildren("a")) as.push_back(a.getIntValue());
    EXPECT_EQ(as, (std::vector<int>{1, 3}));

    EXPECT_EQ(list.getFirstChild().getName(), "a");
    EXPECT_EQ(list.getLastChild().getName(), "c");
    const ofXml b = list.getChild("b");
    // The neighbours of b are told apart by their values, 3 after it and 1 before, as both are
    // named a. The text "mid" lies between b and the first a and is skipped.
    EXPECT_EQ(b.getNextSibling().getIntValue(), 3);
    EXPECT_EQ(b.getNextSibling("c").getName(), "c");
    // The search starts after the element itself, so b does not find itself.
    EXPECT_FALSE(b.getNextSibling("b"));
    EXPECT_EQ(b.getPreviousSibling().getIntValue(), 1);
    EXPECT_EQ(b.getParent().getName(), "list");
    EXPECT_FALSE(doc.getParent());
    // A top-level element has the document as its parent, not an empty handle, so its siblings can
    // be reached from there.
    EXPECT_EQ(list.getParent().getChild("list").getName(), "list");
}

TEST(XmlTree, EditingTheTree) {
    ofXml doc;
    ofXml box = doc.appendChild("box");
    box.appendChild("b");
    box.prependChild("a");
    box.appendChild("c");
    box.appendChild("b");
    // The children are a, b, c, b at this point. Removing the first b leaves a, c, b, and removing
    // c leaves a and b, the order expected below.
    EXPECT_TRUE(box.removeChild("b"));  // the first of two
    EXPECT_TRUE(box.removeChild(box.getChild("c")));
    EXPECT_FALSE(box.removeChild("zz"));
    // The handle refers to box itself, and an element can remove only its own children.
    EXPECT_FALSE(box.removeChild(doc.getChild("box"))) << "not a child of box";
    // The argument is the indent used for each level; an empty one drops the tabs but keeps the
    // line breaks.
    EXPECT_EQ(box.toString(""), "<box>\n<a />\n<b />\n</box>\n");

    EXPECT_TRUE(box.getChild("a").setName("renamed"));
    EXPECT_TRUE(box.getChild("renamed"));

    // Copies of a handle work on the same document.
    ofXml alias = doc;
    alias.appendChild("second");
    EXPECT_TRUE(doc.getChild("second"));

    // An element copied from another document is independent of it.
    ofXml other;
    ASSERT_TRUE(other.parse("<param><value>0.5</value></param>"));
    // Appending an existing element makes a deep copy, so the later change of the source to 9 does
    // not reach this one.
    ofXml copied = box.appendChild(other.getChild("param"));
    ASSERT_TRUE(copied);
    other.getChild("param").getChild("value").set(9);
    EXPECT_EQ(copied.getChild("value").getFloatValue(), 0.5f);
    EXPECT_FALSE(box.appendChild(other)) << "a whole document is not an element";

    // Clearing gives this handle a new document and does not empty the shared one, so the alias
    // still finds the box.
    doc.clear();
    EXPECT_EQ(doc.toString(), "");
    EXPECT_TRUE(alias.getChild("box")) << "other handles keep the old document";
}

TEST(XmlTree, Attributes) {
    ofXml doc;
    ofXml e = doc.appendChild("e");
    EXPECT_TRUE(e.setAttribute("name", "glow"));
    e.setAttribute("count", 3);
    e.setAttribute("gain", 0.1f);
    e.setAttribute("on", true);
    // Setting an existing name again changes its value in place: count stays second in the written
    // element and does not move to the end.
    e.setAttribute("count", 4);  // replaces
    EXPECT_EQ(e.toString(), "<e name=\"glow\" count=\"4\" gain=\"0.1\" on=\"1\" />\n");

    EXPECT_EQ(e.getAttribute("name").getValue(), "glow");
    EXPECT_EQ(e.getAttribute("name").getName(), "name");
    EXPECT_EQ(e.getAttribute("count").getIntValue(), 4);
    EXPECT_EQ(e.getAttribute("count").getInt64Value(), 4);
    EXPECT_FLOAT_EQ(e.getAttribute("gain").getFloatValue(), 0.1f);
    // The attribute holds the text "0.1", so reading it as a double gives the double nearest to
    // 0.1 and not the widened float it was set from.
    EXPECT_DOUBLE_EQ(e.getAttribute("gain").getDoubleValue(), 0.1);
    EXPECT_TRUE(e.getAttribute("on").getBoolValue());

    ofXmlAttribute gain = e.getAttribute("gain");
    // An attribute handle writes through to its element, as the next lookup shows.
    EXPECT_TRUE(gain.set(2.5));
    EXPECT_EQ(e.getAttribute("gain").getValue(), "2.5");

    EXPECT_TRUE(e.removeAttribute("name"));
    EXPECT_FALSE(e.removeAttribute("name"));
    const ofXmlAttribute missing = e.getAttribute("name");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.getValue(), "");
    EXPECT_EQ(missing.getIntValue(), 0);
    // The handle above is const and set needs one that is not, hence the copy. It is just as
    // empty, so nothing is written.
    ofXmlAttribute missingCopy = missing;
    EXPECT_FALSE(missingCopy.set("x"));
}

TEST(XmlTree, Find) {
    ofXml doc;
    ASSERT_TRUE(doc.parse("<activerender>0</activerender>"
                          "<box><parameters><param n=\"a\"/><param n=\"b\"/></parameters></box>"
                          "<box><parameters><param n=\"c\"/></parameters></box>"));
    // The search goes through both boxes and returns its matches in document order.
    const ofXmlSearch params = doc.find("//param");
    std::vector<std::string> names;
    for (const auto& p : params) names.push_back(p.getAttribute("n").getValue());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    // XPath positions count from 1, so this names the second box.
    EXPECT_EQ(doc.findFirst("box[2]/parameters/param").getAttribute("n").getValue(), "c");
    // A path without leading slashes starts at the element asked, so only the two params of the
    // first box count.
    EXPECT_EQ(doc.getChild("box").find("parameters/param").size(), 2u);
    EXPECT_TRUE(doc.find("//param/@n").empty()) << "attributes are not elements";
    EXPECT_FALSE(doc.findFirst("//nothing"));
    EXPECT_FALSE(ofXmlSearch().getFirst());

    morvane::test::LogCapture log;
    // The bracket is left open, so the query is not valid XPath. The caller gets an empty result
    // and the log an error; nothing is thrown.
    EXPECT_TRUE(doc.find("//param[").empty());
    EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofXml"));
}

}  // namespace

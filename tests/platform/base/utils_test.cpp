/*
 * Checks the platform text helpers, from number conversion through splitting, UTF-8 decoding and
 * log excerpts to environment variables. The tests with many inputs walk a local table and hand
 * the row's name or text to the failure message, so that a failing row can be told from the
 * others. Together the rows fix how the helpers treat bad input: they answer with a limit, zero,
 * an empty string or U+FFFD, and report no error. The locale test and the environment test change
 * process-wide state, so their order of steps matters.
 */
#include "platform/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "base_test_helpers.h"
#include "platform/log.h"

namespace {

// True when `text` has a digit wherever `pattern` has a 'd' and the same
// character elsewhere.
bool matchesDigits(const std::string& text, const std::string& pattern) {
    // Comparing lengths first keeps the shared index valid in both strings and rejects a missing
    // digit: "12" does not match "ddd".
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The digit range is compared directly, so the locale has no say. A 'd' in the pattern
        // cannot stand for the letter itself.
        const bool ok = pattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

// The actual text is computed while the table is being built, so the conversions have run before
// the first comparison is made.
struct TextCase {
    const char* name;
    std::string actual;
    std::string expected;
};

// The argument types choose the meaning: a lone number after the value is a precision, while a
// number followed by a character is a width with its fill. So (7, 2) gives "7", as an int ignores
// precision, but (7, 3, '0') pads on the left to "007". Width is a minimum and does not cut: 12345
// at width 3 stays whole.
TEST(Utils, NumbersToText) {
    const TextCase cases[] = {
        {"int", ofToString(42), "42"},
        {"negative int", ofToString(-7), "-7"},
        {"int64 max", ofToString(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {"size_t", ofToString(size_t(12)), "12"},
        {"uint8_t is a number", ofToString(uint8_t(200)), "200"},
        {"char is a character", ofToString('x'), "x"},
        {"bool true", ofToString(true), "1"},
        {"bool false", ofToString(false), "0"},
        {"float 0.1 shortest", ofToString(0.1f), "0.1"},
        {"float small", ofToString(1e-7f), "1e-07"},
        {"float whole", ofToString(100.0f), "100"},
        {"double third", ofToString(1.0 / 3.0), "0.3333333333333333"},
        {"double infinity", ofToString(-std::numeric_limits<double>::infinity()), "-inf"},
        {"float nan", ofToString(std::numeric_limits<float>::quiet_NaN()), "nan"},
        {"null C string", ofToString(static_cast<const char*>(nullptr)), ""},
        {"string", ofToString(std::string("abc")), "abc"},
        {"fixed precision", ofToString(1.5f, 2), "1.50"},
        {"fixed rounds", ofToString(2.0 / 3.0, 3), "0.667"},
        {"fixed zero digits", ofToString(7.75, 0), "8"},
        {"precision ignored for int", ofToString(7, 2), "7"},
        {"width and fill", ofToString(7, 3, '0'), "007"},
        {"width shorter than text", ofToString(12345, 3, '0'), "12345"},
        {"string padded", ofToString(std::string("ab"), 4, '.'), "..ab"},
        {"precision width fill", ofToString(1.5, 2, 6, ' '), "  1.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Short text must still be exact, hence the comparison without tolerance. Float text is read back
// as a float, since its digits are only enough for that type: "0.1" read as a double is not the
// value of 0.1f.
TEST(Utils, FloatTextReadsBackExactly) {
    const float floats[] = {0.1f, 1.0f / 3.0f, 123456.789f, 1e-30f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(), -2.5e-3f};
    for (float f : floats) EXPECT_EQ(ofToFloat(ofToString(f)), f) << ofToString(f);
    // The last two values are the smallest subnormal and the most negative finite double, so a
    // reader that slipped to zero or infinity at the edges of the range would fail here.
    const double doubles[] = {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, -1.7976931348623157e308};
    for (double d : doubles) EXPECT_EQ(ofToDouble(ofToString(d)), d) << ofToString(d);
}

// Reading skips leading blanks, takes at most one sign and then digits, and stops at the first
// other character: "12px" gives 12, "3.7" gives 3, and "0x1F" gives 0 because the x ends it. Text
// with no digits gives 0, and a number outside int's range becomes the nearest limit.
TEST(Utils, TextToIntegers) {
    struct Case {
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -17  ", -17},
        {"\t+5", 5},
        {"12px", 12},
        {"3.7", 3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-3", 0},
        {"0x1F", 0},
        {"99999999999", std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(ofToInt(c.text), c.expected) << '"' << c.text << '"';

    // The largest value must come through unclamped, and 99999999999, too big for ofToInt, is
    // within range here. Twenty nines with a minus sign are past the 64-bit minimum and stop
    // there.
    EXPECT_EQ(ofToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ofToInt64("99999999999"), 99999999999);
    EXPECT_EQ(ofToInt64("-99999999999999999999"), std::numeric_limits<int64_t>::min());
    // A null pointer reads like text without a number.
    EXPECT_EQ(ofToInt(static_cast<const char*>(nullptr)), 0);
}

TEST(Utils, TextToFloats) {
    struct Case {
        const char* text;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Digits may be missing on one side of the point but an exponent alone is no number, so "e5"
    // gives 0. Overflow becomes a signed infinity and underflow zero. In
    // "1111e9223372036854775807" the leading digit stands three places above the units, so its
    // true exponent would be the 64-bit maximum plus 3.
    const Case cases[] = {
        {"1.5", 1.5},
        {" -2.25e2 ", -225.0},
        {"+0.25", 0.25},
        {".5", 0.5},
        {"7.", 7.0},
        {"1,5", 1.0},  // a comma ends the number: it is never a decimal separator
        {"2.5kg", 2.5},
        {"abc", 0.0},
        {"", 0.0},
        {"e5", 0.0},
        {"inf", inf},
        {"-Infinity", -inf},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-999", 0.0},
        {"0.0000000000000000000000000000000000000000000000001e-400", 0.0},
        // Exponents at and past the limits of a 64-bit integer: adding the
        // digit position to them must saturate, not wrap.
        {"1111e9223372036854775807", inf},
        {"11e9223372036854775807", inf},
        {"-5e9223372036854775807", -inf},
        {"1e-9223372036854775808", 0.0},
        {"0.001e-9223372036854775808", 0.0},
        {"1e99999999999999999999999", inf},
        {"1e-99999999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofToDouble(c.text), c.expected) << '"' << c.text << '"';
        // Narrowing the expected double is exact for these rows, since values such as 1.5, -225
        // and 0.25 fit a float without rounding.
        EXPECT_EQ(ofToFloat(c.text), float(c.expected)) << '"' << c.text << '"';
    }
    // Past float's range but within double's.
    EXPECT_EQ(ofToFloat("1e39"), std::numeric_limits<float>::infinity());
    // Negative and positive zero compare equal, so this line cannot see the sign; the signbit
    // check after it does.
    EXPECT_EQ(ofToFloat("-1e-50"), 0.0f);
    EXPECT_TRUE(std::signbit(ofToFloat("-1e-50")));
    EXPECT_EQ(ofToDouble("1e39"), 1e39);
    // NaN is unequal even to itself, which rules out an equality check.
    EXPECT_TRUE(std::isnan(ofToFloat("nan")));
    EXPECT_EQ(ofToDouble("0.1"), 0.1);
}

TEST(Utils, DoublesClampToIntegers) {
    struct Case {
        const char* name;
        double value;
        int32_t as32;
        int64_t as64;
        uint8_t asByte;
    };
    constexpr int32_t i32max = std::numeric_limits<int32_t>::max();
    constexpr int32_t i32min = std::numeric_limits<int32_t>::min();
    constexpr int64_t i64max = std::numeric_limits<int64_t>::max();
    constexpr int64_t i64min = std::numeric_limits<int64_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Two rows sit where rounding hides the limit. 2147483647 as a float becomes 2147483648, one
    // past int32, so the 32-bit column clamps while the 64-bit one holds it. The int64 maximum as
    // a double rounds up to two to the 63, so a "greater than the maximum" test made in doubles
    // would let that value through.
    const Case cases[] = {
        {"in range truncates", -7.9, -7, -7, 0},
        {"fraction above a byte", 255.9, 255, 255, 255},
        {"int32 max exactly", 2147483647.0, i32max, 2147483647, 255},
        {"float-rounded int32 max", double(float(2147483647)), i32max, 2147483648LL, 255},
        {"int32 min exactly", -2147483648.0, i32min, -2147483648LL, 0},
        {"network float 1e30", 1e30, i32max, i64max, 255},
        {"minus 1e30", -1e30, i32min, i64min, 0},
        {"two to the 63", 9223372036854775808.0, i32max, i64max, 255},
        {"infinity", inf, i32max, i64max, 255},
        {"minus infinity", -inf, i32min, i64min, 0},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofClampToInteger<int32_t>(c.value), c.as32) << c.name;
        EXPECT_EQ(ofClampToInteger<int64_t>(c.value), c.as64) << c.name;
        EXPECT_EQ(ofClampToInteger<uint8_t>(c.value), c.asByte) << c.name;
    }
}

// The whole trimmed word has to match "true", "yes" or "1", whatever its case. Prefixes and longer
// words such as "y" or "truely" are false, and so are other numbers.
TEST(Utils, TextToBool) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"true", true}, {"TRUE", true}, {" True\n", true}, {"1", true},    {"yes", true},
        {"YES", true},  {"false", false}, {"0", false},    {"", false},    {"no", false},
        {"2", false},   {"truely", false}, {"y", false},   {"on", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ofToBool(c.text), c.expected) << '"' << c.text << '"';
}

// Both directions are checked: writing must use a point and no digit grouping, and reading must
// stop at a comma, so "1,5" still gives 1.
TEST(Utils, ConversionsIgnoreTheGlobalLocale) {
    morvane::test::CommaDecimalLocale comma;
    // The test only means something if the locale is really in force.
    std::ostringstream probe;
    // A stream takes the global locale when it is constructed, so the probe has to be declared
    // after the locale object.
    probe << 1.5;
    ASSERT_EQ(probe.str(), "1,5");

    EXPECT_EQ(ofToString(1.5), "1.5");
    EXPECT_EQ(ofToString(1234567), "1234567");
    EXPECT_EQ(ofToString(0.25f, 3), "0.250");
    EXPECT_EQ(ofToString(1.5f, 1, 5, ' '), "  1.5");
    EXPECT_EQ(ofToFloat("1.5"), 1.5f);
    EXPECT_EQ(ofToDouble("1,5"), 1.0);
    EXPECT_EQ(ofToInt("1.234"), 1);
}

// A number is padded to the full width of its type, two digits a byte: an int 255 has eight
// digits, a uint8_t 10 has two. Negative values show their two's complement bits, so int16_t -1 is
// FFFF. A string is written byte by byte, the newline as 0A.
TEST(Utils, Hex) {
    EXPECT_EQ(ofToHex(255), "000000FF");
    EXPECT_EQ(ofToHex(uint8_t(10)), "0A");
    EXPECT_EQ(ofToHex(int16_t(-1)), "FFFF");
    EXPECT_EQ(ofToHex(std::string("AB\n")), "41420A");

    struct Case {
        const char* text;
        int expected;
    };
    // Leading blanks and a "#" or "0x" prefix are skipped, and reading ends at the first character
    // that is no hex digit. Eight F digits fill the 32 bits and therefore read as -1; a ninth
    // digit still gives -1.
    const Case cases[] = {
        {"ff", 255},       {"0x1F", 31}, {" #00ff00", 0x00ff00}, {"FFFFFFFF", -1},
        {"1ffffffff", -1}, {"12zz", 0x12}, {"zz", 0},           {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ofHexToInt(c.text), c.expected) << '"' << c.text << '"';
}

// When empty pieces are kept, n delimiters give n + 1 pieces, so a trailing delimiter leaves an
// empty last piece and an empty source gives one empty piece. Trimming comes before dropping: in "
// a , , b" the middle piece is a blank, becomes empty, and only then is left out. An empty
// delimiter returns the source whole.
TEST(Utils, SplitString) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string source;
        std::string delimiter;
        bool ignoreEmpty;
        bool trim;
        V expected;
    };
    const Case cases[] = {
        {"plain", "a,b,c", ",", false, false, {"a", "b", "c"}},
        {"keeps empty pieces", "a,,b,", ",", false, false, {"a", "", "b", ""}},
        {"drops empty pieces", "a,,b,", ",", true, false, {"a", "b"}},
        {"trims pieces", " a , b ", ",", false, true, {"a", "b"}},
        {"trimmed to empty then dropped", " a , , b", ",", true, true, {"a", "b"}},
        {"long delimiter", "a::b:c::", "::", false, false, {"a", "b:c", ""}},
        {"no delimiter in source", "abc", ",", false, false, {"abc"}},
        {"empty source", "", ",", false, false, {""}},
        {"empty source ignoring empty", "", ",", true, false, {}},
        {"empty delimiter", "a,b", "", false, false, {"a,b"}},
        {"lines", "x\ny\n", "\n", false, false, {"x", "y", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofSplitString(c.source, c.delimiter, c.ignoreEmpty, c.trim), c.expected) << c.name;
    }
    EXPECT_EQ(ofJoinString({"a", "", "b"}, ", "), "a, , b");
    EXPECT_EQ(ofJoinString({}, ","), "");
    // Joining undoes splitting only while empty pieces are kept. This source splits into five
    // pieces, two of them empty, and the four commas put between them restore it.
    const std::string source = "p,q,,r,";
    EXPECT_EQ(ofJoinString(ofSplitString(source, ","), ","), source);
}

TEST(Utils, CaseTrimAndSearch) {
    EXPECT_EQ(ofToLower("MiXeD 123 \xC3\x80"), "mixed 123 \xC3\x80");  // UTF-8 bytes untouched
    EXPECT_EQ(ofToUpper("frag.Glsl"), "FRAG.GLSL");
    EXPECT_EQ(ofTrim(" \t\r\n a b \f\v"), "a b");
    EXPECT_EQ(ofTrimFront("  a  "), "a  ");
    EXPECT_EQ(ofTrimBack("  a  "), "  a");
    EXPECT_EQ(ofTrim("   "), "");

    struct ReplaceCase {
        const char* name;
        std::string input;
        std::string search;
        std::string replace;
        std::string expected;
    };
    // A replacement is not searched again: "aaa" with "a" turned into "aa" gives six letters,
    // where rescanning would not end. An empty search string changes nothing.
    const ReplaceCase replaces[] = {
        {"all occurrences", "a-b-c", "-", "+", "a+b+c"},
        {"replacement contains search", "aaa", "a", "aa", "aaaaaa"},
        {"to nothing", "abcabc", "bc", "", "aa"},
        {"empty search", "abc", "", "x", "abc"},
        {"not found", "abc", "z", "x", "abc"},
    };
    for (const auto& c : replaces) {
        // The helper edits its argument in place, so the constant row is copied first.
        std::string text = c.input;
        ofStringReplace(text, c.search, c.replace);
        EXPECT_EQ(text, c.expected) << c.name;
    }

    EXPECT_TRUE(ofIsStringInString("shaders/a.frag", "a.fr"));
    EXPECT_FALSE(ofIsStringInString("shaders", "S"));
    // Matches do not overlap: in "aaaa" they start at 0 and 2, which makes two, not three. An
    // empty search string counts as zero matches.
    EXPECT_EQ(ofStringTimesInString("aaaa", "aa"), 2u);
    EXPECT_EQ(ofStringTimesInString("abcabc", "c"), 2u);
    EXPECT_EQ(ofStringTimesInString("abc", ""), 0u);
}

TEST(Utils, Timestamps) {
    const std::string stamp = ofGetTimestampString();
    EXPECT_TRUE(matchesDigits(stamp, "dddd-dd-dd-dd-dd-dd-ddd")) << stamp;

    EXPECT_TRUE(matchesDigits(ofGetTimestampString("%i"), "ddd"));
    // A doubled percent sign is consumed as a pair, so the letter after it is plain text: "%%i"
    // gives "%i", not three digits.
    EXPECT_EQ(ofGetTimestampString("%%i and 100%%"), "%i and 100%");
    EXPECT_EQ(ofGetTimestampString("no fields"), "no fields");
    EXPECT_EQ(ofGetTimestampString(""), "");

    const int year = ofGetYear();
    EXPECT_GE(year, 2024);
    EXPECT_EQ(stamp.substr(0, 4), ofToString(year));
    EXPECT_GE(ofGetMonth(), 1);
    EXPECT_LE(ofGetMonth(), 12);
    EXPECT_GE(ofGetDay(), 1);
    EXPECT_LE(ofGetDay(), 31);
    EXPECT_LE(ofGetHours(), 23);
    EXPECT_LE(ofGetMinutes(), 59);
    // The bound is 60, not 59, because the C calendar time allows for a leap second.
    EXPECT_LE(ofGetSeconds(), 60);
}

// An invalid sequence yields one U+FFFD for each of its bytes, not one for the whole: the three
// bytes of an encoded surrogate give three. Decoding then resumes, so the 'x' after a cut-off
// character is still read.
TEST(Utils, Utf8Decoding) {
    using V = std::vector<uint32_t>;
    struct Case {
        const char* name;
        std::string text;
        V expected;
    };
    const uint32_t bad = 0xFFFD;
    // The literal "a\x80" "b" is written in two parts because a hex escape takes in all hex digits
    // that follow, and b is one. C0 AF would be a two-byte slash, and F4 90 80 80 would be
    // 0x110000, one past the highest code point.
    const Case cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0x61, 0xE9, 0x20AC, 0x1F600}},
        {"empty", "", {}},
        {"stray continuation byte", "a\x80" "b", {0x61, bad, 0x62}},
        {"overlong slash", "\xC0\xAF", {bad, bad}},
        {"overlong three bytes", "\xE0\x80\xAF", {bad, bad, bad}},
        {"surrogate", "\xED\xA0\x80", {bad, bad, bad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
        {"cut off at the end", "x\xE2\x82", {0x78, bad, bad}},
        {"cut off before ASCII", "\xE2\x82x", {bad, bad, 0x78}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofUTF8ToCodepoints(c.text), c.expected) << c.name;
        // The length must agree with decoding on broken text too, so both have to step over bad
        // bytes alike.
        EXPECT_EQ(ofUTF8Length(c.text), c.expected.size()) << c.name;
    }
}

TEST(Utils, Utf8EncodingRoundTripsAtEveryLengthBoundary) {
    // The values stand on both sides of each change in length, such as 0x7F with one byte and 0x80
    // with two, and on both sides of the surrogate range, 0xD7FF and 0xE000.
    const uint32_t codepoints[] = {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    std::string all;
    for (uint32_t cp : codepoints) {
        const std::string one = ofCodepointToUTF8(cp);
        EXPECT_EQ(ofUTF8ToCodepoints(one), std::vector<uint32_t>{cp}) << std::hex << cp;
        ofUTF8Append(all, cp);
    }
    // Appending to one string shows that neighbours do not merge. The first code point is a zero
    // byte, which must count as a character and not end the text.
    EXPECT_EQ(ofUTF8Length(all), std::size(codepoints));
    // Values that are not valid code points are encoded as U+FFFD, so the output remains valid
    // UTF-8.
    EXPECT_EQ(ofCodepointToUTF8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(ofCodepointToUTF8(0x110000), "\xEF\xBF\xBD");
    EXPECT_EQ(ofCodepointToUTF8(0x20AC), "\xE2\x82\xAC");
}

TEST(Utils, LogExcerptKeepsBothEndsOfLongOutsideText) {
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        const char* name;
        std::string text;
        size_t max;
        std::string expected;
    };
    // The limit covers the kept text and not the note; half goes to each end. In the first
    // multibyte row, 15 bytes with a limit of 8 give four a side. The first four end inside a euro
    // sign, so only "ab" stays; the last four begin inside another, so only "ef" stays, and 11
    // bytes are cut.
    const Case cases[] = {
        {"short text whole", "/Blur1/amount", 240, "/Blur1/amount"},
        {"exactly the limit whole", std::string(10, 'a'), 10, std::string(10, 'a')},
        {"one byte over", "abcdefghijk", 10, "abcde...[1 bytes cut]...ghijk"},
        {"start and end kept", "/" + std::string(60000, 'a') + "/amount", 20,
         "/aaaaaaaaa...[59988 bytes cut]...aaa/amount"},
        // Cuts never split a character: the start gives back, the end moves on.
        {"multibyte at both cuts", "ab" + euro + euro + "cd" + euro + "ef", 8, "ab...[11 bytes cut]...ef"},
        {"multibyte kept whole", euro + euro + "xxxxxxxx" + euro + euro, 12,
         euro + euro + "...[8 bytes cut]..." + euro + euro},
    };
    for (const Case& c : cases) {
        const std::string out = ofLogExcerpt(c.text, c.max);
        EXPECT_EQ(out, c.expected) << c.name;
        // None of the inputs holds a broken character, so a U+FFFD found here can only come from a
        // cut.
        for (uint32_t codepoint : ofUTF8ToCodepoints(out)) {
            EXPECT_NE(codepoint, 0xFFFDu) << c.name << ": a split character";
        }
    }
    // The default keeps a line of a 60 KB address short.
    EXPECT_LT(ofLogExcerpt(std::string(60000, 'x')).size(), kLogExcerptBytes + 40);
}

// Outside text can neither break the line it is repeated in nor steer the
// terminal: every control character is shown as an escape, whatever the
// length, and the bound holds for the shown text.
TEST(Utils, LogExcerptShowsControlCharactersAsEscapes) {
    const std::string euro = "\xE2\x82\xAC";
    const std::string csi = "\xC2\x9B";  // U+009B, a C1 control
    struct Case {
        const char* name;
        std::string text;
        size_t max;
        std::string expected;
    };
    // The bound counts bytes as shown, the note counts bytes of the source. Ten newlines show as
    // 20 bytes; with five a side only two escapes fit, so six source bytes are cut. With a limit
    // of 16, a side of eight holds "abcd" and the four-byte escape exactly; with 12, the two bytes
    // left over are too few and the escape is dropped whole.
    const Case cases[] = {
        {"newline forging a line", "/a\n[notice] osc: forged", 240, "/a\\n[notice] osc: forged"},
        {"return, tab", "a\rb\tc", 240, "a\\rb\\tc"},
        {"escape sequence", "\x1b[31mred", 240, "\\x1b[31mred"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), 240, "a\\x00b\\x7f"},
        {"C1 control", "x" + csi + "2J", 240, "x\\u009b2J"},
        {"printable UTF-8 kept", "caf\xC3\xA9 " + euro + " \xF0\x9F\x8E\xB5", 240,
         "caf\xC3\xA9 " + euro + " \xF0\x9F\x8E\xB5"},
        {"stray and overlong bytes", "a\x80\xC0\xAF\xFFz", 240, "a\\x80\\xc0\\xaf\\xffz"},
        {"cut-off character at the end", "ab\xE2\x82", 240, "ab\\xe2\\x82"},
        {"surrogate half", "\xED\xA0\x80", 240, "\\xed\\xa0\\x80"},
        // Escapes count towards the bound and are never split by a cut.
        {"escapes pass the bound", std::string(10, '\n'), 10, "\\n\\n...[6 bytes cut]...\\n\\n"},
        {"escape at the cut", "abcd\x1b" + std::string(20, 'x') + "\x1b" + "wxyz", 16,
         "abcd\\x1b...[20 bytes cut]...\\x1bwxyz"},
        {"escape left out whole", "abcd\x1b" + std::string(20, 'x') + "\x1b" + "wxyz", 12,
         "abcd...[22 bytes cut]...wxyz"},
        {"long text with a newline in the tail", std::string(500, 'a') + "\nend", 20,
         "aaaaaaaaaa...[485 bytes cut]...aaaaa\\nend"},
    };
    for (const Case& c : cases) {
        const std::string out = ofLogExcerpt(c.text, c.max);
        EXPECT_EQ(out, c.expected) << c.name;
        for (char ch : out) {
            // The cast matters where char is signed: bytes of UTF-8 text would be negative there
            // and count as below 0x20.
            EXPECT_FALSE(uint8_t(ch) < 0x20 || uint8_t(ch) == 0x7F) << c.name << ": a raw control byte";
        }
        for (uint32_t codepoint : ofUTF8ToCodepoints(out)) {
            EXPECT_NE(codepoint, 0xFFFDu) << c.name << ": an invalid or split character";
        }
    }
    // The bound holds whatever the text: 60 KB of controls shows as two
    // halves of whole escapes around the note.
    std::string escapes;
    // Thirty escapes of four bytes fill 120 bytes a side. They stand for 60 source bytes, which
    // leaves 59940 for the note.
    for (int i = 0; i < 30; ++i) escapes += "\\x01";
    EXPECT_EQ(ofLogExcerpt(std::string(60000, '\x01')), escapes + "...[59940 bytes cut]..." + escapes);
}

// Clearing the variable first makes the result independent of the environment the test was started
// in.
TEST(Utils, Environment) {
    const std::string name = "MORVANE_UTILS_TEST_VARIABLE";
    ::unsetenv(name.c_str());
    EXPECT_FALSE(ofHasEnv(name));
    EXPECT_EQ(ofGetEnv(name), "");

    ::setenv(name.c_str(), "", 1);
    // An unset variable and an empty one read the same through ofGetEnv; only ofHasEnv tells them
    // apart.
    EXPECT_TRUE(ofHasEnv(name));
    EXPECT_EQ(ofGetEnv(name), "");

    ::setenv(name.c_str(), "42", 1);
    EXPECT_EQ(ofToInt(ofGetEnv(name)), 42);
    ::unsetenv(name.c_str());
}

}  // namespace

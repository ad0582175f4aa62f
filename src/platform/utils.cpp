/*
 * Converts between numbers, text, dates and UTF-8, mostly through small local helpers that the
 * public functions wrap. Text parsing goes through numberStart and std::from_chars, with separate
 * handling for values out of range. Trimming works on views into the caller's text, and the public
 * functions copy the result into a new string. The UTF-8 functions share one decoder and one
 * encoder, and the date functions share one reading of the local clock. There is no state kept
 * between calls.
 */
#include "platform/utils.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

namespace {

// A fixed set, unlike std::isspace, which depends on the locale and is undefined for negative char
// values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result points into the caller's memory and must not outlive it. For text that is all
// whitespace the two ends meet, giving an empty view.
std::string_view trimView(std::string_view text, bool front, bool back) {
    size_t begin = 0;
    size_t end = text.size();
    if (front) {
        while (begin < end && isSpace(text[begin])) ++begin;
    }
    if (back) {
        while (end > begin && isSpace(text[end - 1])) --end;
    }
    return text.substr(begin, end - begin);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The start of the number in `text`: leading whitespace skipped and a '+' sign
// consumed, since std::from_chars takes only '-'. Returns false when a '+' is
// followed by another sign, which is not a number.
bool numberStart(std::string_view text, const char*& first, const char*& last) {
    // Only the front is trimmed, since parsing stops by itself at the first character that does
    // not fit. Both pointers refer to the caller's text.
    const std::string_view body = trimView(text, true, false);
    first = body.data();
    last = body.data() + body.size();
    if (first != last && *first == '+') {
        ++first;
        // Without this check "+-5" would read as -5, because std::from_chars accepts the minus
        // left after the plus.
        if (first != last && (*first == '-' || *first == '+')) return false;
    }
    return true;
}

template <class I>
I parseInteger(std::string_view text) {
    const char* first = nullptr;
    const char* last = nullptr;
    if (!numberStart(text, first, last)) return 0;
    I value = 0;
    const auto result = std::from_chars(first, last, value);
    // std::from_chars leaves value untouched here, so the sign picks the limit: "99999999999" read
    // as a 32-bit int gives 2147483647.
    if (result.ec == std::errc::result_out_of_range) {
        return (first != last && *first == '-') ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    }
    return result.ec == std::errc() ? value : I(0);
}

// std::from_chars reports out-of-range without a value; decide between an
// overflow (infinity) and an underflow (zero) from the decimal exponent of the
// matched text: the position of its first significant digit plus its exponent.
template <class F>
F outOfRangeFloat(const char* first, const char* last) {
    // The caller passes text that std::from_chars has already matched, so the scan below relies on
    // its shape: optional minus, digits, optional point and exponent.
    const bool negative = first != last && *first == '-';
    const char* p = negative ? first + 1 : first;
    long long magnitude = 0;
    bool seenDigit = false;
    long long intDigits = 0;
    while (p != last && *p >= '0' && *p <= '9') {
        // Leading zeros are not counted: "00123" has three significant integer digits, hence a
        // magnitude of 2.
        if (*p != '0' || seenDigit) {
            seenDigit = true;
            ++intDigits;
        }
        ++p;
    }
    if (seenDigit) {
        magnitude = intDigits - 1;
    } else if (p != last && *p == '.') {
        // With no significant digit before the point, the zeros after it set the position: "0.001"
        // has two, so the magnitude is -3, as in 1e-3.
        ++p;
        long long zeros = 0;
        while (p != last && *p == '0') {
            ++zeros;
            ++p;
        }
        magnitude = -(zeros + 1);
    }
    while (p != last && *p != 'e' && *p != 'E') ++p;
    // The written exponent shifts the digit position: "1e400" gives 0 + 400 and so infinity,
    // "0.001e-400" gives -3 - 400 and so zero.
    if (p != last) {
        ++p;
        const char* expFirst = p;
        if (expFirst != last && *expFirst == '+') ++expFirst;
        long long exponent = 0;
        const auto r = std::from_chars(expFirst, last, exponent);
        // An exponent too long even for long long still has a clear sign, which is all the
        // decision needs.
        if (r.ec == std::errc::result_out_of_range) {
            const bool negativeExponent = expFirst != last && *expFirst == '-';
            exponent = negativeExponent ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        }
        // The exponent may be anything a long long holds: bound it far beyond
        // any type's range first, so that adding the digit position cannot
        // overflow and only its sign matters.
        constexpr long long kExponentBound = 1LL << 40;
        magnitude += std::clamp(exponent, -kExponentBound, kExponentBound);
    }
    const F result = magnitude >= 0 ? std::numeric_limits<F>::infinity() : F(0);
    // Negating keeps the sign in both cases, giving minus infinity or negative zero.
    return negative ? -result : result;
}

template <class F>
F parseFloat(std::string_view text) {
    const char* first = nullptr;
    const char* last = nullptr;
    if (!numberStart(text, first, last)) return 0;
    F value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // result.ptr ends the matched number. Passing last instead would let an 'e' in the text that
    // follows be taken for an exponent.
    if (result.ec == std::errc::result_out_of_range) return outOfRangeFloat<F>(first, result.ptr);
    return result.ec == std::errc() ? value : F(0);
}

template <class F>
std::string shortestToString(F value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, result.ptr);
}

struct LocalNow {
    std::tm tm{};
    int millis = 0;
};

LocalNow localNow() {
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from the same reading, so they cannot fall on different sides
    // of a second boundary.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    LocalNow out;
    // The second modulo keeps the value in 0 to 999 for clock times before the epoch, where %
    // gives a negative remainder: -1 becomes 999.
    out.millis = int(((sinceEpoch % 1000) + 1000) % 1000);
    // localtime_r fills our own struct, whereas std::localtime would return a shared buffer that
    // another thread could overwrite.
    localtime_r(&seconds, &out.tm);
    return out;
}

// One UTF-8 sequence at `text[i]`: its code point and length, or false when the
// byte there does not start a valid sequence.
}  // namespace

// The caller must keep i below text.size(), because the first byte is read unchecked. After false,
// codepoint and length may hold partial values and must not be used.
bool ofUTF8Decode(std::string_view text, size_t i, uint32_t& codepoint, size_t& length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        codepoint = b0;
        length = 1;
        return true;
    }
    // Bounds for the second byte only. Some lead bytes narrow them, which rules out overlong
    // forms, surrogates and too large values before anything is assembled.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // Lead bytes C0 and C1 could only start overlong forms of ASCII, so they fall through to false
    // together with stray continuation bytes and F5 upwards.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        codepoint = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        codepoint = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        codepoint = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return false;
    }
    // This must come before the loop, which reads the continuation bytes without further checks.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codepoint = (codepoint << 6) | (b & 0x3F);
    }
    return true;
}


// ---- Numbers to text ----

namespace ofUtilsDetail {

std::string fixedToString(double value, int precision) {
    // The upper bound keeps the result inside buf: the largest double has 309 integer digits, and
    // sign, point and 100 decimals bring that to 411 characters.
    precision = std::clamp(precision, 0, 100);
    char buf[512];
    const auto result = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return shortestToString(value);
    return std::string(buf, result.ptr);
}

std::string padLeft(std::string text, int width, char fill) {
    // The test for a positive width comes first because a negative int cast to size_t would become
    // a huge field. The width counts bytes, not code points.
    if (width > 0 && text.size() < size_t(width)) text.insert(0, size_t(width) - text.size(), fill);
    return text;
}

}  // namespace ofUtilsDetail

std::string ofToString(float value) { return shortestToString(value); }
std::string ofToString(double value) { return shortestToString(value); }
std::string ofToString(bool value) { return value ? "1" : "0"; }
std::string ofToString(char value) { return std::string(1, value); }
std::string ofToString(const std::string& value) { return value; }
std::string ofToString(std::string_view value) { return std::string(value); }
std::string ofToString(const char* value) { return value ? std::string(value) : std::string(); }

// ---- Text to numbers ----

int ofToInt(std::string_view text) { return parseInteger<int>(text); }
int64_t ofToInt64(std::string_view text) { return parseInteger<int64_t>(text); }
float ofToFloat(std::string_view text) { return parseFloat<float>(text); }
double ofToDouble(std::string_view text) { return parseFloat<double>(text); }

bool ofToBool(std::string_view text) {
    const std::string word = ofToLower(trimView(text, true, true));
    return word == "true" || word == "yes" || word == "1";
}

std::string ofToHex(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    // The cast selects the integer template, which does not accept plain char, and a one-byte type
    // gives exactly two digits.
    for (char c : text) out += ofToHex(static_cast<unsigned char>(c));
    return out;
}

int ofHexToInt(std::string_view text) {
    std::string_view body = trimView(text, true, false);
    // The prefix is tested before any digit is read; otherwise the loop would take the '0' of
    // "0x1F" as a digit and stop at the 'x'.
    if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        body.remove_prefix(2);
    } else if (!body.empty() && body[0] == '#') {
        body.remove_prefix(1);
    }
    uint32_t value = 0;
    for (char c : body) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint32_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint32_t(c - 'A' + 10);
        } else {
            break;
        }
        // Unsigned arithmetic lets the oldest digits fall off the top without signed overflow:
        // "123456789" leaves 0x23456789.
        value = (value << 4) | digit;
    }
    return static_cast<int>(value);
}

// ---- Strings ----

std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter, bool ignoreEmpty,
                                       bool trim) {
    std::vector<std::string> pieces;
    const auto add = [&](std::string_view piece) {
        // Trimming has to come before the empty test, so that a piece of blanks alone is dropped
        // under ignoreEmpty.
        if (trim) piece = trimView(piece, true, true);
        if (!ignoreEmpty || !piece.empty()) pieces.emplace_back(piece);
    };
    // An empty delimiter would be found at start every time without moving it, and the loop below
    // would not end.
    if (delimiter.empty()) {
        add(source);
        return pieces;
    }
    const std::string_view view(source);
    size_t start = 0;
    while (true) {
        const size_t found = view.find(delimiter, start);
        if (found == std::string_view::npos) {
            // The remainder is added even when empty, so "a," gives "a" and "". With start at the
            // end of the text, substr is still valid.
            add(view.substr(start));
            break;
        }
        add(view.substr(start, found - start));
        start = found + delimiter.size();
    }
    return pieces;
}

std::string ofJoinString(const std::vector<std::string>& pieces, const std::string& delimiter) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += delimiter;
        out += pieces[i];
    }
    return out;
}

std::string ofToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string ofToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

std::string ofTrim(std::string_view text) { return std::string(trimView(text, true, true)); }
std::string ofTrimFront(std::string_view text) { return std::string(trimView(text, true, false)); }
std::string ofTrimBack(std::string_view text) { return std::string(trimView(text, false, true)); }

void ofStringReplace(std::string& input, std::string_view search, std::string_view replace) {
    // An empty search would match without advancing start, so the loop would not end.
    if (search.empty()) return;
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t found = input.find(search, start);
        if (found == std::string::npos) break;
        // The result is built apart from input, so inserted text is not searched again: replacing
        // "a" with "aa" ends normally. It also keeps input intact until the last step, in case
        // search or replace are views into it.
        out.append(input, start, found - start);
        out.append(replace);
        start = found + search.size();
    }
    // A match moves start past at least one character, so 0 means there was none and input can
    // stay as it is.
    if (start == 0) return;
    out.append(input, start, std::string::npos);
    input = std::move(out);
}

bool ofIsStringInString(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

size_t ofStringTimesInString(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return 0;
    size_t count = 0;
    size_t start = 0;
    while ((start = haystack.find(needle, start)) != std::string_view::npos) {
        ++count;
        // Skipping the whole match keeps occurrences from overlapping: "aa" counts twice in
        // "aaaa", not three times.
        start += needle.size();
    }
    return count;
}

// ---- Local date and time ----

std::string ofGetTimestampString() { return ofGetTimestampString("%Y-%m-%d-%H-%M-%S-%i"); }

std::string ofGetTimestampString(const std::string& format) {
    if (format.empty()) return {};
    const LocalNow now = localNow();
    // %i is ours; expand it before strftime sees the format. "%%" stays for
    // strftime, so that "%%i" keeps meaning a percent sign and an i.
    std::string expanded;
    expanded.reserve(format.size() + 8);
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign and its follower are consumed as a pair. A lone percent sign at the end
        // of the format takes the last branch and is copied as it is.
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == 'i') {
                // Three digits with leading zeros, so 7 ms becomes "007"; the closing 0 ends the C
                // string for the append.
                char ms[4] = {char('0' + now.millis / 100), char('0' + now.millis / 10 % 10),
                              char('0' + now.millis % 10), 0};
                expanded += ms;
            } else {
                expanded += '%';
                expanded += next;
            }
            ++i;
        } else {
            expanded += format[i];
        }
    }
    // strftime gives 0 both when the buffer is short and when the result is
    // empty; grow a few times, then accept the empty answer.
    for (size_t capacity = 64 + expanded.size() * 4; capacity <= 65536; capacity *= 4) {
        std::string out(capacity, '\0');
        const size_t written = std::strftime(out.data(), out.size(), expanded.c_str(), &now.tm);
        if (written > 0) {
            // strftime's count leaves out the terminating null, so this cuts the string to the
            // text itself.
            out.resize(written);
            return out;
        }
    }
    return {};
}

// tm_year counts from 1900 and tm_mon from 0, hence the offsets. Each getter here reads the clock
// anew, so for fields that must belong together use one ofGetTimestampString call.
int ofGetYear() { return localNow().tm.tm_year + 1900; }
int ofGetMonth() { return localNow().tm.tm_mon + 1; }
int ofGetDay() { return localNow().tm.tm_mday; }
int ofGetHours() { return localNow().tm.tm_hour; }
int ofGetMinutes() { return localNow().tm.tm_min; }
int ofGetSeconds() { return localNow().tm.tm_sec; }

// ---- UTF-8 ----

size_t ofUTF8Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        uint32_t codepoint = 0;
        size_t length = 0;
        // An invalid byte advances by one, the same step ofUTF8ToCodepoints takes, so the count
        // equals the size of its result.
        i += ofUTF8Decode(text, i, codepoint, length) ? length : 1;
    }
    return count;
}

std::vector<uint32_t> ofUTF8ToCodepoints(std::string_view text) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so the byte count is enough room and the vector does
    // not grow in the loop.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t codepoint = 0;
        size_t length = 0;
        if (ofUTF8Decode(text, i, codepoint, length)) {
            out.push_back(codepoint);
            i += length;
        } else {
            out.push_back(0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string ofCodepointToUTF8(uint32_t codepoint) {
    std::string out;
    ofUTF8Append(out, codepoint);
    return out;
}

void ofUTF8Append(std::string& text, uint32_t codepoint) {
    // The replacement happens before the length is chosen, so U+FFFD is itself encoded by the
    // three-byte branch.
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) codepoint = 0xFFFD;
    if (codepoint < 0x80) {
        text += char(codepoint);
    } else if (codepoint < 0x800) {
        // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3
        // A9.
        text += char(0xC0 | (codepoint >> 6));
        text += char(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        text += char(0xE0 | (codepoint >> 12));
        text += char(0x80 | ((codepoint >> 6) & 0x3F));
        text += char(0x80 | (codepoint & 0x3F));
    } else {
        text += char(0xF0 | (codepoint >> 18));
        text += char(0x80 | ((codepoint >> 12) & 0x3F));
        text += char(0x80 | ((codepoint >> 6) & 0x3F));
        text += char(0x80 | (codepoint & 0x3F));
    }
}

// ---- Environment ----

std::string ofGetEnv(const std::string& name) {
    // The pointer belongs to the environment and a later change may invalidate it, so the value is
    // copied at once.
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

bool ofHasEnv(const std::string& name) { return std::getenv(name.c_str()) != nullptr; }

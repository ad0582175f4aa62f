#pragma once
// Text and number conversions, string helpers, local date and time, UTF-8 and
// environment lookups. Every number conversion here ignores the user's locale:
// the decimal separator is always a full stop, whatever std::locale::global or
// setlocale say. Nothing here throws.

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- Numbers to text ----

namespace ofUtilsDetail {
template <class T>
concept PlainInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                       !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                       !std::is_same_v<T, wchar_t>;

std::string fixedToString(double value, int precision);
std::string padLeft(std::string text, int width, char fill);
}  // namespace ofUtilsDetail

// Integers in plain decimal with a leading minus when negative; int8_t and
// uint8_t are numbers too, only plain char is written as a character.
template <ofUtilsDetail::PlainInteger T>
std::string ofToString(T value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, result.ptr);
}
// The shortest text that reads back to the same value ("0.1", "1e-07", "100"),
// "inf", "-inf" or "nan" for non-finite values.
std::string ofToString(float value);
std::string ofToString(double value);
// "1" or "0", as a text stream writes booleans.
std::string ofToString(bool value);
// The character itself.
std::string ofToString(char value);
std::string ofToString(const std::string& value);
std::string ofToString(std::string_view value);
// A null pointer gives "".
std::string ofToString(const char* value);

// Fixed-point with `precision` digits after the point (ofToString(1.5f, 2) is
// "1.50"); integers are written unchanged, as a text stream would.
template <class T>
    requires std::is_arithmetic_v<T>
std::string ofToString(T value, int precision) {
    if constexpr (std::is_floating_point_v<T>) {
        return ofUtilsDetail::fixedToString(double(value), precision);
    } else {
        return ofToString(value);
    }
}
// Right-aligned in a field of `width` characters padded with `fill` on the left
// (ofToString(7, 3, '0') is "007"); text longer than the field is kept whole.
template <class T>
std::string ofToString(const T& value, int width, char fill) {
    return ofUtilsDetail::padLeft(ofToString(value), width, fill);
}
template <class T>
    requires std::is_arithmetic_v<T>
std::string ofToString(T value, int precision, int width, char fill) {
    return ofUtilsDetail::padLeft(ofToString(value, precision), width, fill);
}

// ---- Text to numbers ----
// Leading whitespace is skipped and the longest number at the start of the text
// is read; whatever follows it is ignored ("12px" reads 12, "3.7" reads 3 as an
// integer). Text that does not start with a number reads 0. Integers beyond the
// type's range clamp to its limits; floats read "inf" and "nan" as such, and
// magnitudes beyond the type's range read as infinity (or zero when too small).

int ofToInt(std::string_view text);
int64_t ofToInt64(std::string_view text);
float ofToFloat(std::string_view text);
double ofToDouble(std::string_view text);
// A floating-point value converted to an integer type without undefined
// behaviour: truncated toward zero, clamped to the type's range, NaN reads 0.
// Every double that comes from outside (a file, a packet) goes through this
// before it becomes an integer.
template <ofUtilsDetail::PlainInteger I>
I ofClampToInteger(double value) {
    if (!(value == value)) return I(0);
    // The limits as doubles: the lower one is exact (a power of two or zero),
    // the upper one rounds up to the next power of two, hence ">=".
    constexpr double lo = double(std::numeric_limits<I>::min());
    constexpr double hi = double(std::numeric_limits<I>::max());
    if (value <= lo) return std::numeric_limits<I>::min();
    if (value >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// True for "true", "yes" and "1" in any letter case, surrounding whitespace
// ignored; everything else is false.
bool ofToBool(std::string_view text);
// A null pointer reads as empty text.
inline int ofToInt(const char* text) { return ofToInt(std::string_view(text ? text : "")); }
inline int64_t ofToInt64(const char* text) { return ofToInt64(std::string_view(text ? text : "")); }
inline float ofToFloat(const char* text) { return ofToFloat(std::string_view(text ? text : "")); }
inline double ofToDouble(const char* text) { return ofToDouble(std::string_view(text ? text : "")); }
inline bool ofToBool(const char* text) { return ofToBool(std::string_view(text ? text : "")); }

// Upper-case hex digits, two per byte of the type: ofToHex(uint8_t(10)) is "0A",
// ofToHex(255) is "000000FF".
template <ofUtilsDetail::PlainInteger T>
std::string ofToHex(T value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    std::string out(sizeof(T) * 2, '0');
    for (size_t i = out.size(); i-- > 0;) {
        out[i] = kDigits[bits & 0xf];
        bits = static_cast<U>(bits >> 4);
    }
    return out;
}
// Two hex digits per byte of the text.
std::string ofToHex(std::string_view text);
// Reads leading hex digits, after optional whitespace and an optional "0x", "0X"
// or "#" prefix. The value is taken as 32 bits, so "FFFFFFFF" reads -1; longer
// runs keep their last 8 digits. Text without hex digits reads 0.
int ofHexToInt(std::string_view text);

// ---- Strings ----

// Splits at every occurrence of `delimiter`. With `trim`, whitespace around each
// piece is removed; with `ignoreEmpty`, empty pieces (after trimming) are dropped.
// An empty delimiter gives the whole source as one piece; an empty source gives
// one empty piece unless ignoreEmpty.
std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter,
                                       bool ignoreEmpty = false, bool trim = false);
std::string ofJoinString(const std::vector<std::string>& pieces, const std::string& delimiter);

// ASCII letters only; other bytes (and so UTF-8 sequences) are left alone.
std::string ofToLower(std::string_view text);
std::string ofToUpper(std::string_view text);

// Whitespace here is space, tab, newline, carriage return, form feed and vertical tab.
std::string ofTrim(std::string_view text);
std::string ofTrimFront(std::string_view text);
std::string ofTrimBack(std::string_view text);

// Replaces every non-overlapping occurrence, left to right. An empty `search`
// changes nothing.
void ofStringReplace(std::string& input, std::string_view search, std::string_view replace);
// An empty needle is found in every haystack.
bool ofIsStringInString(std::string_view haystack, std::string_view needle);
// Non-overlapping occurrences; an empty needle counts 0.
size_t ofStringTimesInString(std::string_view haystack, std::string_view needle);

// ---- Local date and time ----

// The local time now as "%Y-%m-%d-%H-%M-%S-%i", for example "2026-07-27-18-30-48-181".
std::string ofGetTimestampString();
// strftime fields plus %i for the milliseconds (three digits); "%%" is a percent sign.
std::string ofGetTimestampString(const std::string& format);
int ofGetYear();
// 1 to 12.
int ofGetMonth();
// Day of the month, 1 to 31.
int ofGetDay();
// 0 to 23.
int ofGetHours();
int ofGetMinutes();
int ofGetSeconds();

// ---- UTF-8 ----

// One UTF-8 sequence at text[i]: its code point and byte length, or false when
// the byte there does not start a valid sequence (stray continuation byte,
// overlong form, surrogate, value past U+10FFFF, cut-off sequence).
bool ofUTF8Decode(std::string_view text, size_t i, uint32_t& codepoint, size_t& length);
// Code points in the text; each invalid byte counts as one.
size_t ofUTF8Length(std::string_view text);
// Decodes the text. Each byte that does not start a valid sequence (stray
// continuation bytes, overlong forms, surrogates, values past U+10FFFF, cut-off
// sequences) gives U+FFFD and decoding resumes at the next byte.
std::vector<uint32_t> ofUTF8ToCodepoints(std::string_view text);
// Encodes one code point; surrogates and values past U+10FFFF give U+FFFD.
std::string ofCodepointToUTF8(uint32_t codepoint);
void ofUTF8Append(std::string& text, uint32_t codepoint);

// ---- Environment ----

// The variable's value, or "" when it is not set.
std::string ofGetEnv(const std::string& name);
// True when the variable is set, even to an empty value.
bool ofHasEnv(const std::string& name);

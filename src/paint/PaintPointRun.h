#pragma once
// Point runs as text and their thinning. No GL; any thread.
//
// The text form (the `pts` element of a saved paint box) is the points in
// order, separated by one space, each "X,Y,W" in plain decimal: X and Y are
// (clamp(coordinate, -0.5, 1.5) + 0.5) x 0.5 x 65535 rounded, W is
// clamp(w, 0, 2) x 127.5 rounded, so coordinates keep a step of 2/65535 over
// -0.5..1.5 and widths a step of 1/127.5 over 0..2.

#include <cstddef>
#include <string>
#include <string_view>

#include "paint/PaintDocument.h"

// The run as text, in one pass. Non-finite coordinates are written as 0,
// non-finite widths as 1.
std::string encodePointRun(const PaintPointRun& points);

enum class PointRunStatus { Ok, Malformed, TooLong };

// Reads a run; X and Y above 65535 are taken as 65535, W above 255 as 255.
// Whitespace (space, tab, line feed, carriage return) separates points; a sign,
// a decimal point, a missing number or comma, or any other character is
// malformed. More than `maxPoints` points is TooLong. On anything but Ok the
// list is left empty.
PointRunStatus decodePointRun(std::string_view text, PaintPointRun& points, size_t maxPoints);
// The same without a bound; false on a malformed run.
bool decodePointRun(std::string_view text, PaintPointRun& points);

// Thins a run in place, keeping only the points needed to stay within
// `tolerance` (canvas units, x and y unscaled) of the input polyline: distances
// to the segment between kept points, a point kept only when strictly farther;
// on ties the lower index wins. The first and last points always stay; runs of
// 2 points or fewer and tolerances of 0 or less are left as they are.
void simplifyPointRun(PaintPointRun& points, float tolerance);

// Same length and every x, y and w equal as floats, in order.
bool samePoints(const PaintPointRun& a, const PaintPointRun& b);

// The video wall's computations: SPLIT, the measured layout, snapping, tile
// drags, the match buttons, the status line and the room view's placement.
#include "mapping/WallMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// A source side usable as a divisor: non-finite or below 1 counts as 1.
double side(double v) { return std::isfinite(v) && v >= 1.0 ? v : 1.0; }

std::string rounded(double v) {
    // Non-finite values have no integer form. The clamp to 9.0e15 keeps llround within 64 bits,
    // where a larger double could overflow.
    if (!std::isfinite(v)) return "0";
    return std::to_string(int64_t(std::llround(std::clamp(v, -9.0e15, 9.0e15))));
}

}  // namespace

WallCrop cropOf(const LiveOutput& o) { return {o.crop_x, o.crop_y, o.crop_w, o.crop_h}; }

void setCrop(LiveOutput& o, const WallCrop& crop) {
    // Clamping on the way in means code that stores a crop through here cannot leave a tile
    // outside the canvas.
    const WallCrop c = clampWallCrop(crop);
    o.crop_x = c.x;
    o.crop_y = c.y;
    o.crop_w = c.w;
    o.crop_h = c.h;
}

WallCrop clampWallCrop(WallCrop c) {
    // Size is settled before position, because the furthest x allowed is 1 - w. A crop with w 0.5
    // and x 0.8 keeps its width and moves to x 0.5. Non-finite values fall back to the full canvas
    // at 0, 0.
    c.w = std::clamp(finiteOr(c.w, 1.0), kWallMinCrop, 1.0);
    c.h = std::clamp(finiteOr(c.h, 1.0), kWallMinCrop, 1.0);
    c.x = std::clamp(finiteOr(c.x, 0.0), 0.0, 1.0 - c.w);
    c.y = std::clamp(finiteOr(c.y, 0.0), 0.0, 1.0 - c.h);
    return c;
}

int32_t splitWall(std::vector<LiveOutput>& outputs, int64_t cols, int64_t rows) {
    const int32_t c = int32_t(std::clamp<int64_t>(cols, 1, kWallMaxSplit));
    const int32_t r = int32_t(std::clamp<int64_t>(rows, 1, kWallMaxSplit));
    int32_t placed = 0;
    for (LiveOutput& o : outputs) {
        // Disabled outputs use up no cell. Once the grid is full, the remaining outputs keep the
        // crop they had.
        if (!o.enabled || placed >= c * r) continue;
        o.crop_enabled = true;
        // Cells fill row by row. In a 3 by 2 split the fifth output has placed = 4, so column 1
        // and row 1, giving x 1/3 and y 1/2.
        setCrop(o, {double(placed % c) / c, double(placed / c) / r, 1.0 / c, 1.0 / r});
        ++placed;
    }
    return placed;
}

// ---- Measured layout ----

bool WallBounds::valid() const { return std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0; }

bool hasMeasuredTile(const LiveOutput& o) {
    return o.crop_enabled && std::isfinite(o.phys_x) && std::isfinite(o.phys_y) && std::isfinite(o.phys_w) &&
           std::isfinite(o.phys_h) && o.phys_w > 0.0 && o.phys_h > 0.0;
}

WallBounds spatialBoundsOf(const std::vector<LiveOutput>& outputs) {
    bool any = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (const LiveOutput& o : outputs) {
        if (!hasMeasuredTile(o)) continue;
        const double r = o.phys_x + o.phys_w;
        const double b = o.phys_y + o.phys_h;
        // The first tile sets the bounds. Starting from zero would stretch them to the origin:
        // tiles at x 500 and 900, each 300 wide, must give x 500 and width 700, including the gap
        // of 100 between them.
        if (!any) {
            left = o.phys_x, top = o.phys_y, right = r, bottom = b;
            any = true;
        } else {
            left = std::min(left, o.phys_x);
            top = std::min(top, o.phys_y);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
    }
    WallBounds bounds;
    if (!any) return bounds;
    bounds.x = left;
    bounds.y = top;
    bounds.w = right - left;
    bounds.h = bottom - top;
    // Finite tiles can still add up to an infinite extent, which is turned into the default bounds
    // here.
    if (!bounds.valid()) return WallBounds{};
    return bounds;
}

void applySpatialCrops(std::vector<LiveOutput>& outputs) {
    const WallBounds b = spatialBoundsOf(outputs);
    if (!b.valid()) return;
    for (LiveOutput& o : outputs) {
        if (!hasMeasuredTile(o)) continue;
        // Each tile becomes its share of the bounds, so gaps between tiles hide that part of the
        // picture. In a wall 700 wide starting at 500, a tile at 900 and 300 wide gets x 0.571 and
        // w 0.429.
        setCrop(o, {(o.phys_x - b.x) / b.w, (o.phys_y - b.y) / b.h, o.phys_w / b.w, o.phys_h / b.h});
    }
}

void seedMeasuredFromCrop(LiveOutput& o, double sourceW, double sourceH) {
    // A tile that already has a positive size keeps its measurements.
    if (!o.crop_enabled || (o.phys_w > 0.0 && o.phys_h > 0.0)) return;
    const double w = side(sourceW);
    const double h = side(sourceH);
    const WallCrop c = clampWallCrop(cropOf(o));
    // One source pixel counts as one unit, so the seeded layout has the proportions of the source:
    // half of a 1920 wide source becomes 960.
    o.phys_x = w * c.x;
    o.phys_y = h * c.y;
    o.phys_w = w * c.w;
    o.phys_h = h * c.h;
}

// ---- Snapping and drags ----

WallSnapLists wallSnapLists(const std::vector<LiveOutput>& outputs, int32_t dragged) {
    WallSnapLists lists;
    // 0 and 1 are the canvas edges, present even with no other tiles.
    lists.x = {0.0, 1.0};
    lists.y = {0.0, 1.0};
    for (size_t i = 0; i < outputs.size(); ++i) {
        const LiveOutput& o = outputs[i];
        // The dragged tile is left out, or it would snap to its own old edges. A dragged value of
        // -1 leaves out none.
        if (int32_t(i) == dragged || !o.crop_enabled) continue;
        const WallCrop c = clampWallCrop(cropOf(o));
        lists.x.push_back(c.x);
        lists.x.push_back(c.x + c.w);
        lists.y.push_back(c.y);
        lists.y.push_back(c.y + c.h);
    }
    return lists;
}

bool snapToList(double v, const std::vector<double>& list, double tolerance, double& snapped) {
    if (!std::isfinite(v)) return false;
    double best = tolerance;
    bool found = false;
    for (double candidate : list) {
        const double d = std::abs(v - candidate);
        // The comparison is strict, so a distance equal to the tolerance does not snap, a
        // tolerance of 0 turns snapping off, and the earlier of two equal candidates wins. Without
        // a hit, snapped is left unchanged.
        if (d < best) {
            best = d;
            snapped = candidate;
            found = true;
        }
    }
    return found;
}

namespace {

// One axis of a move: the new near edge of a span of `size` starting at `from`.
double movedEdge(double from, double size, const std::vector<double>& list, double tolerance) {
    double near = 0.0, far = 0.0;
    const bool nearSnaps = snapToList(from, list, tolerance, near);
    const bool farSnaps = snapToList(from + size, list, tolerance, far);
    // When both edges are near a line, the smaller shift wins. From 0.48 with size 0.3 and lines
    // at 0.5 and 0.79, the near edge would move 0.02 and the far one 0.01, so the result is 0.49.
    if (nearSnaps && farSnaps) return std::abs(far - size - from) < std::abs(near - from) ? far - size : near;
    if (nearSnaps) return near;
    if (farSnaps) return far - size;
    return from;
}

}  // namespace

WallCrop wallMoveCrop(const WallCrop& start, double dx, double dy, const WallSnapLists& lists, double tx, double ty,
                      double sourceW, double sourceH) {
    const WallCrop s = clampWallCrop(start);
    const double W = side(sourceW);
    const double H = side(sourceH);
    // The offsets are measured from the crop at the start of the drag, so rounding and snapping do
    // not build up from one mouse move to the next.
    const double left = movedEdge(s.x + finiteOr(dx, 0.0), s.w, lists.x, tx);
    const double top = movedEdge(s.y + finiteOr(dy, 0.0), s.h, lists.y, ty);
    WallCrop c = s;
    // Rounds to a whole source pixel after snapping: 0.3334 of 1920 is 640.1, stored as 640 /
    // 1920. The clamp then stops the tile at the canvas edge at full size.
    c.x = std::clamp(std::round(W * left) / W, 0.0, 1.0 - s.w);
    c.y = std::clamp(std::round(H * top) / H, 0.0, 1.0 - s.h);
    return clampWallCrop(c);
}

WallCrop wallCornerCrop(const WallCrop& start, int32_t corner, double dx, double dy, const WallSnapLists& lists,
                        double tx, double ty, double sourceW, double sourceH) {
    const WallCrop s = clampWallCrop(start);
    if (corner < 0 || corner > 3) return s;
    const double W = side(sourceW);
    const double H = side(sourceH);
    // Corners count by rows here: 0 top left, 1 top right, 2 bottom left, 3 bottom right. The
    // opposite corner, at ax and ay, stays fixed.
    const bool right = corner == 1 || corner == 3;
    const bool bottom = corner == 2 || corner == 3;
    const double ax = right ? s.x : s.x + s.w;
    const double ay = bottom ? s.y : s.y + s.h;

    double mx = (right ? s.x + s.w : s.x) + finiteOr(dx, 0.0);
    double my = (bottom ? s.y + s.h : s.y) + finiteOr(dy, 0.0);
    double snapped = 0.0;
    const bool snapX = snapToList(mx, lists.x, tx, snapped);
    if (snapX) mx = snapped;
    const bool snapY = snapToList(my, lists.y, ty, snapped);
    if (snapY) my = snapped;
    const double ex = std::clamp(std::round(mx * W) / W, 0.0, 1.0);
    const double ey = std::clamp(std::round(my * H) / H, 0.0, 1.0);

    const double pw = std::max(s.w * W, 1.0);
    const double ph = std::max(s.h * H, 1.0);
    const double fx = std::abs(ex - ax) * W / pw;
    const double fy = std::abs(ey - ay) * H / ph;
    double f = 0.0;
    // The tile keeps its proportions, so one factor serves both sides. If just one axis snapped,
    // it decides, so that the edge lands on its line. Otherwise the larger change wins: 1.2
    // against 0.7 gives 0.7.
    if (snapX != snapY) {
        f = snapX ? fx : fy;
    } else {
        f = std::abs(fx - 1.0) >= std::abs(fy - 1.0) ? fx : fy;
    }
    const double roomX = (right ? 1.0 - ax : ax) * W;
    const double roomY = (bottom ? 1.0 - ay : ay) * H;
    // The lower limit keeps both sides at one pixel or more. The upper limit is raised to at least
    // the lower one, because std::clamp requires ordered bounds.
    const double fmin = std::max(1.0 / pw, 1.0 / ph);
    const double fmax = std::max(std::min(roomX / pw, roomY / ph), fmin);
    f = std::clamp(f, fmin, fmax);
    // Rounding could push a side just past the canvas, so it is limited to the room again.
    const double nw = std::min(std::max(std::round(f * pw), 1.0), roomX);
    const double nh = std::min(std::max(std::round(f * ph), 1.0), roomY);

    WallCrop c;
    c.w = nw / W;
    c.h = nh / H;
    c.x = right ? ax : ax - c.w;
    c.y = bottom ? ay : ay - c.h;
    return clampWallCrop(c);
}

// ---- Match buttons ----

void matchTileAspect(LiveOutput& o, double sourceW, double sourceH, double windowW, double windowH) {
    const double W = side(sourceW);
    const double H = side(sourceH);
    // An unusable window size gives 0, which the floor below turns into a very tall tile, clamped
    // to the full height.
    const double aspect = windowH > 0.0 && std::isfinite(windowW / windowH) ? windowW / windowH : 0.0;
    WallCrop c = clampWallCrop(cropOf(o));
    // Width is kept and height follows. For a 1920 by 1080 source, a width of 0.5 and a 4:3
    // window, 960 pixels need 720 of height, which is 0.667.
    c.h = std::clamp((W * c.w / std::max(aspect, 0.0001)) / H, 1.0 / H, 1.0);
    c.y = std::min(c.y, 1.0 - c.h);
    setCrop(o, c);
}

void matchTileResolution(LiveOutput& o, double sourceW, double sourceH, double windowW, double windowH) {
    const double W = side(sourceW);
    const double H = side(sourceH);
    const double Ww = side(windowW);
    const double Wh = side(windowH);
    // Never enlarges, and shrinks both sides alike if the window exceeds the source. A 3840 by
    // 1080 window on a 1920 by 1080 source gives 0.5, so the tile is 1920 by 540 pixels.
    const double s = std::min({W / Ww, H / Wh, 1.0});
    WallCrop c = clampWallCrop(cropOf(o));
    c.w = std::max(std::round(s * Ww), 1.0) / W;
    c.h = std::max(std::round(s * Wh), 1.0) / H;
    c.x = std::min(c.x, 1.0 - c.w);
    c.y = std::min(c.y, 1.0 - c.h);
    setCrop(o, c);
}

// ---- Status line ----

bool tilesOverlap(const WallCrop& a, const WallCrop& b) {
    // Tiles that share an edge may cross by a rounding error; up to 0.0001 of the canvas is not
    // counted as overlap.
    constexpr double e = 0.0001;
    return !(a.x + e >= b.x + b.w || b.x + e >= a.x + a.w || a.y + e >= b.y + b.h || b.y + e >= a.y + a.h);
}

WallStatus wallStatusLine(const WallStatusInput& in) {
    if (!in.selectedTiled) return {"Not tiled - this output shows the whole canvas", WallTone::Muted};
    bool overlap = false;
    for (size_t i = 0; i < in.tiles.size() && !overlap; ++i) {
        for (size_t j = i + 1; j < in.tiles.size() && !overlap; ++j) overlap = tilesOverlap(in.tiles[i], in.tiles[j]);
    }
    double coverage = 0.0;
    for (const WallCrop& t : in.tiles) coverage += t.w * t.h;

    // An overlap outranks gaps and the measured layout, but the tile's own
    // aspect warning still follows it: both are worth fixing.
    WallStatus status;
    if (overlap) {
        status = {"Tiles overlap", WallTone::Warning};
    } else if (!in.spatial) {
        // The sum of areas equals the covered part here because overlaps were ruled out above.
        // Three quarter tiles report 75%, and the 0.999 limit forgives rounding.
        status = coverage < 0.999 ? WallStatus{"Coverage has gaps (" + rounded(100.0 * coverage) + "%)", WallTone::Warning}
                                  : WallStatus{"Tiled", WallTone::Good};
    } else {
        status = {"Tiled from measured layout (" + rounded(100.0 * coverage) + "% of canvas seen)", WallTone::Good};
        if (in.bounds.valid()) {
            const double a = in.sourceH > 0.0 ? in.sourceW / in.sourceH : 1.0;
            const double wall = in.bounds.w / in.bounds.h;
            const double r = wall / std::max(a, 0.0001);
            if (std::isfinite(r) && std::abs(r - 1.0) > 0.01) {
                char ratio[32];
                std::snprintf(ratio, sizeof(ratio), "%.2f", std::min(r, 1.0e9));
                // Returns at once, so the tile's own aspect note is not added. A 4000 by 1000 wall
                // with a 1920 by 1080 source shows 2.25 : 1 and suggests 4320x1080.
                return {std::string("Content stretched ") + ratio + " : 1  |  set render to " +
                            rounded(in.sourceH * wall) + "x" + rounded(in.sourceH),
                        WallTone::Warning};
            }
        }
    }
    if (in.windowH > 0.0 && in.windowW > 0.0 && in.cropPixels.height > 0.0f) {
        const double ca = double(in.cropPixels.width) / double(in.cropPixels.height);
        const double wa = in.windowW / in.windowH;
        if (std::abs(ca - wa) / wa > 0.01) {
            // Positive when the crop is wider than the window: 960 by 540 pixels in a 4:3 window
            // gives 33%. It is appended to the text chosen above and turns even a good status into
            // a warning.
            status.text += "  |  aspect off " + rounded(100.0 * (ca / wa - 1.0)) + "%";
            status.tone = WallTone::Warning;
        }
    }
    return status;
}

// ---- Room view ----

double roomScale(const WallBounds& b, const ofRectangle& area) {
    if (!b.valid()) return 0.0;
    // The smaller ratio fits the whole wall: 2000 by 1000 in an area of 400 by 300 gives 0.2.
    return std::min(double(area.height) / b.h, double(area.width) / b.w);
}

ofRectangle roomTileRectFor(const WallBounds& b, const ofRectangle& area, const LiveOutput& o) {
    const double s = roomScale(b, area);
    // Written as a negated comparison so that a NaN scale is rejected too.
    if (!(s > 0.0) || !std::isfinite(s) || !std::isfinite(o.phys_x) || !std::isfinite(o.phys_y) ||
        !std::isfinite(o.phys_w) || !std::isfinite(o.phys_h) || !(o.phys_w > 0.0) || !(o.phys_h > 0.0)) {
        return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Centres the scaled wall: at 0.2 a wall 1000 high takes 200 of 300 pixels, leaving 50 above
    // and below.
    const double ox = area.x + (area.width - s * b.w) / 2.0;
    const double oy = area.y + (area.height - s * b.h) / 2.0;
    return ofRectangle(float(ox + (o.phys_x - b.x) * s), float(oy + (o.phys_y - b.y) * s), float(o.phys_w * s),
                       float(o.phys_h * s));
}

std::string roomCaption(const WallBounds& b, const ofRectangle& area) {
    const double s = roomScale(b, area);
    // A scale of 0.2 reads as 1:5. The floor avoids a division by zero when the bounds are invalid
    // and the scale is 0.
    return rounded(b.w) + " x " + rounded(b.h) + " mm   1:" + rounded(1.0 / std::max(s, 0.0001));
}

// Filling by horizontal slabs: the plane is cut at every vertex height and at
// every height where two edges cross. Inside one slab no edges cross, so the
// edges passing through it are ordered left to right, and walking them while
// adding up their windings tells which gaps between neighbours are inside; each
// inside gap is a trapezoid, drawn as two triangles. Neighbouring trapezoids
// share their corner points exactly (same edge, same height, same arithmetic),
// which keeps the fill free of cracks and overlaps.

#include "platform/gl/tessellator.h"

#include <algorithm>
#include <cmath>

namespace morvane::gl {
namespace {

struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int winding;            // +1 for an edge running towards smaller y
};

double xAt(const Edge& e, double y) {
    if (y <= e.y0) return e.x0;
    if (y >= e.y1) return e.x1;
    return e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0);
}

bool isInside(int winding, ofPolyWindingMode rule) {
    switch (rule) {
        case OF_POLY_WINDING_NONZERO: return winding != 0;
        case OF_POLY_WINDING_POSITIVE: return winding > 0;
        case OF_POLY_WINDING_NEGATIVE: return winding < 0;
        case OF_POLY_WINDING_ABS_GEQ_TWO: return winding >= 2 || winding <= -2;
        default: return (winding & 1) != 0;
    }
}

void addTriangle(std::vector<glm::vec2>& out, const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0.0) return;
    out.emplace_back(float(a.x), float(a.y));
    out.emplace_back(float(b.x), float(b.y));
    out.emplace_back(float(c.x), float(c.y));
}

// Emits the inside spans of one slab in which the given edges do not cross.
void fillSlab(const std::vector<Edge>& edges, std::vector<int>& active, double ya, double yb, ofPolyWindingMode rule,
              std::vector<glm::vec2>& out) {
    const double ym = 0.5 * (ya + yb);
    std::sort(active.begin(), active.end(), [&](int a, int b) { return xAt(edges[a], ym) < xAt(edges[b], ym); });
    int winding = 0;
    int left = -1;
    for (int index : active) {
        const bool wasInside = isInside(winding, rule);
        winding += edges[index].winding;
        const bool nowInside = isInside(winding, rule);
        if (!wasInside && nowInside) {
            left = index;
        } else if (wasInside && !nowInside && left >= 0) {
            const Edge& l = edges[left];
            const Edge& r = edges[index];
            const glm::dvec2 p0(xAt(l, ya), ya), p1(xAt(r, ya), ya), p2(xAt(r, yb), yb), p3(xAt(l, yb), yb);
            addTriangle(out, p0, p1, p2);
            addTriangle(out, p0, p2, p3);
            left = -1;
        }
    }
}

}  // namespace

std::vector<glm::vec2> tessellate(const std::vector<std::vector<glm::vec2>>& contours, ofPolyWindingMode rule) {
    std::vector<Edge> edges;
    std::vector<double> ys;
    for (const auto& contour : contours) {
        const size_t n = contour.size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const glm::dvec2 a(contour[i]);
            const glm::dvec2 b(contour[(i + 1) % n]);
            ys.push_back(a.y);
            if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                continue;
            if (a.y < b.y) {
                edges.push_back({a.x, a.y, b.x, b.y, -1});
            } else {
                edges.push_back({b.x, b.y, a.x, a.y, +1});
            }
        }
    }
    std::vector<glm::vec2> out;
    if (edges.empty()) return out;
    ys.erase(std::remove_if(ys.begin(), ys.end(), [](double y) { return !std::isfinite(y); }), ys.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    std::vector<int> active;
    std::vector<double> cuts;
    size_t next = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const double y0 = ys[k];
        const double y1 = ys[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(), [&](int i) { return edges[i].y1 <= y0; }),
                     active.end());
        while (next < edges.size() && edges[next].y0 <= y0) active.push_back(int(next++));
        if (active.size() < 2) continue;

        // Crossings inside the slab show as neighbours (in the order at mid
        // height) whose order differs at the top or the bottom of the slab.
        const double ym = 0.5 * (y0 + y1);
        std::sort(active.begin(), active.end(), [&](int a, int b) { return xAt(edges[a], ym) < xAt(edges[b], ym); });
        bool crossing = false;
        for (size_t i = 0; i + 1 < active.size() && !crossing; ++i) {
            const Edge& a = edges[active[i]];
            const Edge& b = edges[active[i + 1]];
            crossing = xAt(a, y0) > xAt(b, y0) || xAt(a, y1) > xAt(b, y1);
        }
        cuts.assign({y0});
        if (crossing) {
            for (size_t i = 0; i < active.size(); ++i) {
                for (size_t j = i + 1; j < active.size(); ++j) {
                    const Edge& a = edges[active[i]];
                    const Edge& b = edges[active[j]];
                    const double d0 = xAt(a, y0) - xAt(b, y0);
                    const double d1 = xAt(a, y1) - xAt(b, y1);
                    if ((d0 < 0.0 && d1 > 0.0) || (d0 > 0.0 && d1 < 0.0)) {
                        const double y = y0 + (y1 - y0) * d0 / (d0 - d1);
                        if (y > y0 && y < y1) cuts.push_back(y);
                    }
                }
            }
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        }
        cuts.push_back(y1);
        for (size_t c = 0; c + 1 < cuts.size(); ++c) fillSlab(edges, active, cuts[c], cuts[c + 1], rule, out);
    }
    return out;
}

}  // namespace morvane::gl

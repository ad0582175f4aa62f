// Strokes into framebuffers: a stroke's shape as triangles, the clip stencil,
// one stroke through the scratch framebuffer (soft edge, clips, erase) and a
// cel's strokes in order, consecutive plain opaque strokes in one draw. A
// cel's drawing is a sequence of pieces (a stroke's fixed steps and the
// primitives of its passes) that can stop after any piece and go on later:
// drawn in one call or over several, the GL work is the same, so the picture is.
//
// Sections: Shapes (runs, primitives, fills, clip stencil); One stroke (its
// path, piece by piece); A cel (plain runs batched, the other strokes in
// turn); Editor preview.
#include <algorithm>
#include <cmath>

#include "paint/PaintGlState.h"
#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/graphics.h"
#include "platform/gl/mesh.h"
#include "platform/gl/path.h"
#include "platform/log.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kMaxClipStencils = 255;
// Stencil bit of the pixels some clip keeps the stroke from; filled shapes
// count in the bits below it.
constexpr GLuint kClipBlocked = morvane::gl::kUserStencilBit;

// Runs longer than kThinRunsFromPoints are thinned to a quarter pixel at the
// target size first (a mouse or pen gives a point per event, many of them
// closer together than a pixel).
constexpr float kThinTolerancePixels = 0.25f;

void addVertex(ofMesh& mesh, float x, float y, const ofFloatColor* colour) {
    mesh.addVertex(glm::vec3(x, y, 0.0f));
    if (colour) mesh.addColor(*colour);
}

void addDisc(ofMesh& mesh, float cx, float cy, float radius, int resolution, const ofFloatColor* colour) {
    float px = cx + radius;
    float py = cy;
    for (int k = 1; k <= resolution; ++k) {
        const float a = kTwoPi * float(k) / float(resolution);
        const float nx = cx + radius * std::cos(a);
        const float ny = cy + radius * std::sin(a);
        addVertex(mesh, cx, cy, colour);
        addVertex(mesh, px, py, colour);
        addVertex(mesh, nx, ny, colour);
        px = nx;
        py = ny;
    }
}

// The stroke's colour channel times its alpha, as a byte.
ofColor premultipliedBytes(const ofFloatColor& c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return ofColor(unitToByte(c.r * a), unitToByte(c.g * a), unitToByte(c.b * a), unitToByte(c.a));
}

// How the stroke's white coverage lands on the target: erasing, or in its colour.
void setCoverageBlend(const RKPaintStroke& s) {
    if (s.erase) {
        blendErase();
        ofSetColor(255, 255, 255, unitToByte(s.color.a));
    } else {
        blendPremultiplied();
        ofSetColor(premultipliedBytes(s.color));
    }
}

}  // namespace

// ---- Shapes ----

void appendPointRunToPath(ofPath& path, float sx, float sy, const RKPaintStroke& stroke) {
    if (stroke.points.size() < 3) return;
    path.moveTo(stroke.points[0].x * sx, stroke.points[0].y * sy);
    for (size_t i = 1; i < stroke.points.size(); ++i) path.lineTo(stroke.points[i].x * sx, stroke.points[i].y * sy);
    path.close();
}

ofPath buildFillPath(const RKPaintStroke& stroke, float width, float height) {
    ofPath path;
    path.setFilled(true);
    path.setUseShapeColor(false);
    appendPointRunToPath(path, width, height, stroke);
    const bool region = stroke.tool == int32_t(PaintTool::BucketRegion);
    if (region) {
        for (const PaintPointRun& contour : stroke.contours) {
            if (contour.size() < 3) continue;
            path.moveTo(contour[0].x * width, contour[0].y * height);
            for (size_t i = 1; i < contour.size(); ++i) path.lineTo(contour[i].x * width, contour[i].y * height);
            path.close();
        }
    }
    path.setPolyWindingMode(region ? OF_POLY_WINDING_ODD : OF_POLY_WINDING_NONZERO);
    return path;
}

const PaintPointRun& strokeRunForDrawing(const PaintPointRun& points, float width, float height, int resolution,
                                         PaintPointRun& thinned) {
    const size_t budget = strokePointBudget(resolution);
    if (points.size() <= std::min(kThinRunsFromPoints, budget)) return points;
    // Thinned in pixels, so the tolerance means the same on both axes. A
    // first linear pass drops points within the tolerance of the last one
    // kept, and an even sample caps what the (at worst quadratic) thinning
    // below is given.
    const float tolerance0 = kThinTolerancePixels;
    thinned.clear();
    thinned.reserve(std::min(points.size(), budget * 4));
    for (size_t i = 0; i < points.size(); ++i) {
        const RKPaintPoint p{points[i].x * width, points[i].y * height, points[i].w};
        if (!thinned.empty() && i + 1 < points.size() && std::abs(p.x - thinned.back().x) <= tolerance0 &&
            std::abs(p.y - thinned.back().y) <= tolerance0) {
            continue;
        }
        thinned.push_back(p);
    }
    const auto sampleEvenly = [&thinned](size_t count) {
        if (thinned.size() <= count || count < 2) return;
        PaintPointRun even;
        even.reserve(count);
        for (size_t k = 0; k < count; ++k) even.push_back(thinned[k * (thinned.size() - 1) / (count - 1)]);
        thinned = std::move(even);
    };
    sampleEvenly(budget * 4);
    float tolerance = tolerance0;
    simplifyPointRun(thinned, tolerance);
    // A run still too long for the budget (a scribble that fills the canvas)
    // is thinned coarser, and past that sampled evenly, so its cost stays bounded.
    for (int pass = 0; pass < 8 && thinned.size() > budget; ++pass) {
        tolerance *= 2.0f;
        simplifyPointRun(thinned, tolerance);
    }
    sampleEvenly(budget);
    const float sx = width > 0.0f ? 1.0f / width : 0.0f;
    const float sy = height > 0.0f ? 1.0f / height : 0.0f;
    for (RKPaintPoint& p : thinned) {
        p.x *= sx;
        p.y *= sy;
    }
    return thinned;
}

namespace {

// A brush-like stroke's shape in one pass on a width x height target, as the
// primitives drawStrokeGeometry draws, in its order: a quad for every segment
// of the drawn run (nothing for one shorter than 0.0001 pixels), then a disc
// at every point.
class PassPrimitives {
public:
    PassPrimitives(const PaintPointRun& run, float size, float width, float height)
        : run_(run),
          width_(width),
          height_(height),
          r_(strokeRadiusPixels(size, width)),
          resolution_(strokeCircleResolution(r_)) {}

    size_t count() const { return run_.empty() ? 0 : 2 * run_.size() - 1; }

    uint64_t work(size_t i) const {
        const size_t segments = run_.size() - 1;
        if (i < segments) {
            const Segment q = segment(i);
            if (!q.drawn) return 0;
            return segmentDrawWork(q.x0, q.y0, q.r0, q.x1, q.y1, q.r1, width_, height_);
        }
        const RKPaintPoint& p = run_[i - segments];
        return discDrawWork(p.x * width_, p.y * height_, r_ * p.w, resolution_, width_, height_);
    }

    void append(ofMesh& mesh, size_t i, const ofFloatColor* colour) const {
        const size_t segments = run_.size() - 1;
        if (i >= segments) {
            const RKPaintPoint& p = run_[i - segments];
            addDisc(mesh, p.x * width_, p.y * height_, r_ * p.w, resolution_, colour);
            return;
        }
        const Segment q = segment(i);
        if (!q.drawn) return;
        const float ax = q.x0 + q.r0 * q.nx, ay = q.y0 + q.r0 * q.ny;
        const float bx = q.x0 - q.r0 * q.nx, by = q.y0 - q.r0 * q.ny;
        const float cx = q.x1 + q.r1 * q.nx, cy = q.y1 + q.r1 * q.ny;
        const float dx = q.x1 - q.r1 * q.nx, dy = q.y1 - q.r1 * q.ny;
        addVertex(mesh, ax, ay, colour);
        addVertex(mesh, bx, by, colour);
        addVertex(mesh, cx, cy, colour);
        addVertex(mesh, bx, by, colour);
        addVertex(mesh, dx, dy, colour);
        addVertex(mesh, cx, cy, colour);
    }

private:
    struct Segment {
        bool drawn = false;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, nx = 0.0f, ny = 0.0f, r0 = 0.0f, r1 = 0.0f;
    };
    Segment segment(size_t i) const {
        Segment q;
        q.x0 = run_[i].x * width_;
        q.y0 = run_[i].y * height_;
        q.x1 = run_[i + 1].x * width_;
        q.y1 = run_[i + 1].y * height_;
        const float length = std::hypot(q.x1 - q.x0, q.y1 - q.y0);
        q.drawn = length >= 0.0001f;
        if (!q.drawn) return q;
        q.nx = -(q.y1 - q.y0) / length;
        q.ny = (q.x1 - q.x0) / length;
        q.r0 = r_ * run_[i].w;
        q.r1 = r_ * run_[i + 1].w;
        return q;
    }

    const PaintPointRun& run_;
    float width_;
    float height_;
    float r_;
    int resolution_;
};

}  // namespace

void appendStrokeGeometry(ofMesh& mesh, const RKPaintStroke& stroke, float width, float height,
                          const ofFloatColor* colour) {
    if (stroke.points.empty() || isSelectionTool(stroke.tool) || isFilledShapeTool(stroke.tool)) return;
    PaintPointRun thinned;
    const int resolution = strokeCircleResolution(strokeRadiusPixels(stroke.size, width));
    const PassPrimitives shape(strokeRunForDrawing(stroke.points, width, height, resolution, thinned), stroke.size,
                               width, height);
    for (size_t i = 0; i < shape.count(); ++i) shape.append(mesh, i, colour);
}

void drawStrokeGeometry(const RKPaintStroke& stroke, float width, float height) {
    if (stroke.points.empty() || isSelectionTool(stroke.tool)) return;
    if (isFilledShapeTool(stroke.tool)) {
        buildFillPath(stroke, width, height).draw();
        return;
    }
    ofMesh mesh(OF_PRIMITIVE_TRIANGLES);
    appendStrokeGeometry(mesh, stroke, width, height, nullptr);
    if (mesh.getNumVertices() > 0) mesh.draw();
}

bool beginStrokeClipStencil(const RKPaintStroke& stroke, float width, float height) {
    const bool any = std::any_of(stroke.clips.begin(), stroke.clips.end(),
                                 [](const PaintStrokeClip& c) { return c.points.size() > 2; });
    if (!any) return false;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_BLEND);
    // Each clip marks the pixels it keeps the stroke from: the outside of a
    // normal clip (its polygon and the whole target filled by the odd rule),
    // the inside of an inverted one.
    glStencilFunc(GL_ALWAYS, GLint(kClipBlocked), 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(kClipBlocked);
    int drawn = 0;
    for (const PaintStrokeClip& clip : stroke.clips) {
        if (clip.points.size() <= 2) continue;
        if (drawn >= kMaxClipStencils) break;
        ofPath path;
        path.setFilled(true);
        path.setUseShapeColor(false);
        path.setPolyWindingMode(OF_POLY_WINDING_ODD);
        path.moveTo(clip.points[0].x * width, clip.points[0].y * height);
        for (size_t i = 1; i < clip.points.size(); ++i) {
            path.lineTo(clip.points[i].x * width, clip.points[i].y * height);
        }
        path.close();
        if (!clip.inverted) {
            path.moveTo(0.0f, 0.0f);
            path.lineTo(width, 0.0f);
            path.lineTo(width, height);
            path.lineTo(0.0f, height);
            path.close();
        }
        path.draw();
        ++drawn;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0x00);
    glStencilFunc(GL_EQUAL, 0, kClipBlocked);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ofEnableAlphaBlending();
    return true;
}

// ---- One stroke ----

void RKbox_paint::ensureStrokeScratch(float width, float height) {
    const int w = std::max(1, int(width));
    const int h = std::max(1, int(height));
    allocatePaintFramebuffer(strokeScratchFbo, strokeScratchMemory, w, h, strokeTargetSamples(w, h), true,
                             "stroke picture");
}

bool RKbox_paint::DrawAllowance::take(uint64_t work) {
    if (progressed && work > left) return false;
    charge(work);
    return true;
}

void RKbox_paint::DrawAllowance::charge(uint64_t work) {
    left = work >= left ? 0 : left - work;
    spent += work;
    progressed = true;
}

const PaintPointRun& RKbox_paint::CelRasterCursor::drawnRun(const RKPaintStroke& s, int resolution, float width,
                                                            float height) {
    if (runStroke != stroke || runResolution != resolution) {
        runThinned = &strokeRunForDrawing(s.points, width, height, resolution, thinned) == &thinned;
        runStroke = stroke;
        runResolution = resolution;
    }
    return runThinned ? thinned : s.points;
}

const RKPaintStroke* RKbox_paint::CelRasterCursor::current(const PaintStrokeList& strokes,
                                                           const std::vector<JoinedStroke>& joined) {
    if (joined.empty()) return stroke < strokes.size() ? &strokes[stroke] : nullptr;
    if (stroke >= joined.size()) return nullptr;
    const JoinedStroke& entry = joined[stroke];
    // A list that changed under a picture still being drawn ends it.
    if (entry.first >= strokes.size()) return nullptr;
    const RKPaintStroke& s = strokes[entry.first];
    if (entry.clips >= s.clips.size()) return &s;
    if (joinedOf != stroke) {
        joinedCopy = joinedStrokeOf(strokes, entry);
        joinedOf = stroke;
    }
    return &joinedCopy;
}

void RKbox_paint::CelRasterCursor::nextStroke() {
    ++stroke;
    pass = 0;
    primitive = 0;
    strokeBegun = false;
    passBegun = false;
    passValue = 0;
}

namespace {

// Draws the pass's primitives from the cursor on while the allowance lasts,
// in draws of at most kMaxStrokeVertices vertices. True when the pass is done.
template <class Allowance>
bool drawPassPrimitives(const PassPrimitives& shape, size_t& next, Allowance& allowance) {
    ofMesh mesh(OF_PRIMITIVE_TRIANGLES);
    bool stopped = false;
    while (next < shape.count()) {
        if (!allowance.take(shape.work(next))) {
            stopped = true;
            break;
        }
        shape.append(mesh, next, nullptr);
        ++next;
        if (mesh.getNumVertices() >= kMaxStrokeVertices) {
            mesh.draw();
            mesh.clear();
        }
    }
    if (mesh.getNumVertices() > 0) mesh.draw();
    return !stopped;
}

}  // namespace

bool RKbox_paint::rasterStrokePieces(float width, float height, const RKPaintStroke& s, StrokeRasterPath path,
                                     int32_t samples, CelRasterCursor& c, DrawAllowance& allowance) {
    const uint64_t pixels = uint64_t(std::max(1.0f, width)) * uint64_t(std::max(1.0f, height));
    const bool filled = isFilledShapeTool(s.tool);
    const int32_t passes = strokePassCount(s);
    // A pass's own cost, taken when it begins.
    const auto beginPass = [&](uint64_t extra) {
        if (c.passBegun) return true;
        if (!allowance.take(kPassWork + extra)) return false;
        c.passBegun = true;
        return true;
    };
    const auto passShape = [&](int32_t pass) {
        const float size = strokePassSize(s, pass);
        const int resolution = strokeCircleResolution(strokeRadiusPixels(size, width));
        return PassPrimitives(c.drawnRun(s, resolution, width, height), size, width, height);
    };
    switch (path) {
        case StrokeRasterPath::Nothing:
        case StrokeRasterPath::ClickFill:
        case StrokeRasterPath::PlainRun:
            return true;
        case StrokeRasterPath::PlainFill:
        case StrokeRasterPath::DirectFill:
            // A filled shape blends each sample once by itself.
            if (!allowance.take(strokeShapeWork(s, width, height))) return false;
            setCoverageBlend(s);
            drawStrokeGeometry(s, width, height);
            return true;
        case StrokeRasterPath::Direct: {
            if (filled) {
                if (!allowance.take(strokeShapeWork(s, width, height))) return false;
                setCoverageBlend(s);
                drawStrokeGeometry(s, width, height);
                return true;
            }
            if (!beginPass(0)) return false;
            setCoverageBlend(s);
            return drawPassPrimitives(passShape(0), c.primitive, allowance);
        }
        case StrokeRasterPath::DirectPasses: {
            // Straight into the target, each sample blended once per pass: the
            // stencil keeps the overlapping discs and quads of one pass from
            // blending twice. This gives what the scratch framebuffer would.
            setCoverageBlend(s);
            const ofColor colour = ofGetStyle().color;
            glEnable(GL_STENCIL_TEST);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            bool done = true;
            for (; c.pass < passes; ++c.pass) {
                // Every 127 passes the stencil is cleared.
                if (!beginPass(pixels * uint64_t(std::max(samples, 1)) / 127)) {
                    done = false;
                    break;
                }
                if (c.passValue == 0) c.passValue = c.stencil.next();
                if (passes > 1) {
                    const float g = float(unitToByte(1.0f / float(passes - c.pass))) / 255.0f;
                    ofSetColor(int(std::lround(colour.r * g)), int(std::lround(colour.g * g)),
                               int(std::lround(colour.b * g)), int(std::lround(colour.a * g)));
                }
                glStencilMask(StencilPasses::kPassBits);
                glStencilFunc(GL_NOTEQUAL, c.passValue, StencilPasses::kPassBits);
                if (!drawPassPrimitives(passShape(c.pass), c.primitive, allowance)) {
                    done = false;
                    break;
                }
                c.primitive = 0;
                c.passBegun = false;
                c.passValue = 0;
            }
            glDisable(GL_STENCIL_TEST);
            return done;
        }
        case StrokeRasterPath::Scratch:
            break;
    }
    ensureStrokeScratch(width, height);
    if (!strokeScratchFbo.isAllocated()) return true;
    const bool fresh = !c.strokeBegun;
    if (fresh) {
        // Clearing the scratch and laying it over the target.
        if (!allowance.take(pixels * uint64_t(std::max(samples, 1)) + kLayerPassWork)) return false;
        c.strokeBegun = true;
    }
    strokeScratchFbo.begin();
    if (fresh) ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    // The clips are written again for every piece; drawing leaves them as they are.
    const bool clipped = beginStrokeClipStencil(s, width, height);
    bool done = true;
    if (filled) {
        done = allowance.take(strokeShapeWork(s, width, height));
        if (done) {
            ofEnableAlphaBlending();
            ofSetColor(255, 255, 255, 255);
            drawStrokeGeometry(s, width, height);
        }
    } else {
        for (; c.pass < passes; ++c.pass) {
            if (!beginPass(0)) {
                done = false;
                break;
            }
            if (passes > 1) {
                // Sixteen shrinking passes, each adding 1/(16 - k) of coverage, so
                // the edge rises in nearly equal steps from the rim to the hard core.
                blendPremultiplied();
                const int g = unitToByte(1.0f / float(passes - c.pass));
                ofSetColor(g, g, g, g);
            } else {
                ofEnableAlphaBlending();
                ofSetColor(255, 255, 255, 255);
            }
            if (!drawPassPrimitives(passShape(c.pass), c.primitive, allowance)) {
                done = false;
                break;
            }
            c.primitive = 0;
            c.passBegun = false;
        }
    }
    if (clipped) {
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        ofEnableAlphaBlending();
    }
    if (!done) {
        // The coverage waits, unresolved, for the next piece.
        strokeScratchFbo.end(0, 0, 0, 0);
        return false;
    }
    strokeScratchFbo.end();
    setCoverageBlend(s);
    strokeScratchFbo.draw(0.0f, 0.0f, width, height);
    return true;
}

uint8_t RKbox_paint::StencilPasses::next() {
    static_assert(kPassBits == morvane::gl::kFillStencilBits);
    if (ref >= kPassBits) {
        // Every value has been used since the last clear: start over. A
        // scissor box would keep old values outside it.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(kPassBits);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
        ref = 0;
    }
    return ++ref;
}

void RKbox_paint::renderStroke(ofFbo& target, const RKPaintStroke& stroke) {
    if (!target.isAllocated() || stroke.points.empty()) return;
    ScopedPaintState state;
    const float width = target.getWidth();
    const float height = target.getHeight();
    const bool stencilled = &target == &layerScratchFbo;
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    CelRasterCursor cursor;
    DrawAllowance unbounded;
    rasterStrokePieces(width, height, stroke, strokeRasterPath(stroke, width, stencilled, false),
                       target.getNumSamples(), cursor, unbounded);
    target.end();
}

// ---- A cel ----

void RKbox_paint::renderCelStrokes(ofFbo& target, const PaintStrokeList& strokes) {
    if (!target.isAllocated() || strokes.empty()) return;
    const std::vector<JoinedStroke> joined = joinSplitFragments(strokes);
    CelRasterCursor cursor;
    DrawAllowance unbounded;
    rasterCelStrokes(target, strokes, joined, cursor, unbounded);
}

bool RKbox_paint::rasterCelStrokes(ofFbo& target, const PaintStrokeList& list,
                                   const std::vector<JoinedStroke>& joined, CelRasterCursor& c,
                                   DrawAllowance& allowance) {
    if (!target.isAllocated()) return true;
    ScopedPaintState state;
    const float width = target.getWidth();
    const float height = target.getHeight();
    const int32_t samples = target.getNumSamples();
    // The layer scratch framebuffer has a stencil buffer for direct passes.
    const bool stencilled = &target == &layerScratchFbo;
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    // Consecutive plain opaque strokes go into one run, drawn in batches of at
    // most kMaxStrokeVertices vertices whatever the cel holds.
    ofMesh run(OF_PRIMITIVE_TRIANGLES);
    const auto flush = [&] {
        if (run.getNumVertices() == 0) return;
        blendPremultiplied();
        run.draw();
        run.clear();
    };
    bool stopped = false;
    while (!stopped) {
        const RKPaintStroke* at = c.current(list, joined);
        if (at == nullptr) break;
        const RKPaintStroke& s = *at;
        const StrokeRasterPath path = strokeRasterPath(s, width, stencilled);
        if (path == StrokeRasterPath::ClickFill) {
            // Each click fill reads the picture back and floods it, so a cel
            // heavy in them is bounded in the work one drawing can take.
            if (!allowance.take(strokeRasterWork(s, width, height, samples, stencilled))) break;
            flush();
            target.end();
            if (++c.clickFills <= kMaxClickFillsPerCel) {
                renderClickFill(target, s);
            } else if (!clickFillLimitWarned) {
                clickFillLimitWarned = true;
                ofLogWarning("RKbox_paint") << nombre << ": a cel holds more than " << kMaxClickFillsPerCel
                                            << " click fills; the later ones are not drawn";
            }
            target.begin();
            ofSetRectMode(OF_RECTMODE_CORNER);
        } else if (path == StrokeRasterPath::PlainRun) {
            const ofFloatColor opaque(std::clamp(s.color.r, 0.0f, 1.0f), std::clamp(s.color.g, 0.0f, 1.0f),
                                      std::clamp(s.color.b, 0.0f, 1.0f), 1.0f);
            const int resolution = strokeCircleResolution(strokeRadiusPixels(s.size, width));
            const PassPrimitives shape(c.drawnRun(s, resolution, width, height), s.size, width, height);
            while (c.primitive < shape.count()) {
                if (!allowance.take(shape.work(c.primitive))) {
                    stopped = true;
                    break;
                }
                shape.append(run, c.primitive, &opaque);
                ++c.primitive;
                if (run.getNumVertices() >= kMaxStrokeVertices) flush();
            }
        } else if (path == StrokeRasterPath::PlainFill) {
            // Filled shapes draw through the stencil, not as part of the run.
            if (!allowance.take(strokeShapeWork(s, width, height))) break;
            flush();
            blendPremultiplied();
            ofSetColor(premultipliedBytes(ofFloatColor(std::clamp(s.color.r, 0.0f, 1.0f),
                                                       std::clamp(s.color.g, 0.0f, 1.0f),
                                                       std::clamp(s.color.b, 0.0f, 1.0f), 1.0f)));
            drawStrokeGeometry(s, width, height);
        } else if (path != StrokeRasterPath::Nothing) {
            flush();
            stopped = !rasterStrokePieces(width, height, s, path, samples, c, allowance);
        }
        if (!stopped) c.nextStroke();
    }
    flush();
    const bool done = c.current(list, joined) == nullptr;
    // A picture drawn in pieces is resolved once, when whole.
    if (done) {
        target.end();
    } else {
        target.end(0, 0, 0, 0);
    }
    return done;
}

// ---- Editor preview ----

void RKbox_paint::drawStrokeInRect(const RKPaintStroke& stroke, float x, float y, float w, float h) {
    if (stroke.points.empty()) return;
    ofPushMatrix();
    ofTranslate(x, y);
    const ofColor c = ofGetStyle().color;
    const int32_t passes = strokePassCount(stroke);
    if (passes > 1) {
        const ofColor saved = c;
        for (int32_t i = 0; i < passes; ++i) {
            const int n = passes - i;
            RKPaintStroke pass = stroke;
            pass.size = strokePassSize(stroke, i);
            ofSetColor(c.r / n, c.g / n, c.b / n, c.a / n);
            drawStrokeGeometry(pass, w, h);
        }
        ofSetColor(saved);
    } else {
        drawStrokeGeometry(stroke, w, h);
    }
    ofPopMatrix();
}

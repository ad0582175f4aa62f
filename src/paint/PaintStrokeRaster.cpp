// Strokes into framebuffers: a stroke's shape as triangles, the clip stencil,
// one stroke through the scratch framebuffer (soft edge, clips, erase) and a
// cel's strokes in order, consecutive plain opaque strokes in one draw.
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
// Hard and opaque from these values on.
constexpr float kOpaque = 0.999f;
constexpr int kSoftPasses = 16;
constexpr float kMinSoftCore = 0.025f;
// Targets narrower than this skip the scratch framebuffer for hard strokes.
constexpr float kSmallTarget = 256.0f;
constexpr int kMaxClipStencils = 255;
// Stencil bit of the pixels some clip keeps the stroke from; filled shapes
// count in the bits below it.
constexpr GLuint kClipBlocked = morvane::gl::kUserStencilBit;

// Brush-like strokes up to this many points are drawn point for point; longer
// runs are thinned to a quarter pixel at the target size first (a mouse or pen
// gives a point per event, many of them closer together than a pixel).
constexpr size_t kThinFromPoints = 256;
constexpr float kThinTolerancePixels = 0.25f;

bool isSelectionOutline(int32_t tool) {
    return tool == int32_t(PaintTool::RectSelection) || tool == int32_t(PaintTool::FreeSelection);
}

bool isFilledShape(int32_t tool) {
    return tool == int32_t(PaintTool::Pen) || tool == int32_t(PaintTool::BucketRegion);
}

bool hasSoftEdge(const RKPaintStroke& s) {
    return s.hardness < kOpaque && (s.tool == int32_t(PaintTool::Brush) || s.tool == int32_t(PaintTool::Eraser));
}

// Drawn straight into the target with the others of its run.
bool isPlainOpaque(const RKPaintStroke& s) {
    return s.tool != int32_t(PaintTool::ClickFill) && !isSelectionOutline(s.tool) && s.clips.empty() && !s.erase &&
           s.color.a >= kOpaque && s.hardness >= kOpaque;
}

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
    if (points.size() <= std::min(kThinFromPoints, budget)) return points;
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

void appendStrokeGeometry(ofMesh& mesh, const RKPaintStroke& stroke, float width, float height,
                          const ofFloatColor* colour) {
    if (stroke.points.empty() || isSelectionOutline(stroke.tool) || isFilledShape(stroke.tool)) return;
    const float r = std::max(0.5f, width * stroke.size);
    const int resolution = std::clamp(int(r * 1.5f), 12, 64);
    PaintPointRun thinned;
    const PaintPointRun& pts = strokeRunForDrawing(stroke.points, width, height, resolution, thinned);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const float x0 = pts[i].x * width, y0 = pts[i].y * height;
        const float x1 = pts[i + 1].x * width, y1 = pts[i + 1].y * height;
        const float length = std::hypot(x1 - x0, y1 - y0);
        if (!(length >= 0.0001f)) continue;
        const float nx = -(y1 - y0) / length;
        const float ny = (x1 - x0) / length;
        const float r0 = r * pts[i].w;
        const float r1 = r * pts[i + 1].w;
        const float ax = x0 + r0 * nx, ay = y0 + r0 * ny;
        const float bx = x0 - r0 * nx, by = y0 - r0 * ny;
        const float cx = x1 + r1 * nx, cy = y1 + r1 * ny;
        const float dx = x1 - r1 * nx, dy = y1 - r1 * ny;
        addVertex(mesh, ax, ay, colour);
        addVertex(mesh, bx, by, colour);
        addVertex(mesh, cx, cy, colour);
        addVertex(mesh, bx, by, colour);
        addVertex(mesh, dx, dy, colour);
        addVertex(mesh, cx, cy, colour);
    }
    // Discs round the joints and both ends.
    for (const RKPaintPoint& p : pts) addDisc(mesh, p.x * width, p.y * height, r * p.w, resolution, colour);
}

void drawStrokeGeometry(const RKPaintStroke& stroke, float width, float height) {
    if (stroke.points.empty() || isSelectionOutline(stroke.tool)) return;
    if (isFilledShape(stroke.tool)) {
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

void RKbox_paint::rasterStrokeOntoBoundTarget(float width, float height, const RKPaintStroke& s,
                                              StencilPasses* stencil) {
    if (s.points.empty() || isSelectionOutline(s.tool)) return;
    if (width < kSmallTarget && s.clips.empty() && s.hardness >= kOpaque) {
        setCoverageBlend(s);
        drawStrokeGeometry(s, width, height);
        return;
    }
    if (stencil != nullptr && s.clips.empty() && isFilledShape(s.tool)) {
        // A filled shape blends each sample once by itself.
        setCoverageBlend(s);
        drawStrokeGeometry(s, width, height);
        return;
    }
    if (stencil != nullptr && s.clips.empty() && (s.hardness >= kOpaque || s.color.a >= kOpaque)) {
        // Straight into the target, each sample blended once per pass: the
        // stencil keeps the overlapping discs and quads of one pass from
        // blending twice. This gives what the scratch framebuffer would.
        setCoverageBlend(s);
        const ofColor colour = ofGetStyle().color;
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        const auto pass = [&](const RKPaintStroke& shape) {
            const uint8_t ref = stencil->next();
            glStencilMask(StencilPasses::kPassBits);
            glStencilFunc(GL_NOTEQUAL, ref, StencilPasses::kPassBits);
            drawStrokeGeometry(shape, width, height);
        };
        if (hasSoftEdge(s)) {
            const float core = std::max(s.hardness, kMinSoftCore);
            for (int k = 0; k < kSoftPasses; ++k) {
                RKPaintStroke shape = s;
                shape.size = s.size * (1.0f + (core - 1.0f) * float(k) / float(kSoftPasses - 1));
                const float g = float(unitToByte(1.0f / float(kSoftPasses - k))) / 255.0f;
                ofSetColor(int(std::lround(colour.r * g)), int(std::lround(colour.g * g)),
                           int(std::lround(colour.b * g)), int(std::lround(colour.a * g)));
                pass(shape);
            }
        } else {
            pass(s);
        }
        glDisable(GL_STENCIL_TEST);
        return;
    }
    ensureStrokeScratch(width, height);
    if (!strokeScratchFbo.isAllocated()) return;
    strokeScratchFbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    const bool clipped = beginStrokeClipStencil(s, width, height);
    if (hasSoftEdge(s)) {
        // Sixteen shrinking passes, each adding 1/(16 - k) of coverage, so the
        // edge rises in nearly equal steps from the rim to the hard core.
        blendPremultiplied();
        const float core = std::max(s.hardness, kMinSoftCore);
        for (int k = 0; k < kSoftPasses; ++k) {
            RKPaintStroke pass = s;
            pass.size = s.size * (1.0f + (core - 1.0f) * float(k) / float(kSoftPasses - 1));
            const int g = unitToByte(1.0f / float(kSoftPasses - k));
            ofSetColor(g, g, g, g);
            drawStrokeGeometry(pass, width, height);
        }
    } else {
        ofEnableAlphaBlending();
        ofSetColor(255, 255, 255, 255);
        drawStrokeGeometry(s, width, height);
    }
    if (clipped) {
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        ofEnableAlphaBlending();
    }
    strokeScratchFbo.end();
    setCoverageBlend(s);
    strokeScratchFbo.draw(0.0f, 0.0f, width, height);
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
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    StencilPasses passes;
    rasterStrokeOntoBoundTarget(target.getWidth(), target.getHeight(), stroke,
                                &target == &layerScratchFbo ? &passes : nullptr);
    target.end();
}

// ---- A cel ----

void RKbox_paint::renderCelStrokes(ofFbo& target, const PaintStrokeList& strokes) {
    if (!target.isAllocated() || strokes.empty()) return;
    const bool anyClips =
        std::any_of(strokes.begin(), strokes.end(), [](const RKPaintStroke& s) { return !s.clips.empty(); });
    PaintStrokeList joined;
    if (anyClips) joined = mergeSplitFragments(strokes);
    const PaintStrokeList& list = anyClips ? joined : strokes;

    ScopedPaintState state;
    const float width = target.getWidth();
    const float height = target.getHeight();
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    // The layer scratch framebuffer has a stencil buffer for direct passes.
    StencilPasses passes;
    StencilPasses* stencil = &target == &layerScratchFbo ? &passes : nullptr;
    ofMesh run(OF_PRIMITIVE_TRIANGLES);
    const auto flush = [&] {
        if (run.getNumVertices() == 0) return;
        blendPremultiplied();
        run.draw();
        run.clear();
    };
    int clickFills = 0;
    for (const RKPaintStroke& s : list) {
        if (s.tool == int32_t(PaintTool::ClickFill)) {
            // Each click fill reads the picture back and floods it, so a cel
            // heavy in them is bounded in the work one drawing can take.
            flush();
            target.end();
            if (++clickFills <= kMaxClickFillsPerCel) {
                renderClickFill(target, s);
            } else if (!clickFillLimitWarned) {
                clickFillLimitWarned = true;
                ofLogWarning("RKbox_paint") << nombre << ": a cel holds more than " << kMaxClickFillsPerCel
                                            << " click fills; the later ones are not drawn";
            }
            target.begin();
            ofSetRectMode(OF_RECTMODE_CORNER);
            continue;
        }
        if (isPlainOpaque(s)) {
            const ofFloatColor opaque(std::clamp(s.color.r, 0.0f, 1.0f), std::clamp(s.color.g, 0.0f, 1.0f),
                                      std::clamp(s.color.b, 0.0f, 1.0f), 1.0f);
            if (isFilledShape(s.tool)) {
                // Filled shapes draw through the stencil, not as part of the run.
                flush();
                blendPremultiplied();
                ofSetColor(premultipliedBytes(opaque));
                drawStrokeGeometry(s, width, height);
            } else {
                appendStrokeGeometry(run, s, width, height, &opaque);
            }
            continue;
        }
        flush();
        rasterStrokeOntoBoundTarget(width, height, s, stencil);
    }
    flush();
    target.end();
}

// ---- Editor preview ----

void RKbox_paint::drawStrokeInRect(const RKPaintStroke& stroke, float x, float y, float w, float h) {
    if (stroke.points.empty()) return;
    ofPushMatrix();
    ofTranslate(x, y);
    const ofColor c = ofGetStyle().color;
    if (hasSoftEdge(stroke)) {
        const ofColor saved = c;
        const float core = std::max(stroke.hardness, kMinSoftCore);
        for (int i = 0; i < kSoftPasses; ++i) {
            const int n = kSoftPasses - i;
            RKPaintStroke pass = stroke;
            pass.size = stroke.size * (1.0f + (core - 1.0f) * float(i) / float(kSoftPasses - 1));
            ofSetColor(c.r / n, c.g / n, c.b / n, c.a / n);
            drawStrokeGeometry(pass, w, h);
        }
        ofSetColor(saved);
    } else {
        drawStrokeGeometry(stroke, w, h);
    }
    ofPopMatrix();
}

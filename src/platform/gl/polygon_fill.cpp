#include "platform/gl/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/renderer.h"
#include "platform/log.h"

namespace morvane::gl {
namespace {

struct Bounds {
    glm::vec2 min{std::numeric_limits<float>::max()};
    glm::vec2 max{std::numeric_limits<float>::lowest()};
    bool empty() const { return !(min.x <= max.x && min.y <= max.y); }
};

// Everything the fill changes, put back as it was on every path.
class ScopedStencilState {
public:
    ScopedStencilState() {
        enabled_ = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
        cull_ = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
        glGetIntegerv(GL_STENCIL_FUNC, &func_);
        glGetIntegerv(GL_STENCIL_REF, &ref_);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask_);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask_);
        glGetIntegerv(GL_STENCIL_FAIL, &fail_);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail_);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        if (cull_) glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST);
    }
    ~ScopedStencilState() {
        if (enabled_) {
            glEnable(GL_STENCIL_TEST);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        if (cull_) glEnable(GL_CULL_FACE);
        glStencilFunc(GLenum(func_), ref_, GLuint(valueMask_));
        glStencilMask(GLuint(writeMask_));
        glStencilOp(GLenum(fail_), GLenum(depthFail_), GLenum(pass_));
        restoreColourMask();
    }
    ScopedStencilState(const ScopedStencilState&) = delete;
    ScopedStencilState& operator=(const ScopedStencilState&) = delete;

    void restoreColourMask() const { glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]); }

    // The caller's own test, on its bit.
    bool callerTests() const { return enabled_; }
    GLenum callerFunc() const { return GLenum(func_); }
    GLint callerRef() const { return ref_ & GLint(kUserStencilBit); }
    GLuint callerMask() const { return GLuint(valueMask_) & kUserStencilBit; }
    GLuint callerWriteMask() const { return GLuint(writeMask_) & kUserStencilBit; }
    GLenum callerPass() const { return GLenum(pass_); }

private:
    bool enabled_ = false;
    bool cull_ = false;
    GLint func_ = GL_ALWAYS, ref_ = 0, valueMask_ = 0xFF, writeMask_ = 0xFF;
    GLint fail_ = GL_KEEP, depthFail_ = GL_KEEP, pass_ = GL_KEEP;
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

bool targetHasStencil() {
    if (ofFbo* fbo = currentFramebufferOwner()) return fbo->ensureStencil();
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    GLint bits = 0;
    if (bound == 0) {
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                              &bits);
    } else {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        }
    }
    return bits >= 8;
}

// Signed pixels of the target per square unit of the current coordinates
// (negative when the drawing is mirrored on its way to the target).
double pixelsPerUnit() {
    const glm::mat4 m = ofGetCurrentMatrix(OF_MATRIX_PROJECTION) * ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
    const ofRectangle view = ofGetCurrentViewport();
    const double det = double(m[0][0]) * double(m[1][1]) - double(m[0][1]) * double(m[1][0]);
    return det * 0.25 * double(view.width) * double(view.height);
}

// Triangles whose windings add up to the contour's: every other point is cut
// off as a small triangle with its two neighbours, and the same is done again
// with the points left until three remain. As many triangles as a fan, but
// most of them small and near the outline, which is cheaper to draw than a
// fan's long slivers. Returns the area the triangles sweep.
double addTriangles(const std::vector<glm::vec2>& contour, size_t step, std::vector<glm::vec3>& out) {
    std::vector<glm::vec2> ring;
    ring.reserve(contour.size() / step + 1);
    for (size_t i = 0; i < contour.size(); i += step) ring.push_back(contour[i]);
    double twice = 0.0;
    const auto add = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        out.emplace_back(a, 0.0f);
        out.emplace_back(b, 0.0f);
        out.emplace_back(c, 0.0f);
        const glm::dvec2 u = glm::dvec2(b) - glm::dvec2(a);
        const glm::dvec2 v = glm::dvec2(c) - glm::dvec2(a);
        twice += std::abs(u.x * v.y - u.y * v.x);
    };
    std::vector<glm::vec2> next;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        next.clear();
        for (size_t i = 0; i < n; i += 2) {
            next.push_back(ring[i]);
            if (i + 1 < n) add(ring[i], ring[i + 1], ring[(i + 2) % n]);
        }
        ring.swap(next);
    }
    if (ring.size() == 3) add(ring[0], ring[1], ring[2]);
    return 0.5 * twice;
}

void drawTriangles(const std::vector<glm::vec3>& vertices) {
    VertexInput input;
    input.mode = GL_TRIANGLES;
    input.positions = vertices;
    drawVertices(input);
}

// Zeroes the counts the rule leaves outside, so that every count still set
// after this means inside.
void keepOnlyInside(ofPolyWindingMode rule, const std::vector<glm::vec3>& cover) {
    glStencilMask(kFillStencilBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    const auto zeroWhere = [&](GLenum func, GLint ref) {
        glStencilFunc(func, ref, kFillStencilBits);
        drawTriangles(cover);
    };
    switch (rule) {
        case OF_POLY_WINDING_POSITIVE: zeroWhere(GL_LEQUAL, 64); break;   // 64 <= count: negative
        case OF_POLY_WINDING_NEGATIVE: zeroWhere(GL_GREATER, 64); break;  // count < 64: zero or positive
        case OF_POLY_WINDING_ABS_GEQ_TWO:
            zeroWhere(GL_EQUAL, 1);
            zeroWhere(GL_EQUAL, 127);
            break;
        default: break;
    }
}

}  // namespace

void fillPolygons(const std::vector<std::vector<glm::vec2>>& input, ofPolyWindingMode rule) {
    std::vector<std::vector<glm::vec2>> contours;
    Bounds bounds;
    size_t points = 0;
    for (const auto& contour : input) {
        std::vector<glm::vec2> kept;
        kept.reserve(contour.size());
        for (const glm::vec2& p : contour) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            kept.push_back(p);
            bounds.min = glm::min(bounds.min, p);
            bounds.max = glm::max(bounds.max, p);
        }
        if (kept.size() < 3) continue;
        points += kept.size();
        contours.push_back(std::move(kept));
    }
    if (contours.empty() || bounds.empty()) return;

    // Bound the work: the triangles sweep their area once per sample.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const double scale = pixelsPerUnit();
    const double pixelCost = std::abs(scale) * double(std::max(1, samples));
    size_t step = 1;
    std::vector<glm::vec3> triangles;
    while (true) {
        triangles.clear();
        triangles.reserve(3 * (points / step + contours.size()));
        double area = 0.0;
        for (const auto& c : contours) area += addTriangles(c, step, triangles);
        if (area * pixelCost <= kMaxFanPixels || points / (step * 2) < 3) break;
        step *= 2;
    }
    if (step > 1) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ofLogWarning("ofPath") << "a filled shape of " << points
                                   << " points sweeps too much of the target; it is drawn from every " << step
                                   << "th point";
        }
    }
    if (triangles.empty()) return;

    if (!targetHasStencil()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ofLogError("ofPath") << "filled shapes need a stencil buffer on the target; drawn as plain triangles";
        }
        drawTriangles(triangles);
        return;
    }

    // A pixel's margin around the bounds keeps every sample the triangles touch
    // under the rectangle whatever the rounding of the corners.
    const float margin = std::abs(scale) > 1e-12 ? float(1.0 / std::sqrt(std::abs(scale))) : 1.0f;
    const glm::vec2 lo = bounds.min - margin;
    const glm::vec2 hi = bounds.max + margin;
    const std::vector<glm::vec3> cover = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0},
                                          {lo.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};

    // The passes below change stencil state the draw batches do not follow.
    ScopedUnbatchedDraws unbatched;
    ScopedStencilState saved;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    // Start from zero counts under the shape, whatever was left there.
    glStencilMask(kFillStencilBits);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    drawTriangles(cover);

    // Count windings: a triangle turning one way adds one, the other way
    // takes one away, so each pixel ends with its winding number (modulo 128).
    // Front faces are counter-clockwise on the target, which is
    // counter-clockwise in y-up terms unless the drawing is mirrored.
    // The odd rule needs only the lowest bit, flipped by every triangle, which
    // leaves nothing behind once the cover has cleared what it drew.
    if (rule == OF_POLY_WINDING_ODD) {
        glStencilMask(1u);
        glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
    } else {
        const GLenum up = scale >= 0.0 ? GL_FRONT : GL_BACK;
        const GLenum down = scale >= 0.0 ? GL_BACK : GL_FRONT;
        glStencilOpSeparate(up, GL_KEEP, GL_INCR_WRAP, GL_INCR_WRAP);
        glStencilOpSeparate(down, GL_KEEP, GL_DECR_WRAP, GL_DECR_WRAP);
    }
    drawTriangles(triangles);

    keepOnlyInside(rule, cover);

    if (saved.callerTests()) {
        // Where the caller's own test fails nothing is inside.
        glStencilMask(kFillStencilBits);
        glStencilFunc(saved.callerFunc(), saved.callerRef(), saved.callerMask());
        glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
        drawTriangles(cover);
    }

    // Cover: the colour where the count says inside. Odd takes the lowest bit
    // of the count, the other rules any count left.
    const GLuint insideMask = rule == OF_POLY_WINDING_ODD ? 1u : kFillStencilBits;
    const bool callerWrites = saved.callerTests() && saved.callerPass() != GL_KEEP && saved.callerWriteMask() != 0;
    saved.restoreColourMask();
    glStencilFunc(GL_NOTEQUAL, saved.callerTests() ? saved.callerRef() : 0, insideMask);
    if (callerWrites) {
        glStencilMask(saved.callerWriteMask());
        glStencilOp(GL_KEEP, GL_KEEP, saved.callerPass());
    } else {
        glStencilMask(kFillStencilBits);
        glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    }
    drawTriangles(cover);
    if (callerWrites) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(kFillStencilBits);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        drawTriangles(cover);
    }
}

}  // namespace morvane::gl

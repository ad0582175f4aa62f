// The renderer state behind graphics.h and renderer.h: target, viewport,
// matrices, style, background, user program stack, built-in programs and the
// vertex submission every drawing call ends in.
//
// Index:
//   ---- State ----
//   ---- Built-in programs ----
//   ---- Targets, viewport, projection ----
//   ---- User programs and draw texture ----
//   ---- Frame ----
//   ---- Matrices ----
//   ---- Style ----
//   ---- Vertex submission ----
//   ---- Wide lines ----

#include "platform/gl/renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/window.h"

namespace morvane::gl {
namespace {

static_assert(sizeof(ofFloatColor) == 4 * sizeof(float), "colours are sent to GL as four floats");

// ---- State ----

struct Target {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    // Framebuffer targets keep the top row of the picture in GL row 0.
    bool topRowFirst = false;
};

struct View {
    ofRectangle viewport;
    glm::mat4 projection{1.0f};
    glm::mat4 modelview{1.0f};
};

struct SavedTarget {
    Target target;
    View view;
    std::vector<glm::mat4> matrixStack;
};

struct State {
    bool initialised = false;
    Target target;
    View view;
    std::vector<glm::mat4> matrixStack;
    std::vector<View> viewStack;
    std::vector<SavedTarget> targetStack;
    ofStyle style;
    std::vector<ofStyle> styleStack;
    bool backgroundAuto = true;
    bool depthTest = false;
    bool normalizedTexCoords = true;
    bool arbTex = false;
    std::vector<std::shared_ptr<Program>> userPrograms;
    GLuint drawTexture = 0;
    bool forceLineQuads = false;
    float maxLineWidth = -1.0f;  // asked of GL on first use
};

State& state() {
    static State s;
    // A new set of contexts starts from a fresh state: programs and textures
    // the old state named died with the old contexts.
    static uint64_t generation = ofGetGLGeneration();
    if (generation != ofGetGLGeneration()) {
        generation = ofGetGLGeneration();
        s = State();
    }
    return s;
}

glm::mat4 screenOrtho(float w, float h, bool topRowFirst, float nearDist, float farDist) {
    // Row 0 of a framebuffer target is the top of the picture, so y = 0 maps
    // to the bottom of clip space there and to the top on the window.
    return topRowFirst ? glm::ortho(0.0f, w, 0.0f, h, nearDist, farDist) : glm::ortho(0.0f, w, h, 0.0f, nearDist, farDist);
}

void applyGlViewport() {
    const State& s = state();
    const ofRectangle& v = s.view.viewport;
    const int x = int(std::lround(v.x));
    const int w = int(std::lround(v.width));
    const int h = int(std::lround(v.height));
    const int top = int(std::lround(v.y));
    const int y = s.target.topRowFirst ? top : s.target.height - (top + h);
    glViewport(x, y, w, h);
}

// Seeds the state from the context when drawing starts before any frame did
// (tests and set-up code draw into framebuffers without a main loop).
void ensureInitialised() {
    State& s = state();
    if (s.initialised || !ofHasCurrentGLContext()) return;
    s.initialised = true;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    s.target = Target{0, vp[0] + vp[2], vp[1] + vp[3], false};
    s.view.viewport = ofRectangle(0.0f, 0.0f, float(s.target.width), float(s.target.height));
    s.view.projection = screenOrtho(float(s.target.width), float(s.target.height), false, -10000.0f, 10000.0f);
    s.view.modelview = glm::mat4(1.0f);
    ofSetStyle(s.style);
}

// ---- Built-in programs ----

const char* kVertexSource = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
uniform mat4 textureMatrix;
in vec4 position;
in vec4 color;
in vec2 texcoord;
out vec4 colorVarying;
out vec2 texCoordVarying;
void main() {
    colorVarying = color;
    texCoordVarying = (textureMatrix * vec4(texcoord, 0.0, 1.0)).xy;
    gl_Position = modelViewProjectionMatrix * position;
}
)";

const char* kSolidFragmentSource = R"(#version 150
in vec4 colorVarying;
out vec4 fragColor;
void main() {
    fragColor = colorVarying;
}
)";

const char* kTexturedFragmentSource = R"(#version 150
uniform sampler2D src_tex_unit0;
in vec4 colorVarying;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() {
    fragColor = texture(src_tex_unit0, texCoordVarying) * colorVarying;
}
)";

GLuint compileBuiltIn(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        ofLogError("ofGLRenderer") << "built-in shader does not compile: " << log;
    }
    return shader;
}

std::shared_ptr<Program> linkBuiltIn(const char* fragmentSource) {
    const GLuint program = glCreateProgram();
    const GLuint vs = compileBuiltIn(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fs = compileBuiltIn(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kPositionAttribute, "position");
    glBindAttribLocation(program, kColorAttribute, "color");
    glBindAttribLocation(program, kNormalAttribute, "normal");
    glBindAttribLocation(program, kTexCoordAttribute, "texcoord");
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        ofLogError("ofGLRenderer") << "built-in program does not link: " << log;
    }
    return std::make_shared<Program>(program);
}

// Programs are shared between the contexts of the application's windows, so
// one pair serves them all; a new set of contexts gets a new pair.
Program& solidProgram() {
    static std::shared_ptr<Program> p;
    if (!p || p->generation() != ofGetGLGeneration()) p = linkBuiltIn(kSolidFragmentSource);
    return *p;
}
Program& texturedProgram() {
    static std::shared_ptr<Program> p;
    if (!p || p->generation() != ofGetGLGeneration()) p = linkBuiltIn(kTexturedFragmentSource);
    return *p;
}

void setStandardUniforms(Program& program, bool textured) {
    const State& s = state();
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    const glm::mat4 identity(1.0f);
    const ofFloatColor c(s.style.color);
    if (GLint loc = program.uniformLocation("modelViewProjectionMatrix"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(mvp));
    if (GLint loc = program.uniformLocation("modelViewMatrix"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(s.view.modelview));
    if (GLint loc = program.uniformLocation("projectionMatrix"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(s.view.projection));
    if (GLint loc = program.uniformLocation("textureMatrix"); loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(identity));
    if (GLint loc = program.uniformLocation("globalColor"); loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
    if (textured) {
        if (GLint loc = program.uniformLocation("src_tex_unit0"); loc >= 0) glUniform1i(loc, 0);
    }
}

}  // namespace

Program::Program(GLuint id) : id_(id), generation_(ofGetGLGeneration()) {}

Program::~Program() {
    if (id_ != 0 && ofGLObjectsAlive(generation_)) glDeleteProgram(id_);
}

GLint Program::uniformLocation(const std::string& name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = id_ != 0 ? glGetUniformLocation(id_, name.c_str()) : -1;
    locations_.emplace(name, loc);
    return loc;
}

// ---- Targets, viewport, projection ----

void pushFramebufferTarget(GLuint fbo, int width, int height) {
    ensureInitialised();
    State& s = state();
    s.targetStack.push_back(SavedTarget{s.target, s.view, s.matrixStack});
    ofPushStyle();
    s.target = Target{fbo, width, height, true};
    s.matrixStack.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    s.view.viewport = ofRectangle(0.0f, 0.0f, float(width), float(height));
    applyGlViewport();
    ofSetupScreen();
}

void popFramebufferTarget() {
    State& s = state();
    if (s.targetStack.empty()) return;
    SavedTarget saved = std::move(s.targetStack.back());
    s.targetStack.pop_back();
    s.target = saved.target;
    s.view = saved.view;
    s.matrixStack = std::move(saved.matrixStack);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    applyGlViewport();
    ofPopStyle();
}

GLuint currentFramebuffer() {
    ensureInitialised();
    return state().target.framebuffer;
}

void finishBeforeReadBack() { glFinish(); }

// ---- User programs and draw texture ----

void pushUserProgram(std::shared_ptr<Program> program) {
    if (!program) return;
    glUseProgram(program->id());
    state().userPrograms.push_back(std::move(program));
}

void popUserProgram(const Program* program) {
    auto& stack = state().userPrograms;
    if (stack.empty() || stack.back().get() != program) return;
    stack.pop_back();
    glUseProgram(stack.empty() ? 0 : stack.back()->id());
}

Program* activeUserProgram() {
    auto& stack = state().userPrograms;
    return stack.empty() ? nullptr : stack.back().get();
}

void setDrawTexture(GLuint id) { state().drawTexture = id; }
GLuint drawTexture() { return state().drawTexture; }

void setForceLineQuads(bool force) { state().forceLineQuads = force; }

}  // namespace morvane::gl

using morvane::gl::state;

void ofViewport(float x, float y, float width, float height) {
    morvane::gl::ensureInitialised();
    auto& s = state();
    if (width <= 0.0f || height <= 0.0f) {
        x = 0.0f;
        y = 0.0f;
        width = float(s.target.width);
        height = float(s.target.height);
    }
    s.view.viewport = ofRectangle(x, y, width, height);
    morvane::gl::applyGlViewport();
}

void ofViewport(const ofRectangle& viewport) { ofViewport(viewport.x, viewport.y, viewport.width, viewport.height); }

ofRectangle ofGetCurrentViewport() {
    morvane::gl::ensureInitialised();
    return state().view.viewport;
}

int ofGetViewportWidth() { return int(ofGetCurrentViewport().width); }
int ofGetViewportHeight() { return int(ofGetCurrentViewport().height); }

void ofSetupScreen() { ofSetupScreenOrtho(); }

void ofSetupScreenOrtho(float width, float height, float nearDist, float farDist) {
    morvane::gl::ensureInitialised();
    auto& s = state();
    if (width < 0.0f) width = s.view.viewport.width;
    if (height < 0.0f) height = s.view.viewport.height;
    s.view.projection = morvane::gl::screenOrtho(width, height, s.target.topRowFirst, nearDist, farDist);
    s.view.modelview = glm::mat4(1.0f);
}

void ofSetupScreenPerspective(float width, float height, float fovDeg, float nearDist, float farDist) {
    morvane::gl::ensureInitialised();
    auto& s = state();
    if (width < 0.0f) width = s.view.viewport.width;
    if (height < 0.0f) height = s.view.viewport.height;
    if (width <= 0.0f || height <= 0.0f) return;
    const float halfFov = glm::radians(fovDeg) * 0.5f;
    const float eyeDistance = (height * 0.5f) / std::tan(halfFov);
    if (nearDist <= 0.0f) nearDist = eyeDistance / 10.0f;
    if (farDist <= 0.0f) farDist = eyeDistance * 10.0f;
    glm::mat4 projection = glm::perspective(glm::radians(fovDeg), width / height, nearDist, farDist);
    // Looking at the centre of the picture with y pointing down on screen; on a
    // framebuffer target the picture is upside down in GL terms, as with the
    // orthographic set-up.
    const glm::vec3 centre(width * 0.5f, height * 0.5f, 0.0f);
    const glm::vec3 eye = centre + glm::vec3(0.0f, 0.0f, eyeDistance);
    const glm::vec3 up = s.target.topRowFirst ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, -1.0f, 0.0f);
    glm::mat4 view = glm::lookAt(eye, centre, up);
    if (!s.target.topRowFirst) {
        // lookAt with up = -y mirrors x; undo it so x still grows to the right.
        projection = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * projection;
    }
    s.view.projection = projection * view;
    s.view.modelview = glm::mat4(1.0f);
}

void ofPushView() {
    morvane::gl::ensureInitialised();
    state().viewStack.push_back(state().view);
}

void ofPopView() {
    auto& s = state();
    if (s.viewStack.empty()) return;
    s.view = s.viewStack.back();
    s.viewStack.pop_back();
    morvane::gl::applyGlViewport();
}

// ---- Frame ----

void ofRendererStartFrame(int width, int height) {
    auto& s = state();
    s.initialised = true;
    s.targetStack.clear();
    s.viewStack.clear();
    s.matrixStack.clear();
    s.styleStack.clear();
    s.userPrograms.clear();
    s.drawTexture = 0;
    s.target = morvane::gl::Target{0, std::max(width, 0), std::max(height, 0), false};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    ofViewport(0.0f, 0.0f, float(width), float(height));
    ofSetupScreen();
    // Blend, line and depth state belong to each context; put the current
    // style on this window's context.
    ofSetStyle(s.style);
    ofSetDepthTest(s.depthTest);
    if (s.backgroundAuto) ofClear(s.style.bgColor);
}

void ofRendererEndFrame() {
    auto& s = state();
    if (!s.targetStack.empty() || !s.userPrograms.empty()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ofLogWarning("ofGLRenderer") << "frame ended with " << s.targetStack.size() << " framebuffer(s) and "
                                         << s.userPrograms.size() << " shader(s) still begun";
        }
        while (!s.targetStack.empty()) morvane::gl::popFramebufferTarget();
        s.userPrograms.clear();
        glUseProgram(0);
    }
}

// ---- Matrices ----

void ofPushMatrix() {
    morvane::gl::ensureInitialised();
    state().matrixStack.push_back(state().view.modelview);
}

void ofPopMatrix() {
    auto& s = state();
    if (s.matrixStack.empty()) return;
    s.view.modelview = s.matrixStack.back();
    s.matrixStack.pop_back();
}

void ofTranslate(float x, float y, float z) {
    morvane::gl::ensureInitialised();
    state().view.modelview = glm::translate(state().view.modelview, glm::vec3(x, y, z));
}
void ofTranslate(const glm::vec2& p) { ofTranslate(p.x, p.y, 0.0f); }
void ofTranslate(const glm::vec3& p) { ofTranslate(p.x, p.y, p.z); }

void ofScale(float x, float y, float z) {
    morvane::gl::ensureInitialised();
    state().view.modelview = glm::scale(state().view.modelview, glm::vec3(x, y, z));
}
void ofScale(float amount) { ofScale(amount, amount, amount); }
void ofScale(const glm::vec3& s) { ofScale(s.x, s.y, s.z); }

void ofRotateRad(float radians, float axisX, float axisY, float axisZ) {
    morvane::gl::ensureInitialised();
    const glm::vec3 axis(axisX, axisY, axisZ);
    if (glm::length(axis) <= 0.0f) return;
    state().view.modelview = glm::rotate(state().view.modelview, radians, glm::normalize(axis));
}
void ofRotateRad(float radians) { ofRotateRad(radians, 0.0f, 0.0f, 1.0f); }
void ofRotateDeg(float degrees, float axisX, float axisY, float axisZ) {
    ofRotateRad(glm::radians(degrees), axisX, axisY, axisZ);
}
void ofRotateDeg(float degrees) { ofRotateRad(glm::radians(degrees), 0.0f, 0.0f, 1.0f); }

void ofLoadIdentityMatrix() {
    morvane::gl::ensureInitialised();
    state().view.modelview = glm::mat4(1.0f);
}
void ofLoadMatrix(const glm::mat4& m) {
    morvane::gl::ensureInitialised();
    state().view.modelview = m;
}
void ofMultMatrix(const glm::mat4& m) {
    morvane::gl::ensureInitialised();
    state().view.modelview = state().view.modelview * m;
}

glm::mat4 ofGetCurrentMatrix(ofMatrixMode mode) {
    morvane::gl::ensureInitialised();
    switch (mode) {
        case OF_MATRIX_PROJECTION: return state().view.projection;
        case OF_MATRIX_TEXTURE: return glm::mat4(1.0f);
        default: return state().view.modelview;
    }
}

// ---- Style ----

namespace {

void applyBlendMode(ofBlendMode mode) {
    // Before any window exists the mode is only recorded; each frame start applies it.
    if (!ofHasCurrentGLContext()) return;
    if (mode == OF_BLENDMODE_DISABLED) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (mode) {
        case OF_BLENDMODE_ADD: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case OF_BLENDMODE_SUBTRACT:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case OF_BLENDMODE_MULTIPLY: glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
        case OF_BLENDMODE_SCREEN: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE); break;
        default: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

float maxLineWidth() {
    auto& s = state();
    if (s.maxLineWidth < 0.0f) {
        GLfloat range[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
        s.maxLineWidth = std::max(1.0f, range[1]);
    }
    return s.maxLineWidth;
}

void applyLineWidth(float width) {
    if (!ofHasCurrentGLContext()) return;
    // Widths GL cannot draw are drawn as quads; GL keeps a width it accepts.
    glLineWidth(std::clamp(width, 1.0f, maxLineWidth()));
}

}  // namespace

void ofPushStyle() {
    morvane::gl::ensureInitialised();
    state().styleStack.push_back(state().style);
}

void ofPopStyle() {
    auto& s = state();
    if (s.styleStack.empty()) return;
    const ofStyle saved = s.styleStack.back();
    s.styleStack.pop_back();
    // GL state is set again only where the style differs, so blend factors
    // the caller set through raw GL around the push and pop survive.
    const bool blendChanged = saved.blendingMode != s.style.blendingMode;
    const bool widthChanged = saved.lineWidth != s.style.lineWidth;
    s.style = saved;
    if (blendChanged) applyBlendMode(saved.blendingMode);
    if (widthChanged) applyLineWidth(saved.lineWidth);
}

const ofStyle& ofGetStyle() { return state().style; }

void ofSetStyle(const ofStyle& style) {
    auto& s = state();
    s.style = style;
    s.style.circleResolution = std::max(3, style.circleResolution);
    applyBlendMode(s.style.blendingMode);
    applyLineWidth(s.style.lineWidth);
}

void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }
void ofSetColor(int r, int g, int b, int a) { state().style.color = ofColor(float(r), float(g), float(b), float(a)); }
void ofSetColor(const ofColor& color) { state().style.color = color; }
void ofSetColor(const ofColor& color, int alpha) { ofSetColor(color.r, color.g, color.b, alpha); }
void ofSetColor(int grey) { ofSetColor(grey, grey, grey, 255); }

void ofFill() { state().style.bFill = true; }
void ofNoFill() { state().style.bFill = false; }
ofFillFlag ofGetFill() { return state().style.bFill ? OF_FILLED : OF_OUTLINE; }

void ofSetLineWidth(float width) {
    if (!(width > 0.0f)) return;
    state().style.lineWidth = width;
    applyLineWidth(width);
}

void ofSetRectMode(ofRectMode mode) { state().style.rectMode = mode; }
ofRectMode ofGetRectMode() { return state().style.rectMode; }
void ofSetCircleResolution(int resolution) { state().style.circleResolution = std::max(3, resolution); }

void ofEnableBlendMode(ofBlendMode mode) {
    state().style.blendingMode = mode;
    applyBlendMode(mode);
}
void ofDisableBlendMode() { ofEnableBlendMode(OF_BLENDMODE_DISABLED); }
void ofEnableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_ALPHA); }
void ofDisableAlphaBlending() { ofDisableBlendMode(); }

void ofEnableDepthTest() { ofSetDepthTest(true); }
void ofDisableDepthTest() { ofSetDepthTest(false); }
void ofSetDepthTest(bool on) {
    state().depthTest = on;
    if (!ofHasCurrentGLContext()) return;
    if (on) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void ofSetBackgroundColor(int r, int g, int b, int a) {
    state().style.bgColor = ofColor(float(r), float(g), float(b), float(a));
}
void ofSetBackgroundColor(int brightness, int alpha) { ofSetBackgroundColor(brightness, brightness, brightness, alpha); }
void ofSetBackgroundColor(const ofColor& color) { state().style.bgColor = color; }
ofColor ofGetBackgroundColor() { return state().style.bgColor; }
void ofSetBackgroundAuto(bool on) { state().backgroundAuto = on; }
bool ofGetBackgroundAuto() { return state().backgroundAuto; }

void ofEnableNormalizedTexCoords() { state().normalizedTexCoords = true; }
void ofDisableNormalizedTexCoords() { state().normalizedTexCoords = false; }
bool ofGetUsingNormalizedTexCoords() { return state().normalizedTexCoords; }
void ofEnableArbTex() { state().arbTex = true; }
void ofDisableArbTex() { state().arbTex = false; }
bool ofGetUsingArbTex() { return state().arbTex; }

// ---- Vertex submission ----

namespace morvane::gl {

VertexBuffers::~VertexBuffers() { release(); }

VertexBuffers::VertexBuffers(VertexBuffers&& other) noexcept { *this = std::move(other); }

VertexBuffers& VertexBuffers::operator=(VertexBuffers&& other) noexcept {
    if (this != &other) {
        release();
        vbo_ = std::exchange(other.vbo_, 0);
        ibo_ = std::exchange(other.ibo_, 0);
        vertexCount_ = std::exchange(other.vertexCount_, 0);
        indexCount_ = std::exchange(other.indexCount_, 0);
        colorOffset_ = other.colorOffset_;
        texcoordOffset_ = other.texcoordOffset_;
        normalOffset_ = other.normalOffset_;
        hasColors_ = other.hasColors_;
        hasTexcoords_ = other.hasTexcoords_;
        hasNormals_ = other.hasNormals_;
    }
    return *this;
}

void VertexBuffers::release() {
    if (ofGLObjectsAlive(generation_)) {
        if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
        if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
    }
    vbo_ = 0;
    ibo_ = 0;
    vertexCount_ = 0;
    indexCount_ = 0;
}

bool VertexBuffers::upload(const VertexInput& in, GLenum usage) {
    vertexCount_ = 0;
    indexCount_ = 0;
    const size_t n = in.positions.size();
    if (n == 0 || !ofHasCurrentGLContext()) return false;
    for (uint32_t index : in.indices) {
        if (index >= n) {
            ofLogError("ofMesh") << "index " << index << " out of range for " << n << " vertices; not drawn";
            return false;
        }
    }
    hasColors_ = in.colors.size() >= n;
    hasTexcoords_ = in.texcoords.size() >= n;
    hasNormals_ = in.normals.size() >= n;
    const size_t positionBytes = n * sizeof(glm::vec3);
    const size_t colorBytes = hasColors_ ? n * sizeof(ofFloatColor) : 0;
    const size_t texcoordBytes = hasTexcoords_ ? n * sizeof(glm::vec2) : 0;
    const size_t normalBytes = hasNormals_ ? n * sizeof(glm::vec3) : 0;
    colorOffset_ = positionBytes;
    texcoordOffset_ = colorOffset_ + colorBytes;
    normalOffset_ = texcoordOffset_ + texcoordBytes;

    if (vbo_ != 0 && generation_ != ofGetGLGeneration()) vbo_ = ibo_ = 0;  // died with their contexts
    if (vbo_ == 0) {
        glGenBuffers(1, &vbo_);
        generation_ = ofGetGLGeneration();
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(normalOffset_ + normalBytes), nullptr, usage);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(positionBytes), in.positions.data());
    if (colorBytes) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(colorOffset_), GLsizeiptr(colorBytes), in.colors.data());
    if (texcoordBytes)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(texcoordOffset_), GLsizeiptr(texcoordBytes), in.texcoords.data());
    if (normalBytes)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(normalOffset_), GLsizeiptr(normalBytes), in.normals.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (!in.indices.empty()) {
        if (ibo_ == 0) glGenBuffers(1, &ibo_);
        // The element binding belongs to the bound VAO; it is set again before
        // every indexed draw, so binding it here does no harm.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(in.indices.size() * sizeof(uint32_t)), in.indices.data(), usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    vertexCount_ = n;
    indexCount_ = in.indices.size();
    return true;
}

void VertexBuffers::draw(GLenum mode) const {
    if (vertexCount_ == 0) return;
    ensureInitialised();
    State& s = state();
    Program* user = activeUserProgram();
    const bool textured = s.drawTexture != 0;
    Program& program = user ? *user : (textured ? texturedProgram() : solidProgram());
    glUseProgram(program.id());
    setStandardUniforms(program, textured);

    const ofFloatColor c(s.style.color);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    auto attribute = [](GLuint location, bool present, GLint size, size_t offset, const float* constant) {
        if (present) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
        } else {
            glDisableVertexAttribArray(location);
            glVertexAttrib4fv(location, constant);
        }
    };
    const float colour[4] = {c.r, c.g, c.b, c.a};
    const float zeroTexcoord[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float defaultNormal[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    attribute(kColorAttribute, hasColors_, 4, colorOffset_, colour);
    attribute(kTexCoordAttribute, hasTexcoords_, 2, texcoordOffset_, zeroTexcoord);
    attribute(kNormalAttribute, hasNormals_, 3, normalOffset_, defaultNormal);

    if (indexCount_ > 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glDrawElements(mode, GLsizei(indexCount_), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glDrawArrays(mode, 0, GLsizei(vertexCount_));
    }
    glDisableVertexAttribArray(kPositionAttribute);
    glDisableVertexAttribArray(kColorAttribute);
    glDisableVertexAttribArray(kTexCoordAttribute);
    glDisableVertexAttribArray(kNormalAttribute);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Leave the user program current: ofShader::end switches back.
    if (!user) glUseProgram(0);
}

namespace {
bool isLineMode(GLenum mode) { return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP; }
}  // namespace

bool linesNeedQuads() {
    const float width = state().style.lineWidth;
    if (width <= 1.0f) return false;
    return state().forceLineQuads || width > maxLineWidth();
}

void drawVertices(const VertexInput& input) {
    static VertexBuffers stream;
    if (stream.generation() != ofGetGLGeneration()) stream = VertexBuffers();
    if (isLineMode(input.mode) && linesNeedQuads()) {
        const TriangleList quads = expandLinesToQuads(input, state().style.lineWidth);
        VertexInput tris;
        tris.mode = GL_TRIANGLES;
        tris.positions = quads.positions;
        tris.colors = quads.colors;
        tris.texcoords = quads.texcoords;
        if (stream.upload(tris, GL_STREAM_DRAW)) stream.draw(GL_TRIANGLES);
        return;
    }
    if (stream.upload(input, GL_STREAM_DRAW)) stream.draw(input.mode);
}

// ---- Wide lines ----

TriangleList expandLinesToQuads(const VertexInput& lines, float width) {
    TriangleList out;
    const size_t n = lines.indices.empty() ? lines.positions.size() : lines.indices.size();
    auto vertexAt = [&](size_t i) -> size_t { return lines.indices.empty() ? i : lines.indices[i]; };
    std::vector<std::pair<size_t, size_t>> segments;
    if (lines.mode == GL_LINES) {
        for (size_t i = 0; i + 1 < n; i += 2) segments.emplace_back(vertexAt(i), vertexAt(i + 1));
    } else {
        for (size_t i = 0; i + 1 < n; ++i) segments.emplace_back(vertexAt(i), vertexAt(i + 1));
        if (lines.mode == GL_LINE_LOOP && n > 2) segments.emplace_back(vertexAt(n - 1), vertexAt(0));
    }
    // Half the width in local units: the local-to-pixel scale is taken from the
    // modelview's x and y axes (the screen projection maps one unit to one pixel).
    const glm::mat4& mv = state().view.modelview;
    const float scale = std::sqrt(std::abs(mv[0][0] * mv[1][1] - mv[0][1] * mv[1][0]));
    const float half = 0.5f * width / (scale > 1e-6f ? scale : 1.0f);
    const size_t count = lines.positions.size();
    const bool colors = lines.colors.size() >= count;
    const bool texcoords = lines.texcoords.size() >= count;
    for (const auto& [a, b] : segments) {
        if (a >= count || b >= count) continue;
        const glm::vec3 pa = lines.positions[a];
        const glm::vec3 pb = lines.positions[b];
        glm::vec2 d(pb.x - pa.x, pb.y - pa.y);
        const float len = glm::length(d);
        if (len <= 0.0f) continue;
        d /= len;
        const glm::vec3 normal(-d.y * half, d.x * half, 0.0f);
        const glm::vec3 along(d.x * half, d.y * half, 0.0f);
        // Each end is extended by half the width, so joined segments meet without a notch.
        const glm::vec3 corners[4] = {pa - along + normal, pa - along - normal, pb + along - normal, pb + along + normal};
        const size_t source[4] = {a, a, b, b};
        for (int k : {0, 1, 2, 0, 2, 3}) {
            out.positions.push_back(corners[k]);
            if (colors) out.colors.push_back(lines.colors[source[k]]);
            if (texcoords) out.texcoords.push_back(lines.texcoords[source[k]]);
        }
    }
    return out;
}

}  // namespace morvane::gl

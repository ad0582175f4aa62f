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
//   ---- Batched drawing ----
//   ---- Wide lines ----

#include "platform/gl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <limits>
#include <unordered_map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/window.h"
#include "platform/window_registry.h"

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
    ofFbo* owner = nullptr;  // the framebuffer object drawn into (null for the window)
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
    flushBatchedDraws();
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

// A built-in program and the matrix last sent to it. Nothing but the renderer
// sets the built-ins' uniforms, so a matrix that has not changed since the
// previous draw is not sent again, and the constant ones are sent once.
struct BuiltInProgram {
    std::shared_ptr<Program> program;
    glm::mat4 sentMvp{0.0f};
    bool sent = false;
};

// Uniform values belong to the program object, and the windows' contexts share
// their program objects; but a driver need not load into one context the
// values another context sent. Mesa's software rasteriser goes on drawing with
// the values this context loaded last, and takes a value equal to the stored
// one as no change at all: two output windows of the same size send the same
// matrix, and the second drew with the matrix of its own previous size. So
// each context draws with built-in programs of its own, made at its first draw
// and deleted when its window goes (forgetContext).
struct ContextPrograms {
    BuiltInProgram solid;
    BuiltInProgram sampled;
};

struct BuiltInPrograms {
    uint64_t generation = 0;
    std::unordered_map<const void*, ContextPrograms> byContext;
    // The last lookup, as draws come in long runs from one context.
    const void* lastContext = nullptr;
    ContextPrograms* last = nullptr;
};

BuiltInPrograms& builtInPrograms() {
    static BuiltInPrograms all;
    // A new set of contexts starts afresh: the old programs died with theirs.
    if (all.generation != ofGetGLGeneration()) {
        all.byContext.clear();
        all.generation = ofGetGLGeneration();
        all.lastContext = nullptr;
        all.last = nullptr;
    }
    return all;
}

BuiltInProgram& builtInProgram(bool textured) {
    BuiltInPrograms& all = builtInPrograms();
    const void* context = ofWindowRegistry::currentContext();
    if (!all.last || all.lastContext != context) {
        all.last = &all.byContext[context];
        all.lastContext = context;
    }
    BuiltInProgram& b = textured ? all.last->sampled : all.last->solid;
    if (!b.program) {
        b.program = linkBuiltIn(textured ? kTexturedFragmentSource : kSolidFragmentSource);
        b.sent = false;
    }
    return b;
}

void setBuiltInUniforms(BuiltInProgram& builtIn) {
    const State& s = state();
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    const Program::StandardLocations& loc = builtIn.program->standardLocations();
    if (builtIn.sent && mvp == builtIn.sentMvp) return;
    if (loc.modelViewProjection >= 0) glUniformMatrix4fv(loc.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
    if (!builtIn.sent) {
        const glm::mat4 identity(1.0f);
        if (loc.textureMatrix >= 0) glUniformMatrix4fv(loc.textureMatrix, 1, GL_FALSE, glm::value_ptr(identity));
        if (loc.sampler >= 0) glUniform1i(loc.sampler, 0);
    }
    builtIn.sentMvp = mvp;
    builtIn.sent = true;
}

// A user program's uniforms may be changed by its owner between draws, so
// every standard one it declares is set each time.
void setUserUniforms(Program& program, bool textured) {
    const State& s = state();
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    const glm::mat4 identity(1.0f);
    const ofFloatColor c(s.style.color);
    const Program::StandardLocations& loc = program.standardLocations();
    if (loc.modelViewProjection >= 0) glUniformMatrix4fv(loc.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
    if (loc.modelView >= 0) glUniformMatrix4fv(loc.modelView, 1, GL_FALSE, glm::value_ptr(s.view.modelview));
    if (loc.projection >= 0) glUniformMatrix4fv(loc.projection, 1, GL_FALSE, glm::value_ptr(s.view.projection));
    if (loc.textureMatrix >= 0) glUniformMatrix4fv(loc.textureMatrix, 1, GL_FALSE, glm::value_ptr(identity));
    if (loc.globalColor >= 0) glUniform4f(loc.globalColor, c.r, c.g, c.b, c.a);
    if (textured && loc.sampler >= 0) glUniform1i(loc.sampler, 0);
}

}  // namespace

Program::Program(GLuint id) : id_(id), generation_(ofGetGLGeneration()) {}

Program::~Program() {
    if (id_ != 0 && ofGLObjectsAlive(generation_)) glDeleteProgram(id_);
}

const Program::StandardLocations& Program::standardLocations() {
    if (!standardResolved_) {
        standardResolved_ = true;
        standard_.modelViewProjection = uniformLocation("modelViewProjectionMatrix");
        standard_.modelView = uniformLocation("modelViewMatrix");
        standard_.projection = uniformLocation("projectionMatrix");
        standard_.textureMatrix = uniformLocation("textureMatrix");
        standard_.globalColor = uniformLocation("globalColor");
        standard_.sampler = uniformLocation("src_tex_unit0");
    }
    return standard_;
}

GLint Program::uniformLocation(const std::string& name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = id_ != 0 ? glGetUniformLocation(id_, name.c_str()) : -1;
    locations_.emplace(name, loc);
    return loc;
}

// ---- Targets, viewport, projection ----

void pushFramebufferTarget(GLuint fbo, int width, int height, ofFbo* owner) {
    ensureInitialised();
    flushBatchedDraws();
    State& s = state();
    s.targetStack.push_back(SavedTarget{s.target, s.view, s.matrixStack});
    ofPushStyle();
    s.target = Target{fbo, width, height, true, owner};
    // Whatever is drawn from here on changes the framebuffer's picture.
    if (owner) noteTextureChanged(owner->getTexture().getTextureData().textureID);
    s.matrixStack.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    s.view.viewport = ofRectangle(0.0f, 0.0f, float(width), float(height));
    applyGlViewport();
    ofSetupScreen();
}

void popFramebufferTarget() {
    flushBatchedDraws();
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

ofFbo* currentFramebufferOwner() {
    ensureInitialised();
    return state().target.owner;
}

void finishBeforeReadBack() {
    flushBatchedDraws();
    glFinish();
}

// ---- User programs and draw texture ----

void pushUserProgram(std::shared_ptr<Program> program) {
    if (!program) return;
    flushBatchedDraws();
    glUseProgram(program->id());
    state().userPrograms.push_back(std::move(program));
}

void popUserProgram(const Program* program) {
    flushBatchedDraws();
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

void forgetContext(const void* context) {
    BuiltInPrograms& all = builtInPrograms();
    if (all.lastContext == context) {
        all.lastContext = nullptr;
        all.last = nullptr;
    }
    all.byContext.erase(context);
}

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
    morvane::gl::closeDrawBatches();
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
    morvane::gl::closeDrawBatches();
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
    morvane::gl::flushBatchedDraws();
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
    morvane::gl::flushBatchedDraws();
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
namespace {

using AttributeLayout = VertexBuffers::Layout;

// Byte sizes of the attribute arrays of `in`, packed one after the other from
// `base`. Colours, texture coordinates and normals take part only when there is
// one per position.
AttributeLayout packedLayout(const VertexInput& in, size_t base, size_t& totalBytes) {
    const size_t n = in.positions.size();
    AttributeLayout layout;
    layout.hasColors = in.colors.size() >= n;
    layout.hasTexcoords = in.texcoords.size() >= n;
    layout.hasNormals = in.normals.size() >= n;
    layout.position = base;
    layout.color = layout.position + n * sizeof(glm::vec3);
    layout.texcoord = layout.color + (layout.hasColors ? n * sizeof(ofFloatColor) : 0);
    layout.normal = layout.texcoord + (layout.hasTexcoords ? n * sizeof(glm::vec2) : 0);
    totalBytes = layout.normal + (layout.hasNormals ? n * sizeof(glm::vec3) : 0) - base;
    return layout;
}

bool indicesInRange(const VertexInput& in) {
    const size_t n = in.positions.size();
    for (uint32_t index : in.indices) {
        if (index >= n) {
            ofLogError("ofMesh") << "index " << index << " out of range for " << n << " vertices; not drawn";
            return false;
        }
    }
    return true;
}

// Draws from the bound buffers with the active user program, or with the
// built-in one matching the texture bound for drawing. The built-in program is
// left current: switching to no program and back between draws would make the
// driver check its whole pipeline state again on every draw.
// GL draws made since start-up, for ofGetDrawCallCount.
uint64_t drawCallCount = 0;

void drawWithLayout(GLuint vbo, GLuint ibo, const AttributeLayout& layout, GLenum mode, size_t vertexCount,
                    size_t indexCount, size_t indexOffset) {
    ensureInitialised();
    ++drawCallCount;
    State& s = state();
    Program* user = activeUserProgram();
    const bool textured = s.drawTexture != 0;
    if (user) {
        glUseProgram(user->id());
        setUserUniforms(*user, textured);
    } else {
        BuiltInProgram& builtIn = builtInProgram(textured);
        glUseProgram(builtIn.program->id());
        setBuiltInUniforms(builtIn);
    }

    const ofFloatColor c(s.style.color);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(layout.position));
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
    attribute(kColorAttribute, layout.hasColors, 4, layout.color, colour);
    attribute(kTexCoordAttribute, layout.hasTexcoords, 2, layout.texcoord, zeroTexcoord);
    attribute(kNormalAttribute, layout.hasNormals, 3, layout.normal, defaultNormal);

    if (indexCount > 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glDrawElements(mode, GLsizei(indexCount), GL_UNSIGNED_INT, reinterpret_cast<const void*>(indexOffset));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glDrawArrays(mode, 0, GLsizei(vertexCount));
    }
    glDisableVertexAttribArray(kPositionAttribute);
    glDisableVertexAttribArray(kColorAttribute);
    glDisableVertexAttribArray(kTexCoordAttribute);
    glDisableVertexAttribArray(kNormalAttribute);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The buffers behind drawVertices: each draw's vertices are written after the
// previous draw's, and the storage is only replaced (orphaned) when it is
// full. Allocating fresh storage for every small draw costs an allocation in
// the driver and a new vertex buffer binding each time.
class StreamBuffers {
public:
    ~StreamBuffers() { release(); }

    void draw(const VertexInput& in, GLenum mode) {
        const size_t n = in.positions.size();
        if (n == 0 || !ofHasCurrentGLContext()) return;
        forgetDeadBuffers();
        size_t bytes = 0;
        packedLayout(in, 0, bytes);
        const size_t vertexBase = reserve(GL_ARRAY_BUFFER, vbo_, vboCapacity_, vboUsed_, bytes);
        size_t packedBytes = 0;
        const AttributeLayout layout = packedLayout(in, vertexBase, packedBytes);
        staging_.resize(packedBytes);
        uint8_t* out = staging_.data();
        const auto append = [&out](const void* data, size_t size) {
            std::memcpy(out, data, size);
            out += size;
        };
        append(in.positions.data(), n * sizeof(glm::vec3));
        if (layout.hasColors) append(in.colors.data(), n * sizeof(ofFloatColor));
        if (layout.hasTexcoords) append(in.texcoords.data(), n * sizeof(glm::vec2));
        if (layout.hasNormals) append(in.normals.data(), n * sizeof(glm::vec3));
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexBase), GLsizeiptr(packedBytes), staging_.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        size_t indexBase = 0;
        if (!in.indices.empty()) {
            const size_t indexBytes = in.indices.size() * sizeof(uint32_t);
            // The element binding belongs to the bound VAO; it is set again
            // before every indexed draw, so binding it here does no harm.
            indexBase = reserve(GL_ELEMENT_ARRAY_BUFFER, ibo_, iboCapacity_, iboUsed_, indexBytes);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(indexBase), GLsizeiptr(indexBytes), in.indices.data());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        drawWithLayout(vbo_, ibo_, layout, mode, n, in.indices.size(), indexBase);
    }

    // Writes `bytes` of packed vertex data after the previous writes and
    // returns where they start in vertexBuffer(). Nothing is left bound.
    size_t write(const void* data, size_t bytes) {
        forgetDeadBuffers();
        const size_t base = reserve(GL_ARRAY_BUFFER, vbo_, vboCapacity_, vboUsed_, bytes);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(base), GLsizeiptr(bytes), data);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return base;
    }
    GLuint vertexBuffer() const { return vbo_; }

private:
    void forgetDeadBuffers() {
        if (generation_ == ofGetGLGeneration()) return;
        vbo_ = ibo_ = 0;  // died with their contexts
        vboCapacity_ = iboCapacity_ = 0;
        generation_ = ofGetGLGeneration();
    }

    static constexpr size_t kMinimumCapacity = size_t(1) << 20;
    static constexpr size_t kAlignment = 16;

    // Binds `buffer` to `target` and returns where `bytes` may be written.
    static size_t reserve(GLenum target, GLuint& buffer, size_t& capacity, size_t& used, size_t bytes) {
        if (buffer == 0) glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        if (bytes > capacity) {
            capacity = std::max(kMinimumCapacity, bytes * 2);
            glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        } else if (used + bytes > capacity) {
            // Fresh storage: draws still reading the old one keep it.
            glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        }
        const size_t base = used;
        used += (bytes + kAlignment - 1) / kAlignment * kAlignment;
        return base;
    }

    void release() {
        if (ofGLObjectsAlive(generation_)) {
            if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
            if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
        }
        vbo_ = ibo_ = 0;
    }

    uint64_t generation_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    size_t vboCapacity_ = 0;
    size_t vboUsed_ = 0;
    size_t iboCapacity_ = 0;
    size_t iboUsed_ = 0;
    std::vector<uint8_t> staging_;
};

StreamBuffers& streamBuffers() {
    static StreamBuffers stream;
    return stream;
}

}  // namespace

VertexBuffers::~VertexBuffers() { release(); }

VertexBuffers::VertexBuffers(VertexBuffers&& other) noexcept { *this = std::move(other); }

VertexBuffers& VertexBuffers::operator=(VertexBuffers&& other) noexcept {
    if (this != &other) {
        release();
        generation_ = other.generation_;
        vbo_ = std::exchange(other.vbo_, 0);
        ibo_ = std::exchange(other.ibo_, 0);
        vertexCount_ = std::exchange(other.vertexCount_, 0);
        indexCount_ = std::exchange(other.indexCount_, 0);
        layout_ = other.layout_;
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
    if (n == 0 || !ofHasCurrentGLContext() || !indicesInRange(in)) return false;
    size_t totalBytes = 0;
    layout_ = packedLayout(in, 0, totalBytes);

    if (vbo_ != 0 && generation_ != ofGetGLGeneration()) vbo_ = ibo_ = 0;  // died with their contexts
    if (vbo_ == 0) {
        glGenBuffers(1, &vbo_);
        generation_ = ofGetGLGeneration();
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(totalBytes), nullptr, usage);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(glm::vec3)), in.positions.data());
    if (layout_.hasColors)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(layout_.color), GLsizeiptr(n * sizeof(ofFloatColor)), in.colors.data());
    if (layout_.hasTexcoords)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(layout_.texcoord), GLsizeiptr(n * sizeof(glm::vec2)),
                        in.texcoords.data());
    if (layout_.hasNormals)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(layout_.normal), GLsizeiptr(n * sizeof(glm::vec3)), in.normals.data());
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
    flushBatchedDraws();
    drawWithLayout(vbo_, ibo_, layout_, mode, vertexCount_, indexCount_, 0);
}

// ---- Batched drawing ----

namespace {

// A rectangle in viewport pixels.
struct PixelBox {
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();

    bool overlaps(const PixelBox& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
    void add(const PixelBox& o) {
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
};

// What a kept draw needs of GL besides its vertices; draws with equal keys can
// share one GL draw.
struct BatchKey {
    GLenum mode = GL_TRIANGLES;  // GL_TRIANGLES or GL_LINES
    GLuint texture = 0;          // 0: the solid program
    float lineWidth = 0.0f;      // lines only
    glm::mat4 modelview{1.0f};
    // Solid colours at full alpha under alpha blending, which leaves them as
    // they are: sent with blending off, which spares reading what lies below.
    bool opaque = false;

    bool operator==(const BatchKey& o) const {
        return mode == o.mode && texture == o.texture && lineWidth == o.lineWidth && modelview == o.modelview &&
               opaque == o.opaque;
    }
};

// One GL draw to be: separate triangles or separate segments with a colour
// per vertex, and texture coordinates when the key names a texture.
struct Batch {
    BatchKey key;
    std::vector<glm::vec3> positions;
    std::vector<ofFloatColor> colors;
    std::vector<glm::vec2> texcoords;
    // Where each draw that joined lies, and all of them together.
    std::vector<PixelBox> items;
    PixelBox bounds;

    bool overlaps(const PixelBox& box) const {
        if (!bounds.overlaps(box)) return false;
        return std::any_of(items.begin(), items.end(), [&box](const PixelBox& item) { return item.overlaps(box); });
    }
};

struct Batcher {
    bool enabled = true;
    int depth = 0;
    bool flushing = false;
    // Only the first `used` batches are pending; the rest keep their storage
    // for the next frame.
    std::vector<Batch> batches;
    size_t used = 0;
    std::vector<uint32_t> order;
    std::vector<uint8_t> staging;
};

// Never destroyed: textures released during static destruction still ask it
// whether draws are pending.
Batcher& batcher() {
    static Batcher* b = new Batcher;
    return *b;
}

// The vertex numbers of `in` as separate triangles or separate segments, in
// the order GL assembles them from the draw's own mode. False for modes that
// are not kept (points).
bool primitiveOrder(const VertexInput& in, std::vector<uint32_t>& out, GLenum& listMode) {
    out.clear();
    const size_t count = in.indices.empty() ? in.positions.size() : in.indices.size();
    const auto at = [&in](size_t i) { return in.indices.empty() ? uint32_t(i) : in.indices[i]; };
    const auto push = [&](std::initializer_list<size_t> list) {
        for (size_t i : list) out.push_back(at(i));
    };
    switch (in.mode) {
        case GL_TRIANGLES:
            listMode = GL_TRIANGLES;
            for (size_t i = 0; i + 2 < count; i += 3) push({i, i + 1, i + 2});
            return true;
        case GL_TRIANGLE_FAN:
            listMode = GL_TRIANGLES;
            for (size_t i = 1; i + 1 < count; ++i) push({0, i, i + 1});
            return true;
        case GL_TRIANGLE_STRIP:
            listMode = GL_TRIANGLES;
            // Every other triangle swaps its first two vertices, keeping the winding.
            for (size_t i = 0; i + 2 < count; ++i) {
                if (i % 2 == 0) {
                    push({i, i + 1, i + 2});
                } else {
                    push({i + 1, i, i + 2});
                }
            }
            return true;
        case GL_LINES:
            listMode = GL_LINES;
            for (size_t i = 0; i + 1 < count; i += 2) push({i, i + 1});
            return true;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            listMode = GL_LINES;
            for (size_t i = 0; i + 1 < count; ++i) push({i, i + 1});
            if (in.mode == GL_LINE_LOOP && count > 1) push({count - 1, 0});
            return true;
        default: return false;
    }
}

// Where the draw's vertices land in viewport pixels, widened by a pixel (and
// half the line width for lines) so that rounding never lets two draws that
// touch a pixel in common pass for apart. Unbounded when a vertex is behind
// the eye.
PixelBox pixelBounds(const VertexInput& in, GLenum listMode) {
    const State& s = state();
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    const float width = s.view.viewport.width;
    const float height = s.view.viewport.height;
    PixelBox box;
    for (const glm::vec3& p : in.positions) {
        const glm::vec4 c = mvp * glm::vec4(p, 1.0f);
        if (!(c.w > 0.0f)) {
            const float inf = std::numeric_limits<float>::infinity();
            return PixelBox{-inf, -inf, inf, inf};
        }
        const float x = (c.x / c.w * 0.5f + 0.5f) * width;
        const float y = (c.y / c.w * 0.5f + 0.5f) * height;
        box.add(PixelBox{x, y, x, y});
    }
    const float margin = 1.0f + (listMode == GL_LINES ? 0.5f * std::max(1.0f, s.style.lineWidth) : 0.0f);
    box.left -= margin;
    box.top -= margin;
    box.right += margin;
    box.bottom += margin;
    return box;
}

// Keeps the draw for later when a batch is open and the draw uses a built-in
// program; false when it has to be sent now.
bool keepInBatch(const VertexInput& in) {
    Batcher& b = batcher();
    if (!b.enabled || b.depth == 0 || b.flushing || activeUserProgram()) return false;
    GLenum listMode = GL_TRIANGLES;
    if (!primitiveOrder(in, b.order, listMode)) return false;
    if (b.order.empty()) return true;  // too few vertices: GL would draw nothing

    const State& s = state();
    BatchKey key;
    key.mode = listMode;
    key.texture = s.drawTexture;
    key.lineWidth = listMode == GL_LINES ? s.style.lineWidth : 0.0f;
    key.modelview = s.view.modelview;
    if (key.texture == 0 && s.style.blendingMode == OF_BLENDMODE_ALPHA) {
        const size_t n = in.positions.size();
        if (in.colors.size() >= n) {
            key.opaque = std::all_of(in.colors.begin(), in.colors.begin() + std::ptrdiff_t(n),
                                     [](const ofFloatColor& c) { return c.a >= 1.0f; });
        } else {
            key.opaque = s.style.color.a == 255;
        }
    }
    const PixelBox box = pixelBounds(in, listMode);

    // The earliest batch with the same key that no later kept draw overlaps
    // takes the draw: drawn there, it still lands under everything kept after
    // it that it touches. Taking the earliest leaves the draws that follow it
    // (a frame's outline after its fill) free to join early batches too.
    size_t target = b.used;
    for (size_t i = b.used; i-- > 0;) {
        const Batch& batch = b.batches[i];
        if (batch.key == key) target = i;
        if (batch.overlaps(box)) break;
    }
    if (target == b.used) {
        if (b.batches.size() == b.used) b.batches.emplace_back();
        Batch& fresh = b.batches[b.used++];
        fresh.key = key;
        fresh.positions.clear();
        fresh.colors.clear();
        fresh.texcoords.clear();
        fresh.items.clear();
        fresh.bounds = PixelBox();
    }
    Batch& batch = b.batches[target];
    const size_t n = in.positions.size();
    const bool colors = in.colors.size() >= n;
    const bool texcoords = in.texcoords.size() >= n;
    const ofFloatColor current(s.style.color);
    for (uint32_t v : b.order) {
        batch.positions.push_back(in.positions[v]);
        batch.colors.push_back(colors ? in.colors[v] : current);
        if (key.texture != 0) batch.texcoords.push_back(texcoords ? in.texcoords[v] : glm::vec2(0.0f));
    }
    batch.items.push_back(box);
    batch.bounds.add(box);
    return true;
}

}  // namespace

void flushBatchedDraws() {
    Batcher& b = batcher();
    if (b.used == 0 || b.flushing) return;
    if (!ofHasCurrentGLContext()) {
        b.used = 0;
        return;
    }
    b.flushing = true;

    // Every batch's vertices go up in one write: positions, colours, then
    // texture coordinates, batch after batch.
    std::vector<AttributeLayout> layouts(b.used);
    size_t total = 0;
    for (size_t i = 0; i < b.used; ++i) {
        const Batch& batch = b.batches[i];
        const size_t n = batch.positions.size();
        AttributeLayout& layout = layouts[i];
        layout.hasColors = true;
        layout.hasTexcoords = batch.key.texture != 0;
        layout.position = total;
        layout.color = layout.position + n * sizeof(glm::vec3);
        layout.texcoord = layout.color + n * sizeof(ofFloatColor);
        total = layout.texcoord + (layout.hasTexcoords ? n * sizeof(glm::vec2) : 0);
    }
    b.staging.resize(total);
    for (size_t i = 0; i < b.used; ++i) {
        const Batch& batch = b.batches[i];
        const AttributeLayout& layout = layouts[i];
        const size_t n = batch.positions.size();
        std::memcpy(b.staging.data() + layout.position, batch.positions.data(), n * sizeof(glm::vec3));
        std::memcpy(b.staging.data() + layout.color, batch.colors.data(), n * sizeof(ofFloatColor));
        if (layout.hasTexcoords) {
            std::memcpy(b.staging.data() + layout.texcoord, batch.texcoords.data(), n * sizeof(glm::vec2));
        }
    }
    StreamBuffers& stream = streamBuffers();
    const size_t base = stream.write(b.staging.data(), total);

    State& s = state();
    const glm::mat4 modelview = s.view.modelview;
    const GLuint drawTextureBefore = s.drawTexture;
    GLint activeUnit = GL_TEXTURE0;
    GLint boundTexture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint textureOnUnit = GLuint(boundTexture);
    float appliedWidth = -1.0f;
    for (size_t i = 0; i < b.used; ++i) {
        const Batch& batch = b.batches[i];
        AttributeLayout layout = layouts[i];
        layout.position += base;
        layout.color += base;
        layout.texcoord += base;
        s.view.modelview = batch.key.modelview;
        s.drawTexture = batch.key.texture;
        if (batch.key.texture != 0 && batch.key.texture != textureOnUnit) {
            glBindTexture(GL_TEXTURE_2D, batch.key.texture);
            textureOnUnit = batch.key.texture;
        }
        if (batch.key.mode == GL_LINES && batch.key.lineWidth != appliedWidth) {
            applyLineWidth(batch.key.lineWidth);
            appliedWidth = batch.key.lineWidth;
        }
        const bool unblended = batch.key.opaque && glIsEnabled(GL_BLEND);
        if (unblended) glDisable(GL_BLEND);
        drawWithLayout(stream.vertexBuffer(), 0, layout, batch.key.mode, batch.positions.size(), 0, 0);
        if (unblended) glEnable(GL_BLEND);
    }
    s.view.modelview = modelview;
    s.drawTexture = drawTextureBefore;
    if (textureOnUnit != GLuint(boundTexture)) glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    glActiveTexture(GLenum(activeUnit));
    if (appliedWidth >= 0.0f && appliedWidth != s.style.lineWidth) applyLineWidth(s.style.lineWidth);
    b.used = 0;
    b.flushing = false;
}

void closeDrawBatches() {
    flushBatchedDraws();
    batcher().depth = 0;
}

void setDrawBatching(bool on) {
    flushBatchedDraws();
    batcher().enabled = on;
}

ScopedUnbatchedDraws::ScopedUnbatchedDraws() : wasOn_(batcher().enabled) { setDrawBatching(false); }

ScopedUnbatchedDraws::~ScopedUnbatchedDraws() { batcher().enabled = wasOn_; }

}  // namespace morvane::gl

void ofBeginDrawBatch() { ++morvane::gl::batcher().depth; }

void ofEndDrawBatch() {
    auto& b = morvane::gl::batcher();
    if (b.depth == 0) return;
    if (--b.depth == 0) morvane::gl::flushBatchedDraws();
}

void ofFlushDrawBatch() { morvane::gl::flushBatchedDraws(); }

uint64_t ofGetDrawCallCount() { return morvane::gl::drawCallCount; }

namespace morvane::gl {

namespace {

bool isLineMode(GLenum mode) { return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP; }

// True when the draw cannot touch the viewport: every vertex lies beyond the
// same edge of it, with room for half the line width and a pixel of rounding.
// Such draws (the parts of a large graph panned out of the window) would still
// cost the driver its whole per-draw set-up. Only the built-in programs are
// judged: a user vertex shader may put its vertices anywhere, and points may be
// drawn larger than the layer knows.
bool outsideViewport(const VertexInput& in) {
    if (in.mode == GL_POINTS || activeUserProgram()) return false;
    const State& s = state();
    const float width = s.view.viewport.width;
    const float height = s.view.viewport.height;
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    const float marginPixels = 0.5f * std::max(1.0f, s.style.lineWidth) + 1.0f;
    const float limitX = 1.0f + 2.0f * marginPixels / width;
    const float limitY = 1.0f + 2.0f * marginPixels / height;
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    enum : unsigned { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };
    unsigned commonSides = kLeft | kRight | kBelow | kAbove;
    for (const glm::vec3& p : in.positions) {
        const glm::vec4 c = mvp * glm::vec4(p, 1.0f);
        if (!(c.w > 0.0f)) return false;
        unsigned sides = 0;
        if (c.x < -limitX * c.w) sides |= kLeft;
        if (c.x > limitX * c.w) sides |= kRight;
        if (c.y < -limitY * c.w) sides |= kBelow;
        if (c.y > limitY * c.w) sides |= kAbove;
        commonSides &= sides;
        if (commonSides == 0) return false;
    }
    return !in.positions.empty();
}

}  // namespace

// ---- Kept pictures ----

namespace {

// Revisions of textures: a number no earlier change of any texture had, so a
// picture kept from one revision is never taken for another, even when a
// texture's name is reused.
struct TextureRevisions {
    uint64_t generation = 0;
    uint64_t next = 0;
    std::unordered_map<GLuint, uint64_t> revision;
    std::unordered_map<GLuint, bool> framebuffer;

    void forgetDeadNames() {
        if (generation == ofGetGLGeneration()) return;
        revision.clear();
        framebuffer.clear();
        generation = ofGetGLGeneration();
    }
};

// Never destroyed: textures released during static destruction still report.
TextureRevisions& textureRevisions() {
    static TextureRevisions* t = new TextureRevisions;
    return *t;
}

// One picture drawn during the kept-pictures pairs: the texture, where its
// corners land and what it looked like, and whether the layer holds it.
struct KeptPicture {
    GLuint texture = 0;
    uint64_t revision = 0;
    std::array<glm::vec4, 4> corners{};
    std::array<glm::vec2, 4> texcoords{};
    ofFloatColor colour;
    PixelBox box;
    bool inLayer = false;
    uint64_t lastUse = 0;
};

// What the layer's pixels line up with: a target of this size seen through
// this projection. Which framebuffer it is does not matter: the layer holds
// the pictures themselves, not what they were blended over.
struct KeptTarget {
    int width = 0;
    int height = 0;
    glm::mat4 projection{1.0f};
    bool multisampled = false;

    bool sameAs(const KeptTarget& o) const {
        return width == o.width && height == o.height && projection == o.projection && multisampled == o.multisampled;
    }
};

struct KeptLayer {
    int depth = 0;
    uint64_t use = 0;
    ofFbo fbo;
    KeptTarget target;
    std::vector<KeptPicture> pictures;
};

// Never destroyed, like the batcher: its framebuffer dies with the contexts.
KeptLayer& keptLayer() {
    static KeptLayer* k = new KeptLayer;
    return *k;
}

KeptTarget currentKeptTarget() {
    const State& s = state();
    KeptTarget t;
    t.width = s.target.width;
    t.height = s.target.height;
    t.projection = s.view.projection;
    if (s.target.owner) {
        t.multisampled = s.target.owner->getNumSamples() > 0;
    } else {
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        t.multisampled = samples > 0;
    }
    return t;
}

bool sameLook(const KeptPicture& p, const ofFloatColor& colour, uint64_t revision) {
    return p.revision == revision && p.colour.r == colour.r && p.colour.g == colour.g && p.colour.b == colour.b &&
           p.colour.a == colour.a;
}

// Draws the picture into the layer exactly as it would land on the target
// (same viewport, matrices, colour and rasterising), without blending, so the
// layer holds at those pixels what the draw would have blended in.
bool copyIntoLayer(KeptLayer& k, KeptPicture& picture, const VertexInput& input) {
    State& s = state();
    if (!k.fbo.isUsableHere() || k.fbo.getWidth() != float(k.target.width) ||
        k.fbo.getHeight() != float(k.target.height)) {
        ofFboSettings settings;
        settings.width = k.target.width;
        settings.height = k.target.height;
        settings.internalformat = GL_RGBA8;
        settings.minFilter = GL_NEAREST;
        settings.maxFilter = GL_NEAREST;
        k.fbo.allocate(settings);
        for (KeptPicture& p : k.pictures) p.inLayer = false;
        if (!k.fbo.isUsableHere()) return false;
    }
    const View view = s.view;
    const GLuint texture = s.drawTexture;
    k.fbo.begin();
    s.view = view;
    applyGlViewport();
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    s.drawTexture = texture;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    streamBuffers().draw(input, input.mode);
    if (blending) glEnable(GL_BLEND);
    k.fbo.end();
    picture.inLayer = true;
    return true;
}

// The picture's rectangle again, textured from the layer one texel per pixel:
// each corner reads the layer where it lands on the target.
void drawFromLayer(KeptLayer& k, const KeptPicture& picture, const VertexInput& input) {
    State& s = state();
    std::array<glm::vec2, 4> texcoords;
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec4& c = picture.corners[i];
        texcoords[i] = glm::vec2(c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f);
    }
    const std::array<ofFloatColor, 4> white{ofFloatColor(1, 1, 1, 1), ofFloatColor(1, 1, 1, 1),
                                            ofFloatColor(1, 1, 1, 1), ofFloatColor(1, 1, 1, 1)};
    VertexInput fromLayer;
    fromLayer.mode = input.mode;
    fromLayer.positions = input.positions;
    fromLayer.texcoords = texcoords;
    fromLayer.colors = white;
    const GLuint texture = s.drawTexture;
    const GLuint layerTexture = k.fbo.getTexture().getTextureData().textureID;
    s.drawTexture = layerTexture;
    if (!keepInBatch(fromLayer)) {
        flushBatchedDraws();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, layerTexture);
        streamBuffers().draw(fromLayer, fromLayer.mode);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    s.drawTexture = texture;
}

// True when the draw was a framebuffer's picture that the layer drew instead.
bool drawKeptPicture(const VertexInput& input) {
    KeptLayer& k = keptLayer();
    State& s = state();
    if (input.mode != GL_TRIANGLE_FAN || input.positions.size() != 4 || input.texcoords.size() != 4 ||
        !input.colors.empty() || !input.indices.empty() || activeUserProgram() || s.depthTest) {
        return false;
    }
    TextureRevisions& t = textureRevisions();
    t.forgetDeadNames();
    const GLuint texture = s.drawTexture;
    if (t.framebuffer.find(texture) == t.framebuffer.end()) return false;
    if (s.target.owner && s.target.owner->getTexture().getTextureData().textureID == texture) return false;
    // The layer lines up with the whole target only; a scissor or stencil
    // would cut the copy differently from one frame to the next.
    const ofRectangle& viewport = s.view.viewport;
    if (viewport.x != 0.0f || viewport.y != 0.0f || viewport.width != float(s.target.width) ||
        viewport.height != float(s.target.height) || s.target.width < 1 || s.target.height < 1) {
        return false;
    }
    if (glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_STENCIL_TEST)) return false;

    KeptTarget target = currentKeptTarget();
    if (!target.sameAs(k.target)) {
        k.target = target;
        k.pictures.clear();
    } else if (k.fbo.isAllocated() && !k.fbo.isUsableHere()) {
        // Made in another window's context: it is made again here when next needed.
        for (KeptPicture& p : k.pictures) p.inLayer = false;
    }
    KeptPicture seen;
    seen.texture = texture;
    const glm::mat4 mvp = s.view.projection * s.view.modelview;
    std::array<glm::vec2, 4> pixels;
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec4 c = mvp * glm::vec4(input.positions[i], 1.0f);
        if (!(c.w > 0.0f)) return false;
        seen.corners[i] = c;
        seen.texcoords[i] = input.texcoords[i];
        pixels[i] = glm::vec2((c.x / c.w * 0.5f + 0.5f) * viewport.width, (c.y / c.w * 0.5f + 0.5f) * viewport.height);
        seen.box.add(PixelBox{pixels[i].x, pixels[i].y, pixels[i].x, pixels[i].y});
    }
    if (k.target.multisampled) {
        // A multisampled target shades the pixels an edge only partly covers,
        // which the single-sampled layer does not hold: there only upright
        // rectangles on pixel edges are kept.
        const auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
        for (const glm::vec2& p : pixels) {
            if (!near(p.x, std::round(p.x)) || !near(p.y, std::round(p.y))) return false;
            if (!(near(p.x, seen.box.left) || near(p.x, seen.box.right))) return false;
            if (!(near(p.y, seen.box.top) || near(p.y, seen.box.bottom))) return false;
        }
    }
    seen.colour = ofFloatColor(s.style.color);
    seen.revision = t.revision[texture];
    seen.lastUse = k.use;

    const auto same = [&seen](const KeptPicture& p) {
        return p.texture == seen.texture && p.corners == seen.corners && p.texcoords == seen.texcoords;
    };
    const auto it = std::find_if(k.pictures.begin(), k.pictures.end(), same);
    if (it == k.pictures.end()) {
        k.pictures.push_back(seen);
        return false;
    }
    KeptPicture& picture = *it;
    picture.lastUse = k.use;
    if (!sameLook(picture, seen.colour, seen.revision)) {
        // Changed since last drawn: drawn directly until it holds still.
        picture.revision = seen.revision;
        picture.colour = seen.colour;
        picture.inLayer = false;
        return false;
    }
    if (!picture.inLayer) {
        // Pictures that overlap on screen would overwrite each other in the
        // layer every frame: they are drawn directly while they overlap.
        const auto overlapsOther = [&picture](const KeptPicture& other) {
            return &other != &picture && other.box.overlaps(picture.box);
        };
        if (std::any_of(k.pictures.begin(), k.pictures.end(), overlapsOther)) return false;
        if (!copyIntoLayer(k, picture, input)) return false;
    }
    drawFromLayer(k, picture, input);
    return true;
}

}  // namespace

void noteTextureChanged(GLuint texture) {
    if (texture == 0) return;
    TextureRevisions& t = textureRevisions();
    t.forgetDeadNames();
    t.revision[texture] = ++t.next;
}

void markFramebufferTexture(GLuint texture) {
    if (texture == 0) return;
    TextureRevisions& t = textureRevisions();
    t.forgetDeadNames();
    t.framebuffer[texture] = true;
    t.revision[texture] = ++t.next;
}

void forgetTexture(GLuint texture) {
    TextureRevisions& t = textureRevisions();
    t.forgetDeadNames();
    t.revision.erase(texture);
    t.framebuffer.erase(texture);
}

bool linesNeedQuads() {
    const float width = state().style.lineWidth;
    if (width <= 1.0f) return false;
    return state().forceLineQuads || width > maxLineWidth();
}

void drawVertices(const VertexInput& input) {
    ensureInitialised();
    if (!indicesInRange(input) || outsideViewport(input)) return;
    if (keptLayer().depth > 0 && state().drawTexture != 0 && drawKeptPicture(input)) return;
    if (isLineMode(input.mode) && linesNeedQuads()) {
        const TriangleList quads = expandLinesToQuads(input, state().style.lineWidth);
        VertexInput tris;
        tris.mode = GL_TRIANGLES;
        tris.positions = quads.positions;
        tris.colors = quads.colors;
        tris.texcoords = quads.texcoords;
        if (keepInBatch(tris)) return;
        flushBatchedDraws();
        streamBuffers().draw(tris, GL_TRIANGLES);
        return;
    }
    if (keepInBatch(input)) return;
    flushBatchedDraws();
    streamBuffers().draw(input, input.mode);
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

void ofBeginKeptPictures() {
    auto& k = morvane::gl::keptLayer();
    if (k.depth++ == 0) ++k.use;
}

void ofEndKeptPictures() {
    auto& k = morvane::gl::keptLayer();
    if (k.depth == 0) return;
    if (--k.depth > 0) return;
    // Pictures of boxes gone or hidden this time are let go.
    const uint64_t use = k.use;
    std::erase_if(k.pictures, [use](const morvane::gl::KeptPicture& p) { return p.lastUse != use; });
}

unsigned int ofGetKeptPicturesTexture() {
    const auto& k = morvane::gl::keptLayer();
    return k.fbo.isAllocated() ? k.fbo.getTexture().getTextureData().textureID : 0u;
}

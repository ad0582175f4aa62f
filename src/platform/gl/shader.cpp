/*
 * Builds GL programs from GLSL source and sets their uniforms. Setting up a stage adds a compiled
 * shader object to a pending list or records a failure, and linking consumes both, so the stages
 * come first and have to be set up again for another link. Loading from files runs that whole
 * sequence after dropping the earlier program. A linked program is shared with the renderer
 * through its user program stack, which begin and end push and pop. Uniform setters and location
 * queries have no effect on GL and find nothing until a link has succeeded.
 */
#include "platform/gl/shader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/renderer.h"
#include "platform/gl/texture.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

const char* stageName(GLenum type) {
    switch (type) {
        case GL_VERTEX_SHADER: return "vertex";
        case GL_FRAGMENT_SHADER: return "fragment";
        case GL_GEOMETRY_SHADER: return "geometry";
        default: return "unknown";
    }
}

// Strips line ends, spaces and the terminating null that GL counts in an info log's length. A log
// of "error" plus a newline is reported as 7 characters, fills a 7 character string and comes back
// as the 5 of "error".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

bool readText(const std::string& path, std::string& out, std::string& error) {
    return ofReadFile(path, kMaxShaderFileBytes, out, &error, nullptr);
}

// Makes a program current for setting its uniforms and restores the previous one.
class ScopedUseProgram {
public:
    // The previous program is read before the switch so the destructor can put it back. When the
    // program is already current, both glUseProgram calls are skipped.
    explicit ScopedUseProgram(GLuint program) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous_);
        if (GLuint(previous_) != program) glUseProgram(program);
        program_ = program;
    }
    ~ScopedUseProgram() {
        if (GLuint(previous_) != program_) glUseProgram(GLuint(previous_));
    }
    ScopedUseProgram(const ScopedUseProgram&) = delete;
    ScopedUseProgram& operator=(const ScopedUseProgram&) = delete;

private:
    GLint previous_ = 0;
    GLuint program_ = 0;
};

}  // namespace

ofShader::ofShader() = default;

ofShader::~ofShader() { unload(); }

ofShader::ofShader(ofShader&& other) noexcept { *this = std::move(other); }

// Whatever this object held is released first. The source ends with no program, no stages and
// loaded_ false, so its destructor cannot delete shader names that now belong here, and its
// guarded methods do not reach the null program_.
ofShader& ofShader::operator=(ofShader&& other) noexcept {
    if (this != &other) {
        unload();
        program_ = std::move(other.program_);
        stages_ = std::move(other.stages_);
        stageFailed_ = std::exchange(other.stageFailed_, false);
        loaded_ = std::exchange(other.loaded_, false);
        lastError_ = std::move(other.lastError_);
        description_ = std::move(other.description_);
        other.stages_.clear();
    }
    return *this;
}

// Always returns false, so a caller can record, log and return in one statement. The description
// prefixes only the log line; lastError_ keeps the bare message.
bool ofShader::fail(const std::string& message) {
    lastError_ = message;
    ofLogError("ofShader") << (description_.empty() ? std::string() : description_ + ": ") << message;
    return false;
}

bool ofShader::load(const std::string& vertPath, const std::string& fragPath, const std::string& geomPath) {
    unload();
    lastError_.clear();
    description_ = vertPath + ", " + fragPath + (geomPath.empty() ? "" : ", " + geomPath);
    if (!ofHasCurrentGLContext()) return fail("no GL context");
    // linkProgram also cleans up after a stage that failed.
    if (setupShaderFromFile(GL_VERTEX_SHADER, vertPath) && setupShaderFromFile(GL_FRAGMENT_SHADER, fragPath)) {
        // The result is not needed here: a failure sets stageFailed_, which makes the linkProgram
        // call below return false.
        if (!geomPath.empty()) setupShaderFromFile(GL_GEOMETRY_SHADER, geomPath);
    }
    return linkProgram();
}

bool ofShader::setupShaderFromFile(GLenum type, const std::string& path) {
    std::string source, why;
    if (!readText(path, source, why)) {
        // Remembered until the next linkProgram or unload, so a program is not linked from only
        // the stages that did work.
        stageFailed_ = true;
        return fail(std::string("cannot read ") + stageName(type) + " shader file " + ofToDataPath(path, true) + ": " +
                    why);
    }
    return setupShaderFromSource(type, source);
}

bool ofShader::setupShaderFromSource(GLenum type, const std::string& source) {
    if (!ofHasCurrentGLContext()) return fail("no GL context");
    const GLuint shader = glCreateShader(type);
    if (shader == 0) {
        stageFailed_ = true;
        return fail(std::string("cannot create a ") + stageName(type) + " shader");
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length may be 0 when there is no log; at least one character is allocated
        // so GL has room for the terminating null.
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        stageFailed_ = true;
        return fail(std::string(stageName(type)) + " shader does not compile: " + trimmed(log));
    }
    // The shader object is owned by stages_ from here until linkProgram or unload deletes it.
    stages_.push_back(shader);
    return true;
}

// Attribute locations take effect only at the next glLinkProgram, so this has to run between
// creating the program and linking it. Without it the linker would choose the locations, and they
// need not match the ones the shared vertex buffers use. Names the shaders do not declare are
// harmless.
bool ofShader::bindDefaults() {
    if (!program_) return false;
    const GLuint id = program_->id();
    glBindAttribLocation(id, morvane::gl::kPositionAttribute, "position");
    glBindAttribLocation(id, morvane::gl::kColorAttribute, "color");
    glBindAttribLocation(id, morvane::gl::kNormalAttribute, "normal");
    glBindAttribLocation(id, morvane::gl::kTexCoordAttribute, "texcoord");
    return true;
}

bool ofShader::linkProgram() {
    auto dropStages = [this] {
        for (GLuint s : stages_) glDeleteShader(s);
        stages_.clear();
    };
    // The old program goes before anything is checked, so a failed link leaves nothing loaded
    // instead of the previous program.
    loaded_ = false;
    program_.reset();
    if (stageFailed_) {
        // The stage's own failure was already reported.
        dropStages();
        stageFailed_ = false;
        return false;
    }
    // Also reached by a second call in a row, since the first one emptied stages_.
    if (stages_.empty()) return fail("nothing to link");
    program_ = std::make_shared<morvane::gl::Program>(glCreateProgram());
    for (GLuint s : stages_) glAttachShader(program_->id(), s);
    bindDefaults();
    glLinkProgram(program_->id());
    // Deleting a shader that is still attached only marks it for deletion; detaching first lets
    // dropStages free it at once. The linked program no longer needs the shader objects.
    for (GLuint s : stages_) glDetachShader(program_->id(), s);
    dropStages();
    GLint ok = GL_FALSE;
    glGetProgramiv(program_->id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_->id(), GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program_->id(), GLsizei(log.size()), nullptr, log.data());
        // Releases the program only after its log has been read, since the log belongs to the
        // program object.
        program_.reset();
        loaded_ = false;
        return fail("program does not link: " + trimmed(log));
    }
    loaded_ = true;
    lastError_.clear();
    return true;
}

void ofShader::unload() {
    // Has to come before program_ is reset, because the stack is searched by this pointer. It pops
    // only when the program is on top.
    if (program_) morvane::gl::popUserProgram(program_.get());
    if (ofHasCurrentGLContext()) {
        for (GLuint s : stages_) glDeleteShader(s);
    }
    stages_.clear();
    stageFailed_ = false;
    program_.reset();
    loaded_ = false;
}

void ofShader::begin() const {
    // An unloaded shader pushes nothing and end pops nothing, so the pair stays balanced and
    // drawing goes on with whatever program was active.
    if (!loaded_) return;
    morvane::gl::pushUserProgram(program_);
}

void ofShader::end() const {
    if (!loaded_) return;
    morvane::gl::popUserProgram(program_.get());
}

template <class Fn>
void ofShader::withUniform(const std::string& name, Fn&& fn) const {
    // Common path of the uniform setters. Names that are not active uniforms are skipped silently.
    // The program is made current just for the call, so uniforms can be set outside begin and end,
    // and the values stay with the program until they are set again or it is relinked.
    if (!loaded_) return;
    const GLint location = program_->uniformLocation(name);
    if (location < 0) return;
    ScopedUseProgram use(program_->id());
    fn(location);
}

void ofShader::setUniform1i(const std::string& name, int v1) const {
    withUniform(name, [&](GLint loc) { glUniform1i(loc, v1); });
}
void ofShader::setUniform2i(const std::string& name, int v1, int v2) const {
    withUniform(name, [&](GLint loc) { glUniform2i(loc, v1, v2); });
}
void ofShader::setUniform1f(const std::string& name, float v1) const {
    withUniform(name, [&](GLint loc) { glUniform1f(loc, v1); });
}
void ofShader::setUniform2f(const std::string& name, float v1, float v2) const {
    withUniform(name, [&](GLint loc) { glUniform2f(loc, v1, v2); });
}
void ofShader::setUniform3f(const std::string& name, float v1, float v2, float v3) const {
    withUniform(name, [&](GLint loc) { glUniform3f(loc, v1, v2, v3); });
}
void ofShader::setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const {
    withUniform(name, [&](GLint loc) { glUniform4f(loc, v1, v2, v3, v4); });
}
void ofShader::setUniform1iv(const std::string& name, const int* v, int count) const {
    if (v == nullptr || count < 1) return;
    withUniform(name, [&](GLint loc) { glUniform1iv(loc, count, v); });
}
void ofShader::setUniform1fv(const std::string& name, const float* v, int count) const {
    if (v == nullptr || count < 1) return;
    withUniform(name, [&](GLint loc) { glUniform1fv(loc, count, v); });
}
// In the array setters count is the number of vectors, not floats: here a count of 3 reads 6
// floats from v.
void ofShader::setUniform2fv(const std::string& name, const float* v, int count) const {
    if (v == nullptr || count < 1) return;
    withUniform(name, [&](GLint loc) { glUniform2fv(loc, count, v); });
}
void ofShader::setUniform3fv(const std::string& name, const float* v, int count) const {
    if (v == nullptr || count < 1) return;
    withUniform(name, [&](GLint loc) { glUniform3fv(loc, count, v); });
}
void ofShader::setUniform4fv(const std::string& name, const float* v, int count) const {
    if (v == nullptr || count < 1) return;
    withUniform(name, [&](GLint loc) { glUniform4fv(loc, count, v); });
}
// GL reads count matrices in a row starting at m, so for a count above 1, m must be the first
// element of an array. GL_FALSE means no transpose, as glm already stores columns first.
void ofShader::setUniformMatrix3f(const std::string& name, const glm::mat3& m, int count) const {
    if (count < 1) return;
    withUniform(name, [&](GLint loc) { glUniformMatrix3fv(loc, count, GL_FALSE, glm::value_ptr(m)); });
}
void ofShader::setUniformMatrix4f(const std::string& name, const glm::mat4& m, int count) const {
    if (count < 1) return;
    withUniform(name, [&](GLint loc) { glUniformMatrix4fv(loc, count, GL_FALSE, glm::value_ptr(m)); });
}

void ofShader::setUniformTexture(const std::string& name, const ofTexture& texture, int textureUnit) const {
    const ofTextureData& data = texture.getTextureData();
    setUniformTexture(name, data.textureTarget, data.textureID, textureUnit);
}

void ofShader::setUniformTexture(const std::string& name, const ofFbo& fbo, int textureUnit) const {
    setUniformTexture(name, fbo.getTexture(), textureUnit);
}

// The texture stays bound to its unit after the call, and unit 0 is made active again for code
// that binds without choosing a unit. With textureUnit 2 the texture goes to GL_TEXTURE2 and the
// sampler gets the value 2. The binding happens even when the program has no uniform of that name.
void ofShader::setUniformTexture(const std::string& name, int textureTarget, GLuint textureID, int textureUnit) const {
    if (!loaded_ || textureUnit < 0) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    glBindTexture(GLenum(textureTarget), textureID);
    glActiveTexture(GL_TEXTURE0);
    setUniform1i(name, textureUnit);
}

GLint ofShader::getUniformLocation(const std::string& name) const {
    return loaded_ ? program_->uniformLocation(name) : -1;
}

// Asks GL on every call, unlike uniform locations, which the program caches. The -1 for an
// unloaded shader is also GL's answer for an unknown name.
GLint ofShader::getAttributeLocation(const std::string& name) const {
    return loaded_ ? glGetAttribLocation(program_->id(), name.c_str()) : -1;
}

GLuint ofShader::getProgram() const { return loaded_ ? program_->id() : 0; }

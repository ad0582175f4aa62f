#pragma once
// A GLSL program (version 150, GL 3.2 core) from a vertex, a fragment and
// optionally a geometry stage.
//
// Attributes are bound before linking: position 0, color 1, normal 2,
// texcoord 3. While a shader is begun, the drawing calls (shapes, textures,
// meshes) draw through it and set, when the program declares them:
//   mat4 modelViewProjectionMatrix, modelViewMatrix, projectionMatrix,
//   textureMatrix (identity); vec4 globalColor (current colour, 0..1);
//   sampler2D src_tex_unit0 (0, when drawing a texture).
// Rectangles carry texcoord 0,0 at their top-left corner to 1,1 at the
// bottom-right, so a pass-through vertex stage and a fragment stage sampling
// at texcoord see their input pictures upright.
//
// Failures never throw: a missing file, a compile or a link error logs one
// line under "ofShader" (with GL's info log), leaves the shader not loaded and
// keeps the text in getLastError(). Uniforms set by a name the program does not
// have are ignored without a GL error or a log line.
//
// Main thread only, with a GL context current. Move-only; the program is
// deleted by unload() and the destructor while a context is current.

#include <memory>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/color.h"
#include "platform/gl/gl.h"

class ofTexture;
class ofFbo;
namespace morvane::gl {
class Program;
}

class ofShader {
public:
    ofShader();
    ~ofShader();
    ofShader(ofShader&& other) noexcept;
    ofShader& operator=(ofShader&& other) noexcept;
    ofShader(const ofShader&) = delete;
    ofShader& operator=(const ofShader&) = delete;

    // Loads, compiles and links the stages from files (relative paths through
    // ofToDataPath). An empty geometry path means no geometry stage. Unloads
    // first, so a failed load leaves the shader not loaded.
    bool load(const std::string& vertPath, const std::string& fragPath, const std::string& geomPath = "");
    // The pair of a name: name + ".vert" and name + ".frag".
    bool load(const std::string& shaderName) { return load(shaderName + ".vert", shaderName + ".frag"); }

    // Step by step: compile stages, then link. A stage that does not compile
    // makes the link fail too.
    bool setupShaderFromSource(GLenum type, const std::string& source);
    bool setupShaderFromFile(GLenum type, const std::string& path);
    bool linkProgram();
    // Binds the standard attribute locations; linkProgram does it before linking,
    // so calling it yourself is never needed (false before a program exists).
    bool bindDefaults();

    bool isLoaded() const { return loaded_; }
    // The last failure's text (GL's info log or the file problem); "" after a success.
    const std::string& getLastError() const { return lastError_; }
    void unload();

    // Makes the program current for drawing; pairs nest, end() restores the
    // shader begun before (or the built-in drawing). Nothing when not loaded.
    void begin() const;
    void end() const;

    // Uniforms by name. They may be set whether or not the shader is begun.
    void setUniform1i(const std::string& name, int v1) const;
    void setUniform2i(const std::string& name, int v1, int v2) const;
    void setUniform1f(const std::string& name, float v1) const;
    void setUniform2f(const std::string& name, float v1, float v2) const;
    void setUniform3f(const std::string& name, float v1, float v2, float v3) const;
    void setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const;
    void setUniform2f(const std::string& name, const glm::vec2& v) const { setUniform2f(name, v.x, v.y); }
    void setUniform3f(const std::string& name, const glm::vec3& v) const { setUniform3f(name, v.x, v.y, v.z); }
    void setUniform4f(const std::string& name, const glm::vec4& v) const { setUniform4f(name, v.x, v.y, v.z, v.w); }
    void setUniform4f(const std::string& name, const ofFloatColor& c) const { setUniform4f(name, c.r, c.g, c.b, c.a); }
    // Arrays: `count` elements of 1 to 4 values each.
    void setUniform1iv(const std::string& name, const int* v, int count = 1) const;
    void setUniform1fv(const std::string& name, const float* v, int count = 1) const;
    void setUniform2fv(const std::string& name, const float* v, int count = 1) const;
    void setUniform3fv(const std::string& name, const float* v, int count = 1) const;
    void setUniform4fv(const std::string& name, const float* v, int count = 1) const;
    void setUniformMatrix3f(const std::string& name, const glm::mat3& m, int count = 1) const;
    void setUniformMatrix4f(const std::string& name, const glm::mat4& m, int count = 1) const;
    // Binds the texture to `textureUnit` (left bound there; unit 0 is the
    // active unit afterwards) and sets the sampler uniform to that unit.
    void setUniformTexture(const std::string& name, const ofTexture& texture, int textureUnit) const;
    void setUniformTexture(const std::string& name, const ofFbo& fbo, int textureUnit) const;
    void setUniformTexture(const std::string& name, int textureTarget, GLuint textureID, int textureUnit) const;

    // -1 when the program has no such active uniform or attribute.
    GLint getUniformLocation(const std::string& name) const;
    GLint getAttributeLocation(const std::string& name) const;
    // GL name of the linked program; 0 when not loaded.
    GLuint getProgram() const;

private:
    bool fail(const std::string& message);
    template <class Fn>
    void withUniform(const std::string& name, Fn&& fn) const;

    std::shared_ptr<morvane::gl::Program> program_;
    std::vector<GLuint> stages_;  // compiled, waiting for linkProgram
    bool stageFailed_ = false;
    bool loaded_ = false;
    std::string lastError_;
    std::string description_;  // file names for log lines
};

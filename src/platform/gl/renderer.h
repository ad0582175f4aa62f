#pragma once
// Inside the drawing layer: what every drawing call shares. The renderer state
// itself (target, viewport, matrices, style) is reached through graphics.h; this
// header adds the pieces only platform code uses: the user program stack, the
// texture bound for built-in drawing, render targets, and the one place where
// vertices are sent to GL. Application code includes graphics.h, mesh.h and
// friends instead.
//
// Main thread only, with a GL context current. Vertices are always sent through
// buffers of the layer's own with the VAO the window keeps bound; the layer never
// creates a VAO.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/gl/gl.h"

class ofFbo;

namespace morvane::gl {

// Attribute locations shared by the built-in programs and every user program
// (bound before linking, see ofShader::bindDefaults).
inline constexpr GLuint kPositionAttribute = 0;
inline constexpr GLuint kColorAttribute = 1;
inline constexpr GLuint kNormalAttribute = 2;
inline constexpr GLuint kTexCoordAttribute = 3;

// A linked GL program with its uniform locations cached by name. Deletes the
// program when destroyed while a context is current.
class Program {
public:
    explicit Program(GLuint id);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id() const { return id_; }
    // The GL generation the program was made in (see ofGetGLGeneration).
    uint64_t generation() const { return generation_; }
    // -1 when the program has no active uniform of that name; asked of GL once per name.
    GLint uniformLocation(const std::string& name);

    // Locations of the uniforms the renderer sets before every draw (-1 when
    // the program has none), looked up once.
    struct StandardLocations {
        GLint modelViewProjection = -1;
        GLint modelView = -1;
        GLint projection = -1;
        GLint textureMatrix = -1;
        GLint globalColor = -1;
        GLint sampler = -1;
    };
    const StandardLocations& standardLocations();

private:
    GLuint id_ = 0;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, GLint> locations_;
    bool standardResolved_ = false;
    StandardLocations standard_;
};

// Vertices of one draw. Colours, texture coordinates and normals are used only
// when there is one per position; otherwise the attribute is a constant (the
// current colour for colours). Indices, when given, must be below the number of
// positions: a draw with an index out of range is refused with an error line.
struct VertexInput {
    GLenum mode = GL_TRIANGLES;
    std::span<const glm::vec3> positions;
    std::span<const ofFloatColor> colors;
    std::span<const glm::vec2> texcoords;
    std::span<const glm::vec3> normals;
    std::span<const uint32_t> indices;
};

// Vertex and index buffers on the GPU, laid out for one VertexInput, kept by
// ofVboMesh. Streamed drawing (drawVertices) goes through the renderer's own
// buffers instead.
// Move-only; deletes its buffers while a context is current.
class VertexBuffers {
public:
    VertexBuffers() = default;
    ~VertexBuffers();
    VertexBuffers(VertexBuffers&& other) noexcept;
    VertexBuffers& operator=(VertexBuffers&& other) noexcept;
    VertexBuffers(const VertexBuffers&) = delete;
    VertexBuffers& operator=(const VertexBuffers&) = delete;

    // Replaces the contents. False (and nothing to draw) when the input is
    // empty or an index is out of range.
    bool upload(const VertexInput& input, GLenum usage);
    // Draws the uploaded vertices with the active user program, or with the
    // built-in one matching the texture bound for drawing, and the current
    // matrices and colour.
    void draw(GLenum mode) const;
    void release();

public:
    // The GL generation the buffers were made in (see ofGetGLGeneration).
    uint64_t generation() const { return generation_; }

private:
    uint64_t generation_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    size_t vertexCount_ = 0;
    size_t indexCount_ = 0;

public:
    // Where each attribute starts in the array buffer; colours, texture
    // coordinates and normals are there only when the input had one per position.
    struct Layout {
        size_t position = 0;
        size_t color = 0;
        size_t texcoord = 0;
        size_t normal = 0;
        bool hasColors = false;
        bool hasTexcoords = false;
        bool hasNormals = false;
    };

private:
    Layout layout_;
};

// Draws vertices streamed through the renderer's own buffers. Lines wider than
// the GL implementation draws are turned into quads here. A draw with the
// built-in programs that lies wholly outside the viewport is skipped.
void drawVertices(const VertexInput& input);

// What the kept pictures (see ofBeginKeptPictures) need to know of textures:
// every change of a texture's pixels or sampling calls noteTextureChanged, a
// framebuffer's colour texture is marked once when it is made, and a deleted
// texture is forgotten (its name may come back for another texture).
void noteTextureChanged(GLuint texture);
void markFramebufferTexture(GLuint texture);
void forgetTexture(GLuint texture);

// Sends the draws an open batch kept (see ofBeginDrawBatch); every change of
// GL state that the kept draws must not see calls it first.
void flushBatchedDraws();
// Sends the kept draws and closes every open batch; frames start and end with it.
void closeDrawBatches();
// Off: open batches keep nothing and every draw is sent as it is made. Tests
// use it to compare a batched picture with the one made draw by draw.
void setDrawBatching(bool on);
// Sends what open batches kept and sends every draw as it is made until it is
// destroyed: for drawing that changes GL state the batches do not follow (the
// stencil passes of a filled shape), which must land after what came before it.
class ScopedUnbatchedDraws {
public:
    ScopedUnbatchedDraws();
    ~ScopedUnbatchedDraws();
    ScopedUnbatchedDraws(const ScopedUnbatchedDraws&) = delete;
    ScopedUnbatchedDraws& operator=(const ScopedUnbatchedDraws&) = delete;

private:
    bool wasOn_;
};

// True when a line primitive at the current line width has to be drawn as quads.
bool linesNeedQuads();
// Turns line primitives (GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP) into triangles
// `width` pixels wide under the current matrices, carrying colours and texture
// coordinates along. The result owns its vectors.
struct TriangleList {
    std::vector<glm::vec3> positions;
    std::vector<ofFloatColor> colors;
    std::vector<glm::vec2> texcoords;
};
TriangleList expandLinesToQuads(const VertexInput& lines, float width);
// Forces the quad path for every line wider than one pixel; tests use it to
// check the fallback on drivers that draw wide lines natively.
void setForceLineQuads(bool force);

// ---- Contexts ----
// Deletes what the renderer keeps for `context` alone (its built-in programs).
// The context must be current; its window calls this before it is destroyed.
void forgetContext(const void* context);

// ---- User programs ----
// ofShader::begin pushes its program, ofShader::end pops it; while the stack is
// not empty every drawing call uses its top and sets the standard uniforms on it.
void pushUserProgram(std::shared_ptr<Program> program);
// Pops `program` when it is the top; restores the program below (or none).
void popUserProgram(const Program* program);
Program* activeUserProgram();

// ---- Texture for built-in drawing ----
// The texture ofTexture::bind put on unit 0 (0 when none): drawing with the
// built-in programs samples it while it is set.
void setDrawTexture(GLuint id);
GLuint drawTexture();

// ---- Render targets ----
// Binds framebuffer `fbo` of width x height for drawing, pushing the current
// target, viewport, matrices and style; the viewport becomes the whole target
// and the projection a screen projection for it. Framebuffer targets hold the
// top row of the picture in row 0, so their textures and read-backs are upright
// like uploaded pictures. `owner` is the ofFbo drawn into, when there is one.
void pushFramebufferTarget(GLuint fbo, int width, int height, ofFbo* owner = nullptr);
// Restores what the matching push saved and binds the previous framebuffer.
void popFramebufferTarget();
// Framebuffer the drawing goes to right now (0 for the window).
GLuint currentFramebuffer();
// The ofFbo drawing goes to right now (null for the window or a bare framebuffer).
ofFbo* currentFramebufferOwner();

// ---- Read-backs ----
// Waits until every GL command issued so far has finished. Every read of
// pixels into memory calls it first: a read must show everything drawn before
// it, and Mesa's software rasterizer (which finishes drawing on threads of its
// own) has been seen to hand back the older picture of a framebuffer that was
// sampled by one pass, drawn into by the next, and read after a clear of
// another framebuffer.
void finishBeforeReadBack();

}  // namespace morvane::gl

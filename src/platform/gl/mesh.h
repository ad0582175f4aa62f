#pragma once
// Vertex lists drawn with one primitive mode. Colours, texture coordinates and
// normals are used when there is one per vertex; a mesh without colours draws
// in the current colour, one with colours ignores it. A texture bound on unit 0
// (ofTexture::bind) is sampled at the texture coordinates.
//
// ofMesh is a plain value; ofVboMesh keeps a copy of its vertices on the GPU
// and uploads again only after a change. Drawing is main thread only, with a GL
// context current.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/gl/gl.h"
#include "platform/gl/renderer.h"

enum ofPrimitiveMode {
    OF_PRIMITIVE_TRIANGLES = GL_TRIANGLES,
    OF_PRIMITIVE_TRIANGLE_STRIP = GL_TRIANGLE_STRIP,
    OF_PRIMITIVE_TRIANGLE_FAN = GL_TRIANGLE_FAN,
    OF_PRIMITIVE_LINES = GL_LINES,
    OF_PRIMITIVE_LINE_STRIP = GL_LINE_STRIP,
    OF_PRIMITIVE_LINE_LOOP = GL_LINE_LOOP,
    OF_PRIMITIVE_POINTS = GL_POINTS
};

class ofMesh {
public:
    ofMesh() = default;
    explicit ofMesh(ofPrimitiveMode mode) : mode_(mode) {}
    virtual ~ofMesh() = default;
    ofMesh(const ofMesh&) = default;
    ofMesh& operator=(const ofMesh&) = default;
    ofMesh(ofMesh&&) = default;
    ofMesh& operator=(ofMesh&&) = default;

    void setMode(ofPrimitiveMode mode) { mode_ = mode; }
    ofPrimitiveMode getMode() const { return mode_; }

    void addVertex(const glm::vec3& v);
    void addVertices(const std::vector<glm::vec3>& vs);
    void addColor(const ofFloatColor& c);
    void addColors(const std::vector<ofFloatColor>& cs);
    void addTexCoord(const glm::vec2& t);
    void addTexCoords(const std::vector<glm::vec2>& ts);
    void addNormal(const glm::vec3& n);
    // Indices refer to vertices; a draw with an index past the last vertex is
    // refused with an error line.
    void addIndex(uint32_t i);
    void addIndices(const std::vector<uint32_t>& is);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);

    void setVertex(size_t i, const glm::vec3& v);
    void setColor(size_t i, const ofFloatColor& c);
    void setTexCoord(size_t i, const glm::vec2& t);
    glm::vec3 getVertex(size_t i) const { return vertices_.at(i); }

    size_t getNumVertices() const { return vertices_.size(); }
    size_t getNumColors() const { return colors_.size(); }
    size_t getNumTexCoords() const { return texcoords_.size(); }
    size_t getNumNormals() const { return normals_.size(); }
    size_t getNumIndices() const { return indices_.size(); }
    bool hasColors() const { return !colors_.empty(); }
    bool hasTexCoords() const { return !texcoords_.empty(); }
    bool hasNormals() const { return !normals_.empty(); }
    bool hasIndices() const { return !indices_.empty(); }

    // The non-const accessors count as a change (ofVboMesh uploads again).
    std::vector<glm::vec3>& getVertices();
    std::vector<ofFloatColor>& getColors();
    std::vector<glm::vec2>& getTexCoords();
    std::vector<glm::vec3>& getNormals();
    std::vector<uint32_t>& getIndices();
    const std::vector<glm::vec3>& getVertices() const { return vertices_; }
    const std::vector<ofFloatColor>& getColors() const { return colors_; }
    const std::vector<glm::vec2>& getTexCoords() const { return texcoords_; }
    const std::vector<glm::vec3>& getNormals() const { return normals_; }
    const std::vector<uint32_t>& getIndices() const { return indices_; }

    void clear();
    void clearColors();
    void clearTexCoords();
    void clearIndices();

    virtual void draw() const;

protected:
    morvane::gl::VertexInput input() const;
    // Bumped by every change, so a GPU copy knows when it is stale.
    uint64_t version() const { return version_; }

private:
    void changed() { ++version_; }

    ofPrimitiveMode mode_ = OF_PRIMITIVE_TRIANGLES;
    std::vector<glm::vec3> vertices_;
    std::vector<ofFloatColor> colors_;
    std::vector<glm::vec2> texcoords_;
    std::vector<glm::vec3> normals_;
    std::vector<uint32_t> indices_;
    uint64_t version_ = 1;
};

class ofVboMesh : public ofMesh {
public:
    ofVboMesh() = default;
    ofVboMesh(const ofMesh& mesh) : ofMesh(mesh) {}
    ofVboMesh(ofVboMesh&&) = default;
    ofVboMesh& operator=(ofVboMesh&&) = default;
    ofVboMesh(const ofVboMesh&) = delete;
    ofVboMesh& operator=(const ofVboMesh&) = delete;
    ofVboMesh& operator=(const ofMesh& mesh) {
        ofMesh::operator=(mesh);
        uploadedVersion_ = 0;
        return *this;
    }

    // GL_STATIC_DRAW (default) for meshes that rarely change, GL_DYNAMIC_DRAW or
    // GL_STREAM_DRAW for ones changed every frame.
    void setUsage(GLenum usage) { usage_ = usage; }

    void draw() const override;

private:
    mutable morvane::gl::VertexBuffers buffers_;
    mutable uint64_t uploadedVersion_ = 0;
    GLenum usage_ = GL_STATIC_DRAW;
};

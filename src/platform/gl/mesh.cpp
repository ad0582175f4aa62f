/*
 * Collects vertices and their attributes in plain vectors and hands them to the renderer as one
 * primitive. Edits to the vectors raise a version number, which the GPU-backed mesh compares with
 * the one it last uploaded, while a plain mesh sends its data on each draw. Changing the primitive
 * mode does not raise it, since the mode is passed anew with each draw.
 */
#include "platform/gl/mesh.h"

void ofMesh::addVertex(const glm::vec3& v) {
    vertices_.push_back(v);
    changed();
}
void ofMesh::addVertices(const std::vector<glm::vec3>& vs) {
    vertices_.insert(vertices_.end(), vs.begin(), vs.end());
    changed();
}
void ofMesh::addColor(const ofFloatColor& c) {
    colors_.push_back(c);
    changed();
}
void ofMesh::addColors(const std::vector<ofFloatColor>& cs) {
    colors_.insert(colors_.end(), cs.begin(), cs.end());
    changed();
}
void ofMesh::addTexCoord(const glm::vec2& t) {
    texcoords_.push_back(t);
    changed();
}
void ofMesh::addTexCoords(const std::vector<glm::vec2>& ts) {
    texcoords_.insert(texcoords_.end(), ts.begin(), ts.end());
    changed();
}
void ofMesh::addNormal(const glm::vec3& n) {
    normals_.push_back(n);
    changed();
}
void ofMesh::addIndex(uint32_t i) {
    indices_.push_back(i);
    changed();
}
void ofMesh::addIndices(const std::vector<uint32_t>& is) {
    indices_.insert(indices_.end(), is.begin(), is.end());
    changed();
}
void ofMesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
    changed();
}

// An index past the end is dropped and leaves the version alone: with 3 vertices, index 3 does
// nothing, as only the add methods grow the list.
void ofMesh::setVertex(size_t i, const glm::vec3& v) {
    if (i >= vertices_.size()) return;
    vertices_[i] = v;
    changed();
}
void ofMesh::setColor(size_t i, const ofFloatColor& c) {
    if (i >= colors_.size()) return;
    colors_[i] = c;
    changed();
}
void ofMesh::setTexCoord(size_t i, const glm::vec2& t) {
    if (i >= texcoords_.size()) return;
    texcoords_[i] = t;
    changed();
}

// The version rises when the reference is handed out, not when it is written through. Fetch it
// again for edits made after a draw, or an ofVboMesh keeps drawing its old copy.
std::vector<glm::vec3>& ofMesh::getVertices() {
    changed();
    return vertices_;
}
std::vector<ofFloatColor>& ofMesh::getColors() {
    changed();
    return colors_;
}
std::vector<glm::vec2>& ofMesh::getTexCoords() {
    changed();
    return texcoords_;
}
std::vector<glm::vec3>& ofMesh::getNormals() {
    changed();
    return normals_;
}
std::vector<uint32_t>& ofMesh::getIndices() {
    changed();
    return indices_;
}

void ofMesh::clear() {
    vertices_.clear();
    colors_.clear();
    texcoords_.clear();
    normals_.clear();
    indices_.clear();
    changed();
}
void ofMesh::clearColors() {
    colors_.clear();
    changed();
}
void ofMesh::clearTexCoords() {
    texcoords_.clear();
    changed();
}
void ofMesh::clearIndices() {
    indices_.clear();
    changed();
}

morvane::gl::VertexInput ofMesh::input() const {
    morvane::gl::VertexInput in;
    in.mode = GLenum(mode_);
    in.positions = vertices_;
    in.colors = colors_;
    in.texcoords = texcoords_;
    in.normals = normals_;
    in.indices = indices_;
    return in;
}

void ofMesh::draw() const { morvane::gl::drawVertices(input()); }

void ofVboMesh::draw() const {
    const morvane::gl::VertexInput in = input();
    const bool lines = in.mode == GL_LINES || in.mode == GL_LINE_STRIP || in.mode == GL_LINE_LOOP;
    // Lines that need quads are drawn from the vectors here without touching the uploaded version,
    // so the GPU copy catches up at the next draw that uses it.
    if (lines && morvane::gl::linesNeedQuads()) {
        morvane::gl::drawVertices(in);
        return;
    }
    // A new mesh has version 1 against 0 uploaded, so its first draw uploads; three edits after
    // that make it 4 and cost one upload.
    if (uploadedVersion_ != version()) {
        uploadedVersion_ = version();
        if (!buffers_.upload(in, usage_)) return;
    }
    buffers_.draw(in.mode);
}

#pragma once
// The renderer's drawing state (target viewport, matrix stack, style stack,
// background) and the 2D shapes drawn with it.
//
// Coordinates are pixels of the current target with the origin at its top-left
// corner and y pointing down, on the window as in a framebuffer (ofFbo::begin).
// Everything here is main thread only and needs a current GL context.
// Colours given as ints are 0..255.

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/gl/frame.h"
#include "platform/rectangle.h"

enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };

// Blending of drawn colour (source) with what the target holds (destination).
// ALPHA blends colour by source alpha and adds alpha with (1, 1 - source alpha),
// so drawing into a transparent framebuffer keeps a correct coverage.
enum ofBlendMode {
    OF_BLENDMODE_DISABLED = 0,
    OF_BLENDMODE_ALPHA = 1,
    OF_BLENDMODE_ADD = 2,
    OF_BLENDMODE_SUBTRACT = 3,
    OF_BLENDMODE_MULTIPLY = 4,
    OF_BLENDMODE_SCREEN = 5
};

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };

enum ofMatrixMode { OF_MATRIX_MODELVIEW = 0, OF_MATRIX_PROJECTION = 1, OF_MATRIX_TEXTURE = 2 };

// What ofPushStyle saves and ofPopStyle restores.
struct ofStyle {
    ofColor color = ofColor(255, 255, 255, 255);
    ofColor bgColor = ofColor(60, 60, 60, 255);
    bool bFill = true;
    // Pixels; widths above what the GL implementation draws are drawn as quads.
    float lineWidth = 1.0f;
    ofRectMode rectMode = OF_RECTMODE_CORNER;
    ofBlendMode blendingMode = OF_BLENDMODE_ALPHA;
    // Segments of a full circle.
    int circleResolution = 20;
};

// ---- Viewport and projection ----
// Viewport in pixels of the current target, top-left origin. A width or height
// of 0 or less means the whole target.
void ofViewport(float x, float y, float width, float height);
void ofViewport(const ofRectangle& viewport);
ofRectangle ofGetCurrentViewport();
int ofGetViewportWidth();
int ofGetViewportHeight();
// Screen projection for the current viewport: an orthographic projection with
// one unit per pixel, origin top-left, y down, depth -10000..10000; identity
// modelview.
void ofSetupScreen();
void ofSetupScreenOrtho(float width = -1.0f, float height = -1.0f, float nearDist = -10000.0f,
                        float farDist = 10000.0f);
// Perspective screen set-up: the z = 0 plane maps one unit to one pixel, origin
// top-left, y down; the camera sits in front of the plane at the distance the
// field of view (degrees) gives. A distance of 0 or less picks one from it.
void ofSetupScreenPerspective(float width = -1.0f, float height = -1.0f, float fovDeg = 60.0f,
                              float nearDist = 0.0f, float farDist = 0.0f);
// Saves and restores viewport, projection and modelview together.
void ofPushView();
void ofPopView();

// ---- Matrices ----
void ofPushMatrix();
// Popping an empty stack is ignored.
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0.0f);
void ofTranslate(const glm::vec2& p);
void ofTranslate(const glm::vec3& p);
void ofScale(float x, float y, float z = 1.0f);
void ofScale(float amount);
void ofScale(const glm::vec3& s);
// Rotation in degrees; the short form turns around z (clockwise on screen for
// positive angles, as y points down).
void ofRotateDeg(float degrees);
void ofRotateDeg(float degrees, float axisX, float axisY, float axisZ);
void ofRotateRad(float radians);
void ofRotateRad(float radians, float axisX, float axisY, float axisZ);
void ofLoadIdentityMatrix();
void ofLoadMatrix(const glm::mat4& m);
void ofMultMatrix(const glm::mat4& m);
// The modelview (default), the projection, or the texture matrix (identity).
glm::mat4 ofGetCurrentMatrix(ofMatrixMode mode = OF_MATRIX_MODELVIEW);

// ---- Style ----
void ofPushStyle();
// Restores colour, fill, line width, rect mode, blend mode, circle resolution
// and background colour. GL blend and line state is set again only where the
// restored style differs from the current one. Popping an empty stack is ignored.
void ofPopStyle();
const ofStyle& ofGetStyle();
void ofSetStyle(const ofStyle& style);

void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetColor(int grey);
void ofFill();
void ofNoFill();
ofFillFlag ofGetFill();
void ofSetLineWidth(float width);
void ofSetRectMode(ofRectMode mode);
ofRectMode ofGetRectMode();
void ofSetCircleResolution(int resolution);

// Blend state is set on GL at once, every call, so it also repairs blend
// factors that raw GL code changed in between.
void ofEnableBlendMode(ofBlendMode mode);
void ofDisableBlendMode();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();

// Depth testing is not part of the style; it holds until changed.
void ofEnableDepthTest();
void ofDisableDepthTest();
void ofSetDepthTest(bool on);

// ---- Clearing and background ----
// Clear the colour, depth and stencil buffers of the current target (inside
// the scissor box when scissoring is on). Colour values 0..255.
void ofClear(float r, float g, float b, float a = 0.0f);
void ofClear(float brightness, float a = 0.0f);
void ofClear(const ofColor& color);
// Sets the alpha channel of the target to opaque, leaving colour as it is.
void ofClearAlpha();
// Sets the background colour and clears the current target with it now.
void ofBackground(int r, int g, int b, int a = 255);
void ofBackground(int brightness, int alpha = 255);
void ofBackground(const ofColor& color);
// Sets the background colour without clearing.
void ofSetBackgroundColor(int r, int g, int b, int a = 255);
void ofSetBackgroundColor(int brightness, int alpha = 255);
void ofSetBackgroundColor(const ofColor& color);
ofColor ofGetBackgroundColor();
// When on (the default), each window frame starts cleared to the background colour.
void ofSetBackgroundAuto(bool on);
bool ofGetBackgroundAuto();

// Texture coordinates are always normalised (0..1) and textures always
// GL_TEXTURE_2D here; these record the calls for code that makes them.
void ofEnableNormalizedTexCoords();
void ofDisableNormalizedTexCoords();
bool ofGetUsingNormalizedTexCoords();
void ofEnableArbTex();
void ofDisableArbTex();
bool ofGetUsingArbTex();

// ---- Shapes ----
// Drawn with the current colour, fill and line width; rectangles honour the
// rect mode. Rectangles carry texture coordinates 0,0 at their top-left corner
// to 1,1 at the bottom-right, so a user shader drawing one rectangle over a
// framebuffer samples its inputs upright.
void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& r);
// Corner radius in pixels, limited to half the shorter side.
void ofDrawRectRounded(float x, float y, float w, float h, float radius);
void ofDrawRectRounded(const ofRectangle& r, float radius);
void ofDrawLine(float x1, float y1, float x2, float y2);
void ofDrawLine(const glm::vec2& a, const glm::vec2& b);
void ofDrawLine(const glm::vec3& a, const glm::vec3& b);
void ofDrawCircle(float x, float y, float radius);
void ofDrawCircle(const glm::vec2& centre, float radius);
// Centred at x, y whatever the rect mode.
void ofDrawEllipse(float x, float y, float width, float height);
void ofDrawEllipse(const glm::vec2& centre, float width, float height);
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofDrawTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c);

// ---- Batched drawing ----
// Between ofBeginDrawBatch() and ofEndDrawBatch() the drawing calls that use
// the built-in programs are kept instead of sent, and sent together at the end
// with as few GL draws as painting order allows: a draw joins an earlier one
// that needs the same texture, line width and matrices when nothing kept in
// between overlaps it on screen, so the picture is the one the calls would have
// made one by one. Solid draws at full alpha under alpha blending are sent
// with blending off, which paints the same pixels without reading those below.
// Whatever must see the kept draws first (a framebuffer,
// shader, blend, depth, viewport or scissor change, a clear, a texture upload or
// a read-back) sends them on the spot. Pairs nest; main thread only.
void ofBeginDrawBatch();
void ofEndDrawBatch();
// Sends the kept draws now; code that changes GL state behind the layer's back
// (raw scissor calls) calls it first.
void ofFlushDrawBatch();
// Scoped form of the pair above.
class ofScopedDrawBatch {
public:
    ofScopedDrawBatch() { ofBeginDrawBatch(); }
    ~ofScopedDrawBatch() { ofEndDrawBatch(); }
    ofScopedDrawBatch(const ofScopedDrawBatch&) = delete;
    ofScopedDrawBatch& operator=(const ofScopedDrawBatch&) = delete;
};
// ---- Kept pictures ----
// Between ofBeginKeptPictures() and ofEndKeptPictures() a framebuffer's
// picture drawn as one textured rectangle with the built-in programs (a box
// preview) is kept: once it has been drawn a second time from the same pixels
// at the same place in the same colour, it is copied unblended into a layer
// the size of the target at exactly the pixels where it lands, and from then
// on drawn from there, until its framebuffer is drawn into or it moves. Every
// kept picture then shares one texture, so an open batch sends them as one
// draw, read one texel per pixel instead of scaled down from their
// framebuffers each frame. The pixels on the target are those of the direct
// draw. Pictures not drawn between one pair and the next are let go. Pairs
// nest; main thread only.
void ofBeginKeptPictures();
void ofEndKeptPictures();
// Scoped form of the pair above.
class ofScopedKeptPictures {
public:
    ofScopedKeptPictures() { ofBeginKeptPictures(); }
    ~ofScopedKeptPictures() { ofEndKeptPictures(); }
    ofScopedKeptPictures(const ofScopedKeptPictures&) = delete;
    ofScopedKeptPictures& operator=(const ofScopedKeptPictures&) = delete;
};
// The texture of the layer the kept pictures are drawn from (0 before it
// exists), for tests that count what was drawn from where.
unsigned int ofGetKeptPicturesTexture();

// GL draw calls made by the layer since start-up; main thread only.
uint64_t ofGetDrawCallCount();

#include "screens/HelpScreen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"

namespace {

// Margin around the card the picture keeps: its outline straddles the edge.
constexpr float kPictureMargin = 2.0f;

// The render as the window shows it (blended over the cleared black window),
// and the kept page, premultiplied, over it. `pageOrigin` holds the picture's
// left column, the window row (counted from the bottom) of the edge where its
// rows start, and the direction they run in (1 up, -1 down).
const char* kComposerFragment = R"(#version 150
uniform sampler2D src_tex_unit0;
uniform sampler2D page;
uniform vec4 globalColor;
uniform vec3 pageOrigin;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() {
    vec4 back = texture(src_tex_unit0, texCoordVarying) * globalColor;
    vec2 at = vec2(gl_FragCoord.x - pageOrigin.x, (gl_FragCoord.y - pageOrigin.y) * pageOrigin.z);
    vec4 top = texelFetch(page, ivec2(at), 0);
    fragColor = vec4(top.rgb + back.rgb * back.a * (1.0 - top.a), 1.0);
}
)";

const char* kComposerVertex = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
uniform mat4 textureMatrix;
in vec4 position;
in vec2 texcoord;
out vec2 texCoordVarying;
void main() {
    texCoordVarying = (textureMatrix * vec4(texcoord, 0.0, 1.0)).xy;
    gl_Position = modelViewProjectionMatrix * position;
}
)";

template <class T>
void addKey(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

std::string HelpScreen::pageKey() {
    const HelpLayout& page = app_.layoutHelpText();
    std::string key;
    addKey(key, ofGetWidth());
    addKey(key, ofGetHeight());
    addKey(key, app_.uiLanguage);
    addKey(key, clampHelpScroll(helpScroll, page.maxScroll));
    addKey(key, isButtonHovered(page.toggle, true));
    addKey(key, page.track.inside(float(ofGetMouseX()), float(ofGetMouseY())));
    addKey(key, p_font.isLoaded());
    addKey(key, small_font.isLoaded());
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    addKey(key, samples);
    return key;
}

void HelpScreen::draw(float width, float height) {
    const ofFbo* render = app_.canvas.renderOutputPicture();
    if (!keepPage || !render || !loadComposer() || !picturesUsable()) {
        app_.canvas.drawRenderOutputFull(width, height);
        app_.drawHelpScreen();
        return;
    }
    // Drawing the page clamps the scroll; so does every frame that keeps it.
    helpScroll = clampHelpScroll(helpScroll, app_.layoutHelpText().maxScroll);
    std::string key = pageKey();
    if (key != pictureKey_ || !picture_.isAllocated()) {
        pictureKey_.clear();
        if (drawPicture()) pictureKey_ = std::move(key);
    }
    if (pictureKey_.empty()) {
        app_.canvas.drawRenderOutputFull(width, height);
        app_.drawHelpScreen();
        return;
    }
    showOverRender(*render, width, height);
    replayTooltips(tooltips_);
}

bool HelpScreen::picturesUsable() {
    if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) return false;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    return vp[0] == 0 && vp[1] == 0 && vp[2] == ofGetWidth() && vp[3] == ofGetHeight() && vp[2] > 0 && vp[3] > 0;
}

bool HelpScreen::loadComposer() {
    if (!composerTried_) {
        composerTried_ = true;
        composer_.setupShaderFromSource(GL_VERTEX_SHADER, kComposerVertex);
        composer_.setupShaderFromSource(GL_FRAGMENT_SHADER, kComposerFragment);
        composer_.linkProgram();
    }
    return composer_.isLoaded();
}

bool HelpScreen::drawPicture() {
    const int32_t width = ofGetWidth();
    const int32_t height = ofGetHeight();
    const ofRectangle frame = app_.layoutHelpText().frame;
    const int32_t x0 = std::clamp(int32_t(std::floor(frame.x - kPictureMargin)), 0, width);
    const int32_t y0 = std::clamp(int32_t(std::floor(frame.y - kPictureMargin)), 0, height);
    const int32_t x1 = std::clamp(int32_t(std::ceil(frame.getRight() + kPictureMargin)), 0, width);
    const int32_t y1 = std::clamp(int32_t(std::ceil(frame.getBottom() + kPictureMargin)), 0, height);
    if (x1 <= x0 || y1 <= y0) return false;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (!picture_.isAllocated() || int32_t(picture_.getWidth()) != x1 - x0 ||
        int32_t(picture_.getHeight()) != y1 - y0 || picture_.getNumSamples() != samples) {
        ofFboSettings s;
        s.width = x1 - x0;
        s.height = y1 - y0;
        s.internalformat = GL_RGBA8;
        // As many samples as the window, so that edges come out as they would there.
        s.numSamples = std::max(0, int(samples));
        s.minFilter = GL_NEAREST;
        s.maxFilter = GL_NEAREST;
        picture_.allocate(s);
        if (!picture_.isAllocated()) return false;
    }
    pictureX_ = x0;
    pictureY_ = y0;
    // Laid out so that edges fall on the samples they would on the window:
    // a multisampled window's samples sit as in a picture holding its rows
    // from the top, a single-sampled window's pixel centres as in a picture
    // holding them from the bottom, as GL numbers the window's.
    pictureTopRowFirst_ = samples > 0;
    tooltips_.clear();
    picture_.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    {
        std::optional<ScopedScissorPictureOrigin> origin;
        if (pictureTopRowFirst_) {
            origin.emplace(x0, y0, width, height, true);
        } else {
            origin.emplace(x0, height - y1, width, height);
        }
        ScopedTooltipRecorder recorder(tooltips_);
        ofPushMatrix();
        if (!pictureTopRowFirst_) {
            ofTranslate(0.0f, float(y1 - y0));
            ofScale(1.0f, -1.0f, 1.0f);
        }
        ofTranslate(float(-x0), float(-y0));
        app_.drawHelpScreen();
        ofPopMatrix();
    }
    picture_.end();
    return true;
}

void HelpScreen::showOverRender(const ofFbo& render, float width, float height) {
    const ofRectangle held(float(pictureX_), float(pictureY_), picture_.getWidth(), picture_.getHeight());
    // Around the picture the render alone, drawn whole under a scissor so its
    // pixels are those of one full-window draw.
    const ofRectangle strips[] = {
        ofRectangle(0.0f, 0.0f, width, held.y),
        ofRectangle(0.0f, held.getBottom(), width, height - held.getBottom()),
        ofRectangle(0.0f, held.y, held.x, held.height),
        ofRectangle(held.getRight(), held.y, width - held.getRight(), held.height),
    };
    for (const ofRectangle& strip : strips) {
        if (strip.width <= 0.0f || strip.height <= 0.0f) continue;
        ScopedScissor clip(strip);
        app_.canvas.drawRenderOutputFull(width, height);
    }
    // Over the picture both in one pass, replacing what the window holds.
    ScopedScissor clip(held);
    ofPushStyle();
    ofDisableBlendMode();
    ofSetColor(255);
    composer_.begin();
    composer_.setUniformTexture("page", picture_, 1);
    if (pictureTopRowFirst_) {
        composer_.setUniform3f("pageOrigin", held.x, height - held.y, -1.0f);
    } else {
        composer_.setUniform3f("pageOrigin", held.x, height - held.getBottom(), 1.0f);
    }
    render.draw(0.0f, 0.0f, width, height);
    composer_.end();
    ofPopStyle();
}

bool HelpScreen::mousePressed(float x, float y, int button) { return app_.helpMousePressed(x, y, button); }

bool HelpScreen::mouseDragged(float, float y, int) {
    if (!helpThumbDragging) return false;
    app_.helpMouseDragged(y);
    return true;
}

bool HelpScreen::mouseReleased(float, float, int) {
    if (!helpThumbDragging) return false;
    helpThumbDragging = false;
    return true;
}

bool HelpScreen::mouseScrolled(float, float, float, float scrollY) {
    app_.helpMouseScrolled(scrollY);
    return true;
}

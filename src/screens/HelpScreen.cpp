#include "screens/HelpScreen.h"

#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"

namespace {

// Margin around the card the picture keeps: its outline straddles the edge.
constexpr float kPictureMargin = 2.0f;

// The render as the window shows it (blended over the cleared black window),
// and the kept page, premultiplied, over it. `pageOrigin` is the window pixel
// (column, row from the bottom) of the picture's first texel.
const char* kComposerFragment = R"(#version 150
uniform sampler2D src_tex_unit0;
uniform sampler2D page;
uniform vec4 globalColor;
uniform vec2 pageOrigin;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() {
    vec4 back = texture(src_tex_unit0, texCoordVarying) * globalColor;
    vec4 top = texelFetch(page, ivec2(gl_FragCoord.xy - pageOrigin), 0);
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
    addKey(key, clampHelpScroll(app_.helpScroll, page.maxScroll));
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
    if (!keepPage || !paintPicturesUsable()) {
        app_.canvas.drawRenderOutputFull(width, height);
        app_.drawHelpScreen();
        return;
    }
    // Drawing the page clamps the scroll; so does every frame that keeps it.
    app_.helpScroll = clampHelpScroll(app_.helpScroll, app_.layoutHelpText().maxScroll);
    std::string key = pageKey();
    if (key != pictureKey_ || !picture_.fbo.isAllocated()) {
        pictureKey_.clear();
        const ofRectangle frame = app_.layoutHelpText().frame;
        const ofRectangle bounds(frame.x - kPictureMargin, frame.y - kPictureMargin, frame.width + 2 * kPictureMargin,
                                 frame.height + 2 * kPictureMargin);
        if (drawPaintPicture(picture_, bounds, [&] { app_.drawHelpScreen(); })) pictureKey_ = std::move(key);
    }
    const bool kept = !pictureKey_.empty() && picture_.fbo.isAllocated();
    if (kept && showOverRender(width, height)) {
        replayTooltips(picture_.tooltips);
        return;
    }
    app_.canvas.drawRenderOutputFull(width, height);
    if (kept) {
        showPaintPicture(picture_);
    } else {
        app_.drawHelpScreen();
    }
}

bool HelpScreen::showOverRender(float width, float height) {
    if (!composerTried_) {
        composerTried_ = true;
        composer_.setupShaderFromSource(GL_VERTEX_SHADER, kComposerVertex);
        composer_.setupShaderFromSource(GL_FRAGMENT_SHADER, kComposerFragment);
        composer_.linkProgram();
    }
    const ofFbo* render = app_.canvas.renderOutputPicture();
    if (!composer_.isLoaded() || !render) return false;
    const ofFbo& page = picture_.fbo;
    const ofRectangle held(float(picture_.x), float(picture_.y), page.getWidth(), page.getHeight());
    // Around the picture the render alone, drawn whole under a scissor so its
    // pixels are those of one full-window draw.
    {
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
    }
    ScopedScissor clip(held);
    ofPushStyle();
    ofDisableBlendMode();
    ofSetColor(255);
    composer_.begin();
    composer_.setUniformTexture("page", page, 1);
    composer_.setUniform2f("pageOrigin", float(picture_.x), height - held.getBottom());
    render->draw(0.0f, 0.0f, width, height);
    composer_.end();
    ofPopStyle();
    return true;
}

bool HelpScreen::mousePressed(float x, float y, int button) { return app_.helpMousePressed(x, y, button); }

bool HelpScreen::mouseDragged(float, float y, int) {
    if (!app_.helpThumbDragging) return false;
    app_.helpMouseDragged(y);
    return true;
}

bool HelpScreen::mouseReleased(float, float, int) {
    if (!app_.helpThumbDragging) return false;
    app_.helpThumbDragging = false;
    return true;
}

bool HelpScreen::mouseScrolled(float, float, float, float scrollY) {
    app_.helpMouseScrolled(scrollY);
    return true;
}

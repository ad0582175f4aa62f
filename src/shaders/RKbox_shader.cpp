/*
 * Turns the text of a fragment shader file into a running box: the text is parsed into parameters
 * and input ports, then the same text is compiled, and each scheduled update draws the result into
 * the box's framebuffer. Setup and reload share that path in a fixed order: parse, set the read
 * status, load the program, lay out the ports. Status and program are separate, so a box can
 * report a failure while an older program still draws. For one file stem the box also keeps a
 * mapping model, whose layer masks are rebuilt lazily in render from dirty flags.
 */
#include "shaders/RKbox_shader.h"

#include <algorithm>
#include <cmath>

#include "composition/XmlNames.h"
#include "editor/Tooltip.h"
#include "graph/BuiltinUniforms.h"
#include "graph/GraphClock.h"
#include "graph/rk_constants.h"
#include "mapping/MappingRender.h"
#include "platform/file_read_info.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/utils.h"
#include "platform/xml.h"
#include "shaders/ShaderGrammar.h"

namespace {

// Also the log name for keepPictureCopy when another kind of box calls it; the owner text tells
// the boxes apart.
constexpr const char* kModule = "RKbox_shader";
constexpr const char* kMappingStem = "mapping_advanced";

// An editor that saves by truncating and then writing can be caught between
// the two; a reload that finds an empty file reads it again a few times
// before it accepts the empty result.
constexpr int kEmptyFileRereads = 3;
// With three rereads, a file that stays empty or is missing holds the calling thread for at least
// 30 ms in reload.
constexpr uint64_t kEmptyFileRereadWaitMs = 10;

// Trimming comes before the search, so leading blank lines do not hide the message: "\n\nbad
// token\nmore" gives "bad token". Text of nothing but white space gives an empty string.
std::string firstLine(const std::string& text) {
    const std::string trimmed = ofTrim(text);
    const size_t end = trimmed.find('\n');
    return end == std::string::npos ? trimmed : trimmed.substr(0, end);
}

}  // namespace

// ---- Life cycle ----

RKbox_shader::~RKbox_shader() { releaseMappingResources(); }

void RKbox_shader::setup(std::string dir, std::string name) {
    ofConsole("CORRE SETUP DE SHADER ");
    RKbox::setup(dir, name);
    // The file is looked at and read once: its text gives the parameters and
    // the program, and the same look the time the hot reload compares.
    ofFileReadInfo file;
    // The path is passed in because the directory member is not set until two lines below.
    parseFragmentUniforms(parameters, *this, dir, name, &file);
    nombre = name;
    directory = dir;
    // The mapping test reads directory, so it has to follow the assignment above.
    if (hasAdvancedMapping()) ensureMappingLayers();

    // loadProgram branches on this status, so it must be set before the call.
    setReadStatus(file.exists);
    loadProgram();
    ofConsole(program.isLoaded() ? "CARGO BIEN EL SHADER " : "FALLOO HEAVY ");

    tipo = int32_t(BoxKind::shader);
    setInputPortsGeometry(x, y, outletSize, outletSize);
    layoutInputPorts();

    if (file.exists) {
        // Taking the time from the read itself, not from a later look, means that a save made
        // after the read still differs and triggers a reload.
        fileTime = file.modifiedNs;
    } else {
        ofLogError(kModule) << directory << " does not exist!";
    }
}

// Parsing empties both the parameter list and the ports, so full copies are taken first and
// matched by name afterwards. A parameter or port that the new text no longer has loses its value
// or link, and a new one keeps what the file gives it.
void RKbox_shader::reload() {
    const BoxParameterList oldParameters = parameters;
    const std::vector<RKFbohandler> oldInlets = inlets;
    ofConsole("param size A" + std::to_string(oldParameters.size()));

    ofFileReadInfo file;
    parseFragmentUniforms(parameters, *this, directory, nombre, &file);
    ofConsole("CANTIDAD PARAMETROS :  " + std::to_string(parameters.size()));
    // A shader that has text but declares no uniforms ends the loop at once, because all three
    // must be empty for another read.
    for (int attempt = 0; attempt < kEmptyFileRereads && sourceText.empty() && parameters.size() == 0 && inlets.empty();
         ++attempt) {
        ofSleepMillis(kEmptyFileRereadWaitMs);
        parseFragmentUniforms(parameters, *this, directory, nombre, &file);
    }

    // Values follow their names; ranges and colour annotations come from the file.
    for (int32_t i = 0; i < oldParameters.size(); ++i) {
        const BoxParameter& old = oldParameters.getParameter(i);
        for (int32_t j = 0; j < parameters.size(); ++j) {
            BoxParameter& p = parameters.getParameter(j);
            if (p.name != old.name) continue;
            if (!p.isFloat()) {
                // A name that was a float before and is a toggle now comes back off, since a float
                // has no on or off state to carry over.
                p.boolValue = !old.isFloat() && old.boolValue;
            } else {
                parameters.setValue(old.value, j);
                parameters.setFloatLerpValue(old.floatLerpValue, j);
                parameters.setCustomMin(old.min, j);
                parameters.setCustomMax(old.max, j);
                parameters.setRangeEnabled(old.rangeenabled, j);
                parameters.setSpeed(old.speed, j);
                parameters.setBpmRate(old.bpmrate, j);
                parameters.setMovType(old.movtype, j);
                parameters.setLastMovType(old.lastmovtype, j);
            }
            p.randomlocked = old.randomlocked;
            p.defaultvalue = old.defaultvalue;
            p.defaultbool = old.defaultbool;
        }
    }

    // Links follow their input names; a link of the box to itself is dropped.
    for (const RKFbohandler& old : oldInlets) {
        if (!old.connected || old.sourceFbo == outputFbo) continue;
        for (RKFbohandler& port : inlets) {
            if (port.inputName != old.inputName) continue;
            port.sourceFbo = old.sourceFbo;
            port.sourceName = old.sourceName;
            port.connected = true;
        }
    }

    setReadStatus(file.exists);
    // Logged here because loadProgram returns silently for a missing file.
    if (status_ == ShaderStatus::missingFile) ofLogError(kModule) << directory << " does not exist!";
    loadProgram();
    setInputPortsGeometry(x, y, outletSize, outletSize);
    layoutInputPorts();
    frameCounter = 0;
}

void RKbox_shader::clear() {
    RKbox::clear();
    parameters.clear();
    ofConsole("CORRE CLEAR SHADERBOX ");
    fbo.clear();
    previousFrame.clear();
    previousFrameMemory.release();
    // Render returns early without a program, so the box draws nothing more of its own until one
    // is loaded again.
    program.unload();
    releaseMappingResources();
}

void RKbox_shader::setPosition(float px, float py) {
    RKbox::setPosition(px, py);
    // Port positions derive from the box's position, so they are laid out again after each move.
    layoutInputPorts();
}

// ---- Program and status ----

void RKbox_shader::setReadStatus(bool fileExists) {
    // Error text from an earlier failed compile must not appear next to a new status such as a
    // missing file.
    statusDetail_.clear();
    if (!fileExists) {
        status_ = ShaderStatus::missingFile;
    } else if (sourceText.empty()) {
        status_ = ShaderStatus::emptyFile;
    } else {
        status_ = ShaderStatus::ok;
    }
}

void RKbox_shader::loadProgram() {
    // Nothing to compile; the last good program, if any, keeps running. (A
    // missing file is reported by setup and reload themselves.)
    if (status_ == ShaderStatus::missingFile) return;
    if (status_ == ShaderStatus::emptyFile) {
        ofLogError(kModule) << nombre << ": " << directory << " is empty";
        return;
    }
    // The new program is built in a local object and replaces the member only after a successful
    // link. A failure discards the local one and leaves the running program untouched.
    ofShader fresh;
    // The text the parameters came from, not a second read of the file.
    if (fresh.setupShaderFromFile(GL_VERTEX_SHADER, kDefaultVertexShader)) {
        fresh.setupShaderFromSource(GL_FRAGMENT_SHADER, sourceText.getText());
    }
    // The link is tried even when the vertex stage failed, so there is a single place that decides
    // between success and failure.
    if (fresh.linkProgram()) {
        program = std::move(fresh);
        status_ = ShaderStatus::ok;
        statusDetail_.clear();
        return;
    }
    status_ = ShaderStatus::compileFailed;
    // The error text is copied out now because fresh ends with this function.
    statusDetail_ = fresh.getLastError();
    ofLogError(kModule) << nombre << ": " << directory << " does not compile"
                        << (program.isLoaded() ? "; the last working version keeps running: " : ": ")
                        << firstLine(statusDetail_);
}

ShaderStatusLabel layoutShaderStatusLabel(const std::string& status, float centreX, float centreY, float boxWidth,
                                          float textHeight, const TextMeasure& measure) {
    constexpr float kPad = 3.0f;
    constexpr float kLineGap = 3.0f;
    ShaderStatusLabel label;
    // The text gets the box width less 8 for the margin and 3 of padding on either side: a box 100
    // wide wraps at 86.
    label.lines = wrapTextToWidth(status, boxWidth - 8.0f - 2.0f * kPad, measure);
    float widest = 0.0f;
    for (const std::string& line : label.lines) widest = std::max(widest, measure(line));
    const float n = float(label.lines.size());
    // Two lines of height 10 give 20 + 3 + 6 = 29. Centred on 50, the band starts at 35.5 and the
    // baselines fall at 48.5 and 61.5, which leaves the padding of 3 below the last one. The max
    // keeps the gap from going negative when there are no lines.
    const float height = n * textHeight + std::max(0.0f, n - 1.0f) * kLineGap + 2.0f * kPad;
    label.band = ofRectangle(centreX - widest / 2.0f - kPad, centreY - height / 2.0f, widest + 2.0f * kPad, height);
    for (size_t i = 0; i < label.lines.size(); ++i) {
        label.baselines.push_back(label.band.y + kPad + float(i + 1) * textHeight + float(i) * kLineGap);
    }
    return label;
}

std::string RKbox_shader::compileErrorLine() const {
    if (status_ != ShaderStatus::compileFailed) return "";
    const std::string detail = firstLine(statusDetail_);
    // Some failures may come without any text; the status then stands alone, with no trailing
    // colon.
    return detail.empty() ? getStatusText() : getStatusText() + ": " + detail;
}

std::string RKbox_shader::getStatusText() const {
    switch (status_) {
        case ShaderStatus::ok:
            return "";
        case ShaderStatus::missingFile:
            return "FILE NOT FOUND";
        case ShaderStatus::emptyFile:
            return "EMPTY FILE";
        case ShaderStatus::compileFailed:
            // The wording depends on whether an earlier program survived the failed load, which
            // decides if the picture still moves.
            return program.isLoaded() ? "SHADER ERROR (OLD RUNS)" : "SHADER ERROR";
    }
    return "";
}

// ---- Frame ----

void RKbox_shader::update() {
    RKbox::update();
    // The counter goes up after the draw, so the first update after a reload uses 0. It counts
    // updates, not renders, so the shader sees gaps when renders are skipped.
    if (renderThisFrame) render();
    ++frameCounter;
}

void RKbox_shader::bindParametersAndInputs() {
    for (int32_t i = 0; i < parameters.size(); ++i) {
        const BoxParameter& p = parameters.getParameter(i);
        program.setUniform1f(p.name, p.isFloat() ? p.value : (p.boolValue ? 1.0f : 0.0f));
    }
    for (size_t k = 0; k < inlets.size(); ++k) {
        const RKFbohandler& port = inlets[k];
        // Skipped ports still count in k, so a port's unit does not shift when others are
        // unlinked: the third port uses unit 3 even if it is the only one connected.
        if (!port.connected || !port.sourceFbo) continue;
        program.setUniformTexture(port.inputName, port.sourceFbo->getTexture(), int(k) + 1);
    }
}

void RKbox_shader::render() {
    if (passThroughBypass()) return;
    if (!getOnoff() || !program.isLoaded() || !fbo.isAllocated()) return;

    const bool advanced = hasAdvancedMapping();
    if (advanced) {
        for (int32_t k = 0; k < kMappingLayerCount; ++k) {
            const int32_t input = layerInputIndex(k);
            // A layer without a linked input is passed over and keeps its dirty flag, so its mask
            // is brought up to date once the input is connected.
            if (input < 0 || !isInletConnected(input)) continue;
            const ofFbo& mask = layerMaskFbos[size_t(k)];
            // Besides an edit, a mask is redrawn when it was never allocated or when the output
            // size changed since it was made.
            if (layerMaskDirty[size_t(k)] || !mask.isAllocated() || mask.getWidth() != fbo.getWidth() ||
                mask.getHeight() != fbo.getHeight()) {
                rasterizeLayerMask(*this, k);
            }
        }
    }

    // Without room for the copy the shader runs without its feedback picture.
    const bool wantsFeedback = program.getUniformLocation("feedback") >= 0 && keepPreviousFrame();

    // Masks and the feedback copy are finished before fbo is bound. The copy reads fbo, so it
    // cannot be taken between begin and end.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    fbo.begin();
    // The shader's alpha is written as it comes.
    ofDisableBlendMode();
    program.begin();

    BuiltinUniformInputs builtins;
    builtins.width = fbo.getWidth();
    builtins.height = fbo.getHeight();
    builtins.boxFrameNum = frameCounter;
    builtins.live = true;
    builtins.feedback = wantsFeedback ? &previousFrame.getTexture() : nullptr;
    applyBuiltinUniforms(program, builtins);
    // After the built-ins, so a parameter named like one overrides it.
    bindParametersAndInputs();
    if (advanced) setMappingUniforms(*this);

    ofSetColor(255, 255, 255, 255);
    ofDrawRectangle(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
    program.end();
    fbo.end();
    ofEnableAlphaBlending();
    ofPopStyle();

    // The text is drawn into fbo itself, not over the preview, so linked boxes receive it and the
    // next feedback copy contains it.
    if (codeOverlay && h_font.isLoaded()) {
        // The source scrolls slowly up and down over the picture.
        const std::string text = sourceText.getText();
        const float textHeight = h_font.stringHeight(text);
        const double t = double(graphElapsedMillis());
        // The sine moves the top of the text between minus its height and 0. For a height of 1000
        // it starts at -500 when t is 0 and first reaches 0 near t = 157080; a full cycle takes
        // about 628319.
        const float overlayY = float(std::sin(t * 0.00001) * textHeight / 2.0 - textHeight / 2.0);
        fbo.begin();
        h_font.drawString(text, 50.0f, overlayY);
        fbo.end();
    }
}

// Must run while picture is not the bound target, because picture is drawn into copy. The size
// test makes reallocation rare: with an unchanged size, a call just redraws the copy.
bool keepPictureCopy(const ofFbo& picture, ofFbo& copy, GpuMemoryClaim& memory, const std::string& owner) {
    const float w = picture.getWidth(), h = picture.getHeight();
    if (!copy.isAllocated() || copy.getWidth() != w || copy.getHeight() != h) {
        const int iw = int(w), ih = int(h);
        const std::string what = owner + "'s " + std::to_string(iw) + "x" + std::to_string(ih) + " feedback copy";
        // Room is claimed before anything is allocated. On refusal the old copy is cleared as
        // well, since it has the wrong size and the claim no longer covers it.
        if (!memory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(iw, ih, 4), what, kModule,
                          "the shader samples no feedback picture")) {
            copy.clear();
            return false;
        }
        copy.allocate(iw, ih, GL_RGBA);
        if (!copy.isAllocated()) {
            memory.allocationFailed(what, kModule, "the shader samples no feedback picture");
            return false;
        }
    }
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    copy.begin();
    // With blending off, the picture's alpha is copied as it is and the old content is fully
    // replaced, so the copy needs no clearing first.
    ofDisableBlendMode();
    ofSetColor(255, 255, 255, 255);
    picture.draw(0.0f, 0.0f, w, h);
    copy.end();
    ofPopStyle();
    return true;
}

bool RKbox_shader::keepPreviousFrame() { return keepPictureCopy(fbo, previousFrame, previousFrameMemory, "box " + nombre); }

void RKbox_shader::draw() {
    ofSetRectMode(OF_RECTMODE_CORNER);
    RKbox::draw();
    const float previewY = y + titleHeight / 2.0f - 3.0f;
    if (fbo.isAllocated()) fbo.draw(x, previewY, previewWidth, previewHeight);

    const std::string status = getStatusText();
    if (!status.empty() && small_font.isLoaded()) {
        // The failure is written across the middle of the preview, clear of the
        // box index at the bottom, with the platform's error text as its tooltip.
        const ShaderStatusLabel label =
            layoutShaderStatusLabel(status, x, previewY, w, small_font.stringHeight("Ag"),
                                    [](const std::string& text) { return small_font.stringWidth(text); });
        // Layout and drawing both measure with small_font, so each line stays within the band when
        // it is centred on x.
        const ofRectangle& band = label.band;
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofFill();
        ofSetColor(20, 0, 0, 200);
        ofDrawRectangle(band);
        ofSetColor(255, 90, 90, 255);
        for (size_t i = 0; i < label.lines.size(); ++i) {
            const std::string& line = label.lines[i];
            small_font.drawString(line, x - small_font.stringWidth(line) / 2.0f, label.baselines[i]);
        }
        ofPopStyle();
        const bool hovered = passesMouseCaptureHook() && band.inside(getUiMouseX(), getUiMouseY());
        // A missing or empty file leaves no error text, so the tooltip gives the file's path
        // instead.
        const std::string detail = statusDetail_.empty() ? directory : firstLine(statusDetail_);
        tooltipWithKey(detail, band, hovered, uid + ":status");
    }

    drawOutlet();
    drawInlets();
    ofSetColor(255, 255, 255, 255);
}

// ---- Mapping ----

bool RKbox_shader::hasAdvancedMapping() const { return ofFilePath::getBaseName(directory) == kMappingStem; }

void RKbox_shader::ensureMappingLayers() {
    if (mappingInitialized || !hasAdvancedMapping()) return;
    const MappingSurface surface = defaultMappingSurface();
    for (MappingLayer& layer : mapping.layers) layer.surface = surface;
    layerMaskDirty.fill(true);
    // From here on the defaults are not laid again, so later calls leave edited surfaces alone.
    mappingInitialized = true;
}

MappingState* RKbox_shader::mappingState() {
    if (!hasAdvancedMapping()) return nullptr;
    ensureMappingLayers();
    return &mapping;
}

int32_t RKbox_shader::layerInputIndex(int32_t k) const {
    if (k < 0 || k >= kMappingLayerCount) return -1;
    // The lookup goes by name, so the order of the inputs in the file does not matter: layer 0
    // finds "textura1" wherever it is declared.
    return findInputIndexByName("textura" + std::to_string(k + 1));
}

void RKbox_shader::markLayerDirty(int32_t k) {
    if (k < 0) {
        layerMaskDirty.fill(true);
    } else if (k < kMappingLayerCount) {
        layerMaskDirty[size_t(k)] = true;
    }
}

// Can be called repeatedly, as clear and then the destructor do. The mapping model itself stays,
// and the dirty flags make a later render build the masks again from it.
void RKbox_shader::releaseMappingResources() {
    for (ofFbo& mask : layerMaskFbos) {
        if (mask.isAllocated()) mask.clear();
    }
    guidePhoto.clear();
    for (std::vector<MaskShapeFill>& fills : layerMaskFills) fills.clear();
    layerMaskDirty.fill(true);
}

ofImage* RKbox_shader::guideImage() { return guidePhoto.ready(); }

bool RKbox_shader::loadGuideImage(const std::string& path) {
    if (!hasAdvancedMapping()) return false;
    ensureMappingLayers();
    // A failed load returns before the model changes, so the stored path and visibility remain as
    // they were.
    if (!guidePhoto.load(path)) return false;
    mapping.guideImagePath = path;
    mapping.guideVisible = true;
    return true;
}

void RKbox_shader::saveCustomXml(ofXml& element) {
    if (!hasAdvancedMapping() || !mappingInitialized) return;
    saveMappingXml(element, mapping);
}

void RKbox_shader::loadCustomXml(const ofXml& element) {
    if (!hasAdvancedMapping()) return;
    ensureMappingLayers();
    // When no mapping is read, the masks and the guide photo are left as they are.
    if (!loadMappingXml(element, mapping)) return;
    markLayerDirty(-1);
    if (!mapping.guideImagePath.empty()) {
        // loadGuideImage switches the guide on when it succeeds, so the saved visibility is kept
        // aside and put back after the call.
        const bool visible = mapping.guideVisible;
        loadGuideImage(mapping.guideImagePath);
        mapping.guideVisible = visible;
    }
}

void RKbox_shader::copyCustomStateFrom(const RKbox& other) {
    const auto* source = dynamic_cast<const RKbox_shader*>(&other);
    // The cast gives null for a box of another kind, which ends the copy here. A source whose
    // layers were never set up is refused too, so its unset surfaces do not replace this box's.
    if (!source || !hasAdvancedMapping() || !source->hasAdvancedMapping() || !source->mappingInitialized) return;
    ensureMappingLayers();
    mapping = source->mapping;
    // The model is copied but the rendered masks are not, so all of them must be redrawn. The undo
    // history of this box is left unchanged.
    markLayerDirty(-1);
    // Cleared even when the copied path is empty; otherwise this box would go on showing its
    // former photo.
    guidePhoto.clear();
    if (!mapping.guideImagePath.empty()) {
        const bool visible = mapping.guideVisible;
        loadGuideImage(mapping.guideImagePath);
        mapping.guideVisible = visible;
    }
}

// ---- Free functions ----

void parseFragmentUniforms(BoxParameterList& params, RKbox_shader& box, const std::string& path,
                           const std::string& boxName, ofFileReadInfo* info) {
    // Links are undone port by port before the list is emptied, so callers that want them back
    // must copy the ports first, as reload does.
    for (RKFbohandler& port : box.inlets) port.unlink();
    box.inlets.clear();
    params.clear();
    params.setName(boxName);

    // A missing file reads as empty without a log line of its own: the box
    // reports it once, with its status.
    std::string source, why;
    ofFileReadInfo seen;
    if (!path.empty() && !ofReadFile(path, kMaxShaderFileBytes, source, &why, nullptr, seen) && seen.exists) {
        ofLogError("ofReadFile") << "cannot read " << ofToDataPath(path) << ": " << why;
    }
    if (info) *info = seen;
    // Stored even when the read failed, so text from an earlier read cannot be compiled by
    // mistake.
    box.sourceText.set(source);
    // The view points into sourceText, so the parser sees the same bytes that loadProgram later
    // compiles.
    FragmentUniforms found = parseFragmentUniformText(std::string_view(box.sourceText.getData(), box.sourceText.size()));
    params = std::move(found.parameters);
    // The assignment above replaced the whole list, including the name set earlier, so it is set
    // again.
    params.setName(boxName);
    for (const std::string& port : found.inputPorts) {
        if (!isValidXmlName(port)) {
            ofLogWarning(kModule) << path << ": input \"" << port
                                  << "\" is not a valid XML name; its link will not be saved in compositions";
        }
        box.addInputPort(port);
    }
}

int64_t shaderFileTime(const std::string& path) { return ofFileModifiedNs(path); }

bool reloadShaderIfFileChanged(RKbox& box, const std::function<void()>& afterReload) {
    if (fileDialogOpen.load()) return false;
    if (box.getTipo() != int32_t(BoxKind::shader)) return false;
    // A missing file has no time.
    const int64_t time = shaderFileTime(box.directory);
    // Any difference counts, not just a later time, so putting back an older file also reloads.
    if (time == 0 || time == box.fileTime) return false;
    // Stored before the reload, which does not update it. Without this the test would succeed
    // again on the next frame; with it, a file that fails to compile is not tried again until its
    // time changes.
    box.fileTime = time;
    box.reload();
    ofConsole("RElOAD SHADER");
    if (afterReload) afterReload();
    ofConsole("-------------------------------------");
    return true;
}

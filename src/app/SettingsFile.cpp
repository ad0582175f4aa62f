// settings.xml as plain values.
#include "app/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "mapping/LiveOutputMath.h"
#include "platform/of.h"

namespace {

// Returns a view into text and copies nothing, so text has to outlive the result; the callers here
// pass a parameter or a named string. Text made of blanks alone gives an empty view.
std::string_view trimmed(const std::string& text) {
    std::string_view view(text);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back())) view.remove_suffix(1);
    return view;
}

// Gives nothing both for an absent key and for text that does not parse, so the caller sees the
// two alike. No default comes in here; writeSettingsText supplies one when the value is saved.
std::optional<int32_t> childInt(const ofXml& root, const char* key) {
    const ofXml e = root.getChild(key);
    if (!e) return std::nullopt;
    return parseSettingsInt(e.getValue());
}

// Drops a value outside lo..hi instead of clamping it: a port of 70000 is logged and then reads as
// not set. Both bounds are allowed values.
std::optional<int32_t> childIntIn(const ofXml& root, const char* key, int32_t lo, int32_t hi) {
    const std::optional<int32_t> v = childInt(root, key);
    if (v && (*v < lo || *v > hi)) {
        ofLogWarning("settings") << key << " " << *v << " is out of range " << lo << ".." << hi << "; ignored";
        return std::nullopt;
    }
    return v;
}

std::optional<double> childFloat(const ofXml& root, const char* key) {
    const ofXml e = root.getChild(key);
    if (!e) return std::nullopt;
    return parseSettingsFloat(e.getValue());
}

// A key that is present gives a value whatever its text, since parseSettingsBool cannot fail: an
// empty element is false, not absent.
std::optional<bool> childBool(const ofXml& root, const char* key) {
    const ofXml e = root.getChild(key);
    if (!e) return std::nullopt;
    return parseSettingsBool(e.getValue());
}

// An empty element gives an empty string, which differs from an absent key: the default that
// writeSettingsText holds for the key then does not apply.
std::optional<std::string> childString(const ofXml& root, const char* key) {
    const ofXml e = root.getChild(key);
    if (!e) return std::nullopt;
    return e.getValue();
}

// A float of the file that stays finite in single precision, else the default.
double readSingleFloat(const ofXml& e, const char* key, double fallback) {
    // The finite test has to follow the narrowing: 1e300 is finite as a double and passes
    // readXmlFloat, but becomes infinite as a float.
    const float v = float(readXmlFloat(e, key, fallback));
    return std::isfinite(v) ? double(v) : fallback;
}

// Fills each field from its element or its own default, then clamps the record as a whole. The id
// may come back empty or repeated; readSettingsText settles that, because it knows the other
// outputs.
LiveOutput readOutput(const ofXml& e) {
    LiveOutput o;
    o.id = readXmlString(e, "id", "");
    o.enabled = readXmlBool(e, "enabled", false);
    // Only the exact text "fixed_box" picks the box source; an unknown mode falls back to the main
    // one.
    o.source_mode = readXmlString(e, "source_mode", "main_active") == "fixed_box" ? kOutputSourceFixedBox
                                                                                   : kOutputSourceMain;
    o.source_box = readXmlString(e, "source_box", "");
    o.source_uid = readXmlString(e, "source_uid", "");
    o.monitor_name = readXmlString(e, "monitor_name", "");
    o.monitor_index = readXmlInt(e, "monitor_index", 0);
    o.width = readXmlInt(e, "width", 1280);
    o.height = readXmlInt(e, "height", 720);
    o.x = readXmlInt(e, "x", 0);
    o.y = readXmlInt(e, "y", 0);
    o.has_position = readXmlBool(e, "has_position", true);
    o.fullscreen = readXmlBool(e, "fullscreen", false);
    o.crop_enabled = readXmlBool(e, "crop_enabled", false);
    o.crop_w = readSingleFloat(e, "crop_w", 1.0);
    o.crop_h = readSingleFloat(e, "crop_h", 1.0);
    o.crop_x = readSingleFloat(e, "crop_x", 0.0);
    o.crop_y = readSingleFloat(e, "crop_y", 0.0);
    o.bezel_px = readXmlInt(e, "bezel_px", 0);
    o.phys_x = readSingleFloat(e, "phys_x", 0.0);
    o.phys_y = readSingleFloat(e, "phys_y", 0.0);
    o.phys_w = readSingleFloat(e, "phys_w", 0.0);
    o.phys_h = readSingleFloat(e, "phys_h", 0.0);
    o.test_pattern = readXmlBool(e, "test_pattern", false);
    o.virtual_monitor = readXmlBool(e, "virtual_monitor", false);
    // The crop size first: it limits the corner.
    clampLiveOutputFields(o);
    return o;
}

// Appends without looking for an earlier child of the same key, so a key should be put once per
// parent; the order of the calls is the order in the file.
void put(ofXml& parent, const char* key, const std::string& value) { parent.appendChild(key).set(value); }

constexpr const char* kGpuBudgetKey = "gpu_memory_budget_mb";

// gpu_memory_budget_mb is read strictly, unlike the other integers: read by
// their rule "1e30" would be a budget of 1 MiB that refuses every box, and
// "-5" or "abc" would quietly mean the automatic size.
void readGpuMemoryBudget(const ofXml& root, SettingsValues& v) {
    const ofXml e = root.getChild(kGpuBudgetKey);
    const std::string text = e ? e.getValue() : std::string();
    // An empty key says nothing; it reads as absent.
    if (trimmed(text).empty()) return;
    // The outcome lands in one of two fields, never both: an accepted number in
    // gpuMemoryBudgetMiB, or refused text in gpuMemoryBudgetIgnoredText, which writeSettingsText
    // puts back.
    v.gpuMemoryBudgetMiB = parseSettingsWholeNumber(text, 0, kMaxGpuMemoryBudgetMiB);
    // Asks whether a number was accepted, not whether it is above zero: a budget of 0 returns here
    // too.
    if (v.gpuMemoryBudgetMiB) return;
    ofLogWarning("settings") << kGpuBudgetKey << " \"" << ofLogExcerpt(text)
                             << "\" is not a whole number of MiB in digits from 0 to " << kMaxGpuMemoryBudgetMiB
                             << "; ignored, the size is chosen automatically";
    // Keeps the full text, blanks included, and not the excerpt made for the log, so that saving
    // does not shorten what the user wrote.
    v.gpuMemoryBudgetIgnoredText = text;
}

}  // namespace

// Reads the leading whole number and ignores what follows it: "12px" gives 12 and "3.9" gives 3,
// while "px12" and empty text give nothing.
std::optional<int32_t> parseSettingsInt(const std::string& text) {
    std::string_view view = trimmed(text);
    // from_chars accepts a leading minus but no plus, so a plus is taken off by hand.
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    int64_t value = 0;
    // Parsing into 64 bits lets 3000000000 arrive whole and fail the range test; a number too big
    // even for 64 bits is reported through ec.
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    (void)end;
    return int32_t(value);
}

// Reads the leading number as parseSettingsInt does, so "0.5s" gives 0.5. from_chars ignores the
// locale and knows only the point as decimal separator: "0,5" stops at the comma and gives 0.
std::optional<double> parseSettingsFloat(const std::string& text) {
    std::string_view view = trimmed(text);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // from_chars also reads "inf" and "nan" as numbers; the finite test turns them away, so
    // callers need not check for them.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    (void)end;
    return value;
}

// Strict where parseSettingsInt is lenient: the whole trimmed text has to be the number. "512" and
// "+512" pass, while "512 MB", "0.5" and "1e30" do not. Both lo and hi are allowed values.
std::optional<int32_t> parseSettingsWholeNumber(const std::string& text, int32_t lo, int32_t hi) {
    std::string_view view = trimmed(text);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    // Asking for a digit here keeps out a minus, also one behind the plus as in "+-5", which
    // from_chars would accept.
    if (view.empty() || view.front() < '0' || view.front() > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The comparison of end with the end of the view is what refuses trailing text: for "1e30"
    // parsing stops after the 1.
    if (ec != std::errc() || end != view.data() + view.size() || value < lo || value > hi) return std::nullopt;
    return int32_t(value);
}

// Decides by the first character alone: "1", "True" and "yes" are true; "0", "false" and empty
// text are false.
bool parseSettingsBool(const std::string& text) {
    const std::string_view view = trimmed(text);
    if (view.empty()) return false;
    const char c = view.front();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Writes six significant digits, not six decimals, and drops trailing zeros: 127.5 stays "127.5",
// while 1234567 becomes "1.23457e+06", which parseSettingsFloat reads back as 1234570.
std::string formatSettingsFloat(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Keeps the given number of decimals, trailing zeros included, and never uses an exponent: 1 with
// four decimals gives "1.0000".
std::string formatSettingsFixed(double value, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and the nine
    // decimals used below that makes 320 characters, so the buffer holds it.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// parseSettingsBool reads both words back by their first letter.
const char* boolText(bool flag) { return flag ? "true" : "false"; }

// The fallback serves an absent key and unreadable text alike, so the result is finite whenever
// the fallback is.
double readXmlFloat(const ofXml& element, const std::string& key, double fallback) {
    const ofXml e = element.getChild(key);
    if (!e) return fallback;
    return parseSettingsFloat(e.getValue()).value_or(fallback);
}

// The fallback stands for an absent key only; an empty element returns an empty string.
std::string readXmlString(const ofXml& element, const std::string& key, const std::string& fallback) {
    const ofXml e = element.getChild(key);
    return e ? e.getValue() : fallback;
}

// Text that is no number, or one beyond 32 bits, gives the fallback. No narrower range is checked
// here; callers that need one clamp the result.
int readXmlInt(const ofXml& element, const std::string& key, int fallback) {
    const ofXml e = element.getChild(key);
    if (!e) return fallback;
    return parseSettingsInt(e.getValue()).value_or(fallback);
}

// Only an absent key gives the fallback: an empty has_position element is false although its
// fallback is true.
bool readXmlBool(const ofXml& element, const std::string& key, bool fallback) {
    const ofXml e = element.getChild(key);
    return e ? parseSettingsBool(e.getValue()) : fallback;
}

// Fills a fresh SettingsValues and moves it into out at the very end, so out stays untouched when
// the text does not parse or has no settings root. Past those two checks a bad value no longer
// fails the read: it is dropped, replaced by a default or clamped on its own.
bool readSettingsText(const std::string& text, SettingsValues& out) {
    ofXml doc;
    if (!doc.parse(text)) return false;
    const ofXml root = doc.getChild("settings");
    if (!root) return false;

    SettingsValues v;
    v.renderWidth = childInt(root, "renderwidth");
    v.renderHeight = childInt(root, "renderheight");
    v.galleryDurationMs = childFloat(root, "durationgallery");
    v.transitionDurationMs = childFloat(root, "transitionduration");
    // A negative duration is dropped, not raised to 0, so the field looks just as it does for an
    // absent key.
    if (v.transitionDurationMs && *v.transitionDurationMs < 0.0) v.transitionDurationMs.reset();
    v.transitionType = childIntIn(root, "transitiontype", 0, 2);
    v.cuePanelX = childFloat(root, "cue_panel_x");
    v.cuePanelY = childFloat(root, "cue_panel_y");
    v.cuePanelW = childFloat(root, "cue_panel_w");
    v.cuePanelH = childFloat(root, "cue_panel_h");
    v.mappingPanelX = childFloat(root, "mapping_panel_x");
    v.mappingPanelY = childFloat(root, "mapping_panel_y");
    v.mappingPanelW = childFloat(root, "mapping_panel_w");
    v.mappingPanelH = childFloat(root, "mapping_panel_h");
    v.windowX = childInt(root, "window_x");
    v.windowY = childInt(root, "window_y");
    v.windowWidth = childInt(root, "window_width");
    v.windowHeight = childInt(root, "window_height");
    v.windowFullscreen = childBool(root, "window_fullscreen");
    v.windowOpen = childBool(root, "window_open");
    v.spoutOn = childBool(root, "spouton");
    v.ndiOn = childBool(root, "ndion");
    v.oscPortIn = childIntIn(root, "osc_port_in", 1, 65535);
    // The lower bound differs from the input port's: 0 is kept here, and it is also what
    // writeSettingsText puts when no output port is set.
    v.oscPortOut = childIntIn(root, "osc_port_out", 0, 65535);
    v.oscIpOut = childString(root, "osc_ip_out");
    v.oscOutMode1 = childBool(root, "oscout_mode1");
    v.oscOutMode2 = childBool(root, "oscout_mode2");
    v.defaultCompo = childString(root, "defaultcompo");
    v.bpm = childFloat(root, "bpm");
    // 0 and 999 themselves are kept. Anything beyond them leaves the tempo unset, and the next
    // save then writes 120.
    if (v.bpm && (*v.bpm < 0.0 || *v.bpm > 999.0)) v.bpm.reset();
    // The audio fields hold plain values, not optionals, so after reading, an absent key and one
    // that spells out the default look the same.
    v.audioEnabled = readXmlBool(root, "audio_enabled", true);
    v.audioDevice = readXmlString(root, "audio_device", "");
    v.audioGain = readXmlFloat(root, "audio_gain", 1.0);
    v.audioAutoGain = readXmlBool(root, "audio_auto_gain", true);
    // Out-of-range audio choices clamp to the nearest valid one, as the audio setters do.
    v.audioChannelMode = std::clamp(readXmlInt(root, "audio_channel_mode", 0), 0, 2);
    v.audioNoiseGate = readXmlFloat(root, "audio_noise_gate", 0.015);
    v.audioShaderDiv = std::clamp(readXmlInt(root, "audio_shader_div", 0), 0, 4);
    v.favoritesDisplayMode = childInt(root, "favorites_display_mode");
    v.wallSpatial = readXmlString(root, "wall_mode", "freeform") == "spatial";
    readGpuMemoryBudget(root, v);

    // Without this element the block is skipped and liveOutputs keeps the value it was constructed
    // with; an element with no outputs assigns an empty list.
    if (const ofXml list = root.getChild("live_outputs")) {
        std::vector<LiveOutput> outputs;
        // Declared outside the loop so that one counter serves every id that has to be replaced.
        int32_t counter = 1;
        size_t skipped = 0;
        std::set<std::string> ids;
        for (const ofXml& e : list.getChildren("output")) {
            // Past the limit the loop goes on counting instead of stopping, because the warning
            // below gives the total: kept plus skipped.
            if (outputs.size() >= kMaxLiveOutputs) {
                ++skipped;
                continue;
            }
            LiveOutput o = readOutput(e);
            // The first output to use an id keeps it; a later one with the same id, or with none,
            // gets a new one. The new id is chosen against the outputs read so far. Should an
            // element further down hold that same id, it is found in ids and replaced in its turn.
            if (o.id.empty() || ids.count(o.id)) o.id = nextFreeOutputId(outputs, counter);
            // The id is stored before the move below, which may leave o.id empty.
            ids.insert(o.id);
            outputs.push_back(std::move(o));
        }
        if (skipped > 0) {
            ofLogWarning("settings") << "live_outputs holds " << (outputs.size() + skipped) << " outputs; only the first "
                                     << kMaxLiveOutputs << " are kept";
        }
        v.liveOutputs = std::move(outputs);
    }
    out = std::move(v);
    return true;
}

// Writes each top-level key except the GPU budget even when its value is unset, with a default in
// its place, so those optionals hold the defaults after a save and a reload. The outputs come from
// the parameter; v.liveOutputs is not used.
std::string writeSettingsText(const SettingsValues& v, const std::vector<LiveOutput>& outputs) {
    ofXml doc;
    ofXml root = doc.appendChild("settings");
    const auto i = [](const std::optional<int32_t>& x, int32_t d) { return ofToString(x.value_or(d)); };
    // Six significant digits also hold for panel positions: 1234.5678 is saved as 1234.57.
    const auto f = [](const std::optional<double>& x, double d) { return formatSettingsFloat(x.value_or(d)); };
    const auto b = [](const std::optional<bool>& x, bool d) { return std::string(boolText(x.value_or(d))); };
    put(root, "renderwidth", i(v.renderWidth, 1280));
    put(root, "renderheight", i(v.renderHeight, 720));
    put(root, "durationgallery", f(v.galleryDurationMs, 0.0));
    put(root, "transitionduration", f(v.transitionDurationMs, 0.0));
    put(root, "transitiontype", i(v.transitionType, 0));
    put(root, "cue_panel_x", f(v.cuePanelX, 0.0));
    put(root, "cue_panel_y", f(v.cuePanelY, 0.0));
    put(root, "cue_panel_w", f(v.cuePanelW, 0.0));
    put(root, "cue_panel_h", f(v.cuePanelH, 0.0));
    put(root, "mapping_panel_x", f(v.mappingPanelX, 0.0));
    put(root, "mapping_panel_y", f(v.mappingPanelY, 0.0));
    put(root, "mapping_panel_w", f(v.mappingPanelW, 0.0));
    put(root, "mapping_panel_h", f(v.mappingPanelH, 0.0));
    // The window keys mirror the first output, and the window fields of v are not used. With no
    // outputs, the size and the two flags come from a default LiveOutput, while the position is
    // written as 0.
    const LiveOutput first = outputs.empty() ? LiveOutput{} : outputs.front();
    put(root, "window_x", ofToString(outputs.empty() ? 0 : first.x));
    put(root, "window_y", ofToString(outputs.empty() ? 0 : first.y));
    put(root, "window_width", ofToString(first.width));
    put(root, "window_height", ofToString(first.height));
    put(root, "window_fullscreen", boolText(first.fullscreen));
    put(root, "window_open", boolText(first.enabled));
    put(root, "spouton", b(v.spoutOn, false));
    put(root, "ndion", b(v.ndiOn, true));
    put(root, "osc_port_in", i(v.oscPortIn, 5000));
    put(root, "osc_port_out", i(v.oscPortOut, 0));
    put(root, "osc_ip_out", v.oscIpOut.value_or("127.0.0.1"));
    put(root, "oscout_mode1", b(v.oscOutMode1, true));
    put(root, "oscout_mode2", b(v.oscOutMode2, true));
    put(root, "defaultcompo", v.defaultCompo.value_or(""));
    // The tempo keeps its fraction (a tapped or typed 127.5 stays 127.5).
    put(root, "bpm", f(v.bpm, 120.0));
    put(root, "audio_enabled", boolText(v.audioEnabled));
    put(root, "audio_device", v.audioDevice);
    put(root, "audio_gain", formatSettingsFloat(v.audioGain));
    put(root, "audio_auto_gain", boolText(v.audioAutoGain));
    put(root, "audio_channel_mode", ofToString(v.audioChannelMode));
    put(root, "audio_noise_gate", formatSettingsFloat(v.audioNoiseGate));
    put(root, "audio_shader_div", ofToString(v.audioShaderDiv));
    // Reading accepts any integer for this key, but only 1 survives a save: a 2 in the file is
    // written back as 0.
    put(root, "favorites_display_mode", ofToString(v.favoritesDisplayMode.value_or(0) == 1 ? 1 : 0));
    put(root, "wall_mode", v.wallSpatial ? "spatial" : "freeform");
    // A file without it stays without it; text that was not taken goes back
    // as the user wrote it, never as a size the program made of it.
    if (v.gpuMemoryBudgetMiB) {
        put(root, kGpuBudgetKey, ofToString(*v.gpuMemoryBudgetMiB));
    } else if (v.gpuMemoryBudgetIgnoredText) {
        put(root, kGpuBudgetKey, *v.gpuMemoryBudgetIgnoredText);
    }
    // Appended even when there are no outputs. The loop sets no limit of its own; readSettingsText
    // keeps the first kMaxLiveOutputs.
    ofXml list = root.appendChild("live_outputs");
    for (const LiveOutput& o : outputs) {
        ofXml e = list.appendChild("output");
        put(e, "id", o.id);
        put(e, "enabled", boolText(o.enabled));
        // These two words have to match the ones readOutput compares with, or a fixed box would
        // come back as the main source.
        put(e, "source_mode", o.source_mode == kOutputSourceFixedBox ? "fixed_box" : "main_active");
        put(e, "source_box", o.source_box);
        put(e, "source_uid", o.source_uid);
        put(e, "monitor_name", o.monitor_name);
        put(e, "monitor_index", ofToString(o.monitor_index));
        put(e, "width", ofToString(o.width));
        put(e, "height", ofToString(o.height));
        put(e, "x", ofToString(o.x));
        put(e, "y", ofToString(o.y));
        put(e, "has_position", boolText(o.has_position));
        put(e, "fullscreen", boolText(o.fullscreen));
        put(e, "crop_enabled", boolText(o.crop_enabled));
        // From 0.1 to 1 neighbouring floats lie at least 0.000000007 apart, so nine decimals bring
        // the same float back through readSingleFloat. Six significant digits would turn a third
        // into 0.333333, a different float.
        put(e, "crop_x", formatSettingsFixed(o.crop_x, 9));
        put(e, "crop_y", formatSettingsFixed(o.crop_y, 9));
        put(e, "crop_w", formatSettingsFixed(o.crop_w, 9));
        put(e, "crop_h", formatSettingsFixed(o.crop_h, 9));
        put(e, "bezel_px", ofToString(o.bezel_px));
        // The physical values keep four decimals: 12.34567 is saved as 12.3457.
        put(e, "phys_x", formatSettingsFixed(o.phys_x, 4));
        put(e, "phys_y", formatSettingsFixed(o.phys_y, 4));
        put(e, "phys_w", formatSettingsFixed(o.phys_w, 4));
        put(e, "phys_h", formatSettingsFixed(o.phys_h, 4));
        put(e, "test_pattern", boolText(o.test_pattern));
        put(e, "virtual_monitor", boolText(o.virtual_monitor));
    }
    // Only root is turned into text, so the XML declaration is put in front by hand.
    return "<?xml version=\"1.0\"?>\n" + root.toString("\t");
}

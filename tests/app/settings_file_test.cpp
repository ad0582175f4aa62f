// settings.xml as text: the writer's exact output, round trips, and how
// malformed and partial files fall back value by value.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "app/SettingsFile.h"
#include "support/log_capture.h"

namespace {

// The reader refuses any root other than settings, so each fragment has to pass through here
// before it can be parsed.
std::string wrap(const std::string& body) { return "<?xml version=\"1.0\"?>\n<settings>" + body + "</settings>"; }

// EXPECT is used because ASSERT macros need a function returning void. After a refusal the test
// therefore carries on with whatever v holds, and the failure message shows the text that was
// refused.
SettingsValues readOrFail(const std::string& text) {
    SettingsValues v;
    EXPECT_TRUE(readSettingsText(text, v)) << text;
    return v;
}

// The GPU memory budget is deliberately absent from the fields set here, and the golden text
// accordingly has no such key. Setting it here would change the expected text in WriterGoldenText.
SettingsValues fullValues() {
    SettingsValues v;
    v.renderWidth = 1920;
    v.renderHeight = 1080;
    // Has more digits than the writer keeps: 833.3333 comes out as 833.333.
    v.galleryDurationMs = 833.3333;
    v.transitionDurationMs = 1500;
    v.transitionType = 2;
    v.cuePanelX = 24;
    v.cuePanelY = 500.5;
    v.cuePanelW = 320;
    v.cuePanelH = 200;
    v.mappingPanelX = 10;
    v.mappingPanelY = 20;
    v.mappingPanelW = 400;
    v.mappingPanelH = 300;
    v.spoutOn = false;
    v.ndiOn = true;
    v.oscPortIn = 5001;
    v.oscPortOut = 9000;
    v.oscIpOut = "192.168.1.20";
    v.oscOutMode1 = true;
    v.oscOutMode2 = false;
    // The ampersand makes the writer escape it as &amp;amp; and the reader has to turn it back
    // into the same path.
    v.defaultCompo = "compos/a & b.xml";
    v.bpm = 127.6;
    v.audioEnabled = false;
    v.audioDevice = "hw:1";
    v.audioGain = 2.5;
    v.audioAutoGain = false;
    v.audioChannelMode = 2;
    v.audioNoiseGate = 0.015;
    v.audioShaderDiv = 3;
    v.favoritesDisplayMode = 1;
    v.wallSpatial = true;
    return v;
}

// The crop y and height, the physical x and y and the virtual monitor flag stay at the defaults of
// LiveOutput, so the golden text also pins those: 0, 1, 0, 0 and false. As the sole output in that
// test, its position, size and fullscreen state also appear in the top-level window keys.
LiveOutput quarterCropOutput() {
    LiveOutput o;
    o.id = "output_3";
    o.enabled = true;
    o.source_mode = kOutputSourceFixedBox;
    o.source_box = "blur";
    o.source_uid = "u42";
    o.monitor_name = "HDMI-1";
    o.monitor_index = 1;
    o.width = 800;
    o.height = 600;
    o.x = -100;
    o.y = 50;
    // The x and y above are still written when this is false, so the flag and the coordinates
    // travel separately.
    o.has_position = false;
    o.fullscreen = true;
    o.crop_enabled = true;
    // 0.25 and 0.5 are exact in binary, as is 675.5 below, so the fixed-decimal output has no
    // rounding noise to compare.
    o.crop_x = 0.25f;
    o.crop_w = 0.5f;
    o.bezel_px = -12;
    o.phys_w = 1200;
    o.phys_h = 675.5f;
    o.test_pattern = true;
    return o;
}

// The comparison is of the whole string, so key order, tab indentation, the final newline and
// number formats are all fixed by it. Plain numbers drop trailing zeros, crops have nine decimals
// and physical sizes have four. A new key or a reordering in the writer must be mirrored here.
TEST(SettingsFile, WriterGoldenText) {
    const std::string expected = R"(<?xml version="1.0"?>
<settings>
	<renderwidth>1920</renderwidth>
	<renderheight>1080</renderheight>
	<durationgallery>833.333</durationgallery>
	<transitionduration>1500</transitionduration>
	<transitiontype>2</transitiontype>
	<cue_panel_x>24</cue_panel_x>
	<cue_panel_y>500.5</cue_panel_y>
	<cue_panel_w>320</cue_panel_w>
	<cue_panel_h>200</cue_panel_h>
	<mapping_panel_x>10</mapping_panel_x>
	<mapping_panel_y>20</mapping_panel_y>
	<mapping_panel_w>400</mapping_panel_w>
	<mapping_panel_h>300</mapping_panel_h>
	<window_x>-100</window_x>
	<window_y>50</window_y>
	<window_width>800</window_width>
	<window_height>600</window_height>
	<window_fullscreen>true</window_fullscreen>
	<window_open>true</window_open>
	<spouton>false</spouton>
	<ndion>true</ndion>
	<osc_port_in>5001</osc_port_in>
	<osc_port_out>9000</osc_port_out>
	<osc_ip_out>192.168.1.20</osc_ip_out>
	<oscout_mode1>true</oscout_mode1>
	<oscout_mode2>false</oscout_mode2>
	<defaultcompo>compos/a &amp; b.xml</defaultcompo>
	<bpm>127.6</bpm>
	<audio_enabled>false</audio_enabled>
	<audio_device>hw:1</audio_device>
	<audio_gain>2.5</audio_gain>
	<audio_auto_gain>false</audio_auto_gain>
	<audio_channel_mode>2</audio_channel_mode>
	<audio_noise_gate>0.015</audio_noise_gate>
	<audio_shader_div>3</audio_shader_div>
	<favorites_display_mode>1</favorites_display_mode>
	<wall_mode>spatial</wall_mode>
	<live_outputs>
		<output>
			<id>output_3</id>
			<enabled>true</enabled>
			<source_mode>fixed_box</source_mode>
			<source_box>blur</source_box>
			<source_uid>u42</source_uid>
			<monitor_name>HDMI-1</monitor_name>
			<monitor_index>1</monitor_index>
			<width>800</width>
			<height>600</height>
			<x>-100</x>
			<y>50</y>
			<has_position>false</has_position>
			<fullscreen>true</fullscreen>
			<crop_enabled>true</crop_enabled>
			<crop_x>0.250000000</crop_x>
			<crop_y>0.000000000</crop_y>
			<crop_w>0.500000000</crop_w>
			<crop_h>1.000000000</crop_h>
			<bezel_px>-12</bezel_px>
			<phys_x>0.0000</phys_x>
			<phys_y>0.0000</phys_y>
			<phys_w>1200.0000</phys_w>
			<phys_h>675.5000</phys_h>
			<test_pattern>true</test_pattern>
			<virtual_monitor>false</virtual_monitor>
		</output>
	</live_outputs>
</settings>
)";
    EXPECT_EQ(writeSettingsText(fullValues(), {quarterCropOutput()}), expected);
}

// Comparing two written texts rather than the values avoids the digits lost in the first write:
// 833.3333 becomes 833.333, which then reads and writes as itself.
TEST(SettingsFile, RoundTripKeepsEveryValue) {
    const LiveOutput second;
    const std::string first = writeSettingsText(fullValues(), {quarterCropOutput(), second});
    const SettingsValues back = readOrFail(first);
    // An optional list distinguishes a file without the element from one with an empty list, so it
    // is checked before being dereferenced.
    ASSERT_TRUE(back.liveOutputs);
    ASSERT_EQ(back.liveOutputs->size(), 2u);
    // The empty id of the second output is replaced by the first free one.
    EXPECT_EQ((*back.liveOutputs)[1].id, "output_1");
    EXPECT_DOUBLE_EQ(*back.bpm, 127.6);
    EXPECT_EQ(back.audioDevice, "hw:1");
    EXPECT_EQ(*back.defaultCompo, "compos/a & b.xml");
    // Written again, the text is the same apart from the id given on reading.
    std::vector<LiveOutput> outputs = *back.liveOutputs;
    // The first text was written with an empty id here, while reading filled in output_1. Clearing
    // it again removes the one expected difference.
    outputs[1].id = "";
    EXPECT_EQ(writeSettingsText(back, outputs), first);
}

// An empty list element still counts as a list that was given, so the optional is set and holds no
// outputs. Without a first output to copy, the window keys fall back to 1280 x 720 at 0 and
// closed; the tempo and port, never read, are written as 120 and 5000.
TEST(SettingsFile, EmptyListAndNoOutputsWriteDefaultWindowKeys) {
    const SettingsValues v = readOrFail(wrap("<live_outputs/>"));
    ASSERT_TRUE(v.liveOutputs);
    EXPECT_TRUE(v.liveOutputs->empty());
    const std::string text = writeSettingsText(v, {});
    for (const char* line : {"<window_x>0</window_x>", "<window_width>1280</window_width>",
                             "<window_height>720</window_height>", "<window_open>false</window_open>",
                             "<bpm>120</bpm>", "<osc_port_in>5000</osc_port_in>", "<live_outputs />"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// The samples cover empty text, plain text, mismatched tags, a well-formed document with the wrong
// root, and a declaration with no root at all.
TEST(SettingsFile, UnreadableDocumentsAreRefused) {
    for (const char* text : {"", "not xml at all", "<settings><bpm>1</settings>", "<other><bpm>90</bpm></other>",
                             "<?xml version=\"1.0\"?>"}) {
        SettingsValues v;
        // A marker value that no sample contains. The wrong-root sample carries a bpm of 90, so a
        // reader that stored values before checking the root would overwrite the 77.
        v.bpm = 77;
        EXPECT_FALSE(readSettingsText(text, v)) << text;
        EXPECT_EQ(*v.bpm, 77) << "left untouched: " << text;
    }
}

TEST(SettingsFile, TopLevelValuesFallBackOneByOne) {
    // One bad value never costs the others: each row puts a good bpm next to it.
    const struct {
        const char* body;
        // An empty optional in a row means the reader left the field unset, which differs from
        // storing a default.
        std::optional<int32_t> renderWidth, oscPortIn, transitionType;
        std::optional<double> bpm;
    } cases[] = {
        {"<renderwidth>800.9</renderwidth>", 800, {}, {}, 90},
        {"<renderwidth>wide</renderwidth>", {}, {}, {}, 90},
        {"<renderwidth>-5</renderwidth>", -5, {}, {}, 90},  // the theme keeps its own bounds
        {"<renderwidth>99999999999</renderwidth>", {}, {}, {}, 90},
        {"<osc_port_in>70000</osc_port_in>", {}, {}, {}, 90},
        {"<osc_port_in>0</osc_port_in>", {}, {}, {}, 90},
        {"<osc_port_in> 6000 </osc_port_in>", {}, 6000, {}, 90},
        {"<transitiontype>3</transitiontype>", {}, {}, {}, 90},
        {"<transitiontype>1</transitiontype>", {}, {}, 1, 90},
    };
    // Fractions are cut, so 800.9 gives 800, while 99999999999 does not fit an int32 and leaves
    // the field unset. Ports 0 and 70000 are dropped rather than clamped, and so is transition
    // type 3. The good bpm comes after the tested element, so reading must continue past a bad
    // one.
    for (const auto& c : cases) {
        const SettingsValues v = readOrFail(wrap(std::string(c.body) + "<bpm>90</bpm>"));
        EXPECT_EQ(v.renderWidth, c.renderWidth) << c.body;
        EXPECT_EQ(v.oscPortIn, c.oscPortIn) << c.body;
        EXPECT_EQ(v.transitionType, c.transitionType) << c.body;
        EXPECT_EQ(v.bpm, c.bpm) << c.body;
    }
    const struct {
        const char* text;
        std::optional<double> bpm;
    } tempos[] = {{"127.6", 127.6}, {"127", 127}, {"1e400", {}}, {"nan", {}}, {"inf", {}}, {"-3", {}},
                  {"fast", {}},     {"", {}},     {"2e2", 200}, {"+90.5", 90.5}};
    // Text such as nan, inf and 1e400 looks numeric but gives no finite tempo, so it is dropped
    // like a plain word. Exponents and a leading plus are accepted: 2e2 is 200.
    for (const auto& t : tempos) {
        EXPECT_EQ(readOrFail(wrap(std::string("<bpm>") + t.text + "</bpm>")).bpm, t.bpm) << t.text;
    }
}

// gpu_memory_budget_mb is read strictly: a whole number of MiB in range, or
// nothing. Text that is not one is named in a warning, leaves the size to the
// machine, and is written back as the user wrote it, never as a size the
// program made of it.
TEST(SettingsFile, TheGpuMemoryBudgetIsReadStrictlyAndTextNotTakenIsWrittenBackAsItWas) {
    const std::string key = "gpu_memory_budget_mb";
    // Builds both the input and the text searched for in the output, so the two have the same
    // form.
    const auto element = [](const std::string& name, const std::string& text) {
        return "<" + name + ">" + text + "</" + name + ">";
    };
    // Each row gives the number read, whether a warning is due, and the raw text held for writing
    // back. In these rows a warning goes together with kept text, and no row has both a number and
    // kept text.
    const struct {
        const char* name;
        std::string body;
        std::optional<int32_t> read;
        bool warned;
        std::optional<std::string> keptAside;
    } cases[] = {
        {"whole number", element(key, "512"), 512, false, {}},
        {"blanks around it", element(key, " 64\n"), 64, false, {}},
        {"0 is automatic", element(key, "0"), 0, false, {}},
        {"the largest", element(key, "1048576"), 1048576, false, {}},
        {"absent", "", {}, false, {}},
        {"empty", element(key, ""), {}, false, {}},
        {"exponent", element(key, "1e30"), {}, true, "1e30"},
        {"negative", element(key, "-5"), {}, true, "-5"},
        {"word", element(key, "abc"), {}, true, "abc"},
        {"past int32", element(key, "99999999999"), {}, true, "99999999999"},
        {"past the range", element(key, "1048577"), {}, true, "1048577"},
        {"fraction", element(key, "64.5"), {}, true, "64.5"},
        {"plus sign", element(key, "+64"), 64, false, {}},
        {"minus zero", element(key, "-0"), {}, true, "-0"},
        {"number then text", element(key, "64MB"), {}, true, "64MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so that the count below covers this row's read alone.
        morvane::test::LogCapture log;
        const SettingsValues v = readOrFail(wrap(c.body));
        EXPECT_EQ(v.gpuMemoryBudgetMiB, c.read);
        EXPECT_EQ(v.gpuMemoryBudgetIgnoredText, c.keptAside);
        // For the exponent row the message must contain the key followed by "1e30" in quotes and
        // then "is not".
        EXPECT_EQ(log.count(OF_LOG_WARNING, "settings", key + " \"" + c.keptAside.value_or("") + "\" is not"),
                  c.warned ? 1 : 0);

        const std::string text = writeSettingsText(v, {});
        // The key is written exactly when there is something to write. Absent and empty elements
        // both leave it out, whereas 0 is a value that was read and does get written.
        EXPECT_EQ(text.find("<" + key + ">") != std::string::npos, c.read.has_value() || c.keptAside.has_value())
            << text;
        // Accepted numbers are written in plain form, not as typed: "+64" and " 64" followed by a
        // newline both come back as 64.
        if (c.read) {
            EXPECT_NE(text.find(element(key, std::to_string(*c.read))), std::string::npos) << text;
        }
        if (c.keptAside) {
            EXPECT_NE(text.find(element(key, *c.keptAside)), std::string::npos) << text;
        }
        // Rows that write no key are skipped, as there is no position to compare.
        if (c.read || c.keptAside) {
            const size_t at = text.find("<" + key);
            // If wall_mode were missing, find would return npos, the largest size_t, and this
            // check would fail as well.
            EXPECT_LT(text.find("<wall_mode>"), at) << "after the other keys";
            // The tag is searched for without its closing bracket because an empty list is written
            // as a self-closing element.
            EXPECT_LT(at, text.find("<live_outputs")) << "before the output list";
        }
        // Written and read again, nothing changes; text not taken is warned of again.
        morvane::test::LogCapture again;
        const SettingsValues back = readOrFail(text);
        EXPECT_EQ(back.gpuMemoryBudgetMiB, c.read);
        EXPECT_EQ(back.gpuMemoryBudgetIgnoredText, c.keptAside);
        // This count takes any warning from the settings module, whatever its wording, so rows
        // that should be quiet must be entirely quiet on the second read.
        EXPECT_EQ(again.count(OF_LOG_WARNING, "settings"), c.warned ? 1 : 0);
    }

    // The warning repeats outside text with its control characters escaped.
    morvane::test::LogCapture log;
    // The line break in the value would start a new log line that looks like a genuine notice if
    // the message repeated it raw. The message must hold a backslash and an n instead, while the
    // stored value keeps the real line break so that it can be written back.
    const SettingsValues v = readOrFail(wrap(element(key, "1\n[notice] forged")));
    // Stops the test before lines[0] is used on an empty list, and also shows that the text
    // produced a single log line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].message.find("\"1\\n[notice] forged\""), std::string::npos) << log.lines[0].message;
    EXPECT_EQ(v.gpuMemoryBudgetIgnoredText, "1\n[notice] forged") << "kept as written";
}

// These fields are plain values, not optionals, so a missing key and an unusable one both end as
// the default. Numbers outside the range move to the nearest bound instead: channel mode 7 becomes
// 2 and -5 becomes 0, shader division 9 becomes 4 and -1 becomes 0.
TEST(SettingsFile, AudioKeysFallBackToTheirDefaultsAndClamp) {
    const struct {
        const char* body;
        double gain, gate;
        int32_t channel, div;
        bool enabled, autoGain;
    } cases[] = {
        {"", 1.0, 0.015, 0, 0, true, true},
        {"<audio_gain>inf</audio_gain><audio_noise_gate>nan</audio_noise_gate>", 1.0, 0.015, 0, 0, true, true},
        {"<audio_gain>loud</audio_gain><audio_channel_mode>7</audio_channel_mode>", 1.0, 0.015, 2, 0, true, true},
        {"<audio_channel_mode>-5</audio_channel_mode><audio_shader_div>9</audio_shader_div>", 1.0, 0.015, 0, 4, true,
         true},
        {"<audio_channel_mode>left</audio_channel_mode><audio_shader_div>2</audio_shader_div>", 1.0, 0.015, 0, 2, true,
         true},
        {"<audio_gain>3.5</audio_gain><audio_shader_div>4</audio_shader_div><audio_enabled>no</audio_enabled>", 3.5,
         0.015, 0, 4, false, true},
        {"<audio_shader_div>-1</audio_shader_div><audio_auto_gain>0</audio_auto_gain>"
         "<audio_channel_mode>1</audio_channel_mode>",
         1.0, 0.015, 1, 0, true, false},
        {"<audio_enabled>Yes</audio_enabled><audio_noise_gate>0.2</audio_noise_gate>", 1.0, 0.2, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        const SettingsValues v = readOrFail(wrap(c.body));
        EXPECT_DOUBLE_EQ(v.audioGain, c.gain) << c.body;
        EXPECT_DOUBLE_EQ(v.audioNoiseGate, c.gate) << c.body;
        EXPECT_EQ(v.audioChannelMode, c.channel) << c.body;
        EXPECT_EQ(v.audioShaderDiv, c.div) << c.body;
        EXPECT_EQ(v.audioEnabled, c.enabled) << c.body;
        EXPECT_EQ(v.audioAutoGain, c.autoGain) << c.body;
    }
}

// The first output exercises limits, the second a missing id and unusable numbers, the third an
// empty id and exact keywords.
TEST(SettingsFile, OutputFieldsClampAndDefault) {
    const std::string text = wrap(
        "<live_outputs>"
        "<output><id>output_1</id><width>10</width><height>20000</height><crop_w>0.5</crop_w><crop_x>0.9</crop_x>"
        "<crop_h>0</crop_h><crop_y>inf</crop_y><phys_w>-4</phys_w><source_mode>FIXED_BOX</source_mode></output>"
        "<output><width>wide</width><x>12.7</x><monitor_index>-3</monitor_index></output>"
        "<output><id></id><source_mode>fixed_box</source_mode><has_position>false</has_position></output>"
        "<ignored/>"
        "</live_outputs>");
    const SettingsValues v = readOrFail(text);
    ASSERT_TRUE(v.liveOutputs);
    // The unknown element inside the list is skipped and does not become a fourth output.
    ASSERT_EQ(v.liveOutputs->size(), 3u);
    const LiveOutput& a = (*v.liveOutputs)[0];
    // Sizes are pulled to the limits 64 and 16384, from 10 and 20000. Text that is not a number
    // takes the default instead, as with the 1280 of the second output.
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 16384);
    EXPECT_FLOAT_EQ(a.crop_w, 0.5f);
    // The crop has to stay inside the picture, and the width wins: with a width of 0.5 the left
    // edge can be at most 1 - 0.5 = 0.5, so 0.9 is pulled back.
    EXPECT_FLOAT_EQ(a.crop_x, 0.5f);
    // A zero height is raised to a tiny positive one, so the crop never becomes empty here.
    EXPECT_FLOAT_EQ(a.crop_h, 0.0001f);
    // An infinite value counts as missing and gives the default 0, rather than being clamped to an
    // edge.
    EXPECT_FLOAT_EQ(a.crop_y, 0.0f);
    EXPECT_EQ(a.phys_w, 0.0f);
    EXPECT_EQ(a.source_mode, kOutputSourceMain);  // the match is exact
    // The element is absent from this output, and absence means true; the third output has to say
    // false explicitly.
    EXPECT_TRUE(a.has_position);
    EXPECT_FALSE(a.virtual_monitor);
    const LiveOutput& b = (*v.liveOutputs)[1];
    EXPECT_EQ(b.id, "output_2");  // output_1 is taken
    EXPECT_EQ(b.width, 1280);
    // Coordinates lose their fraction like other integers: 12.7 gives 12.
    EXPECT_EQ(b.x, 12);
    EXPECT_EQ(b.monitor_index, 0);
    const LiveOutput& c = (*v.liveOutputs)[2];
    EXPECT_EQ(c.id, "output_3");
    EXPECT_EQ(c.source_mode, kOutputSourceFixedBox);
    EXPECT_FALSE(c.has_position);
}

TEST(SettingsFile, ValueEncodings) {
    // Six significant digits with trailing zeros dropped, which is why 833.3333 loses its last
    // digit and 1500 has no decimal point.
    EXPECT_EQ(formatSettingsFloat(833.3333), "833.333");
    EXPECT_EQ(formatSettingsFloat(1500), "1500");
    EXPECT_EQ(formatSettingsFloat(0.015), "0.015");
    EXPECT_EQ(formatSettingsFloat(1), "1");
    EXPECT_EQ(formatSettingsFixed(0.25, 9), "0.250000000");
    EXPECT_EQ(formatSettingsFixed(1200, 4), "1200.0000");
    // The match is looser than whole words: "Y2" counts as true. "on" is false, however, as is
    // empty text.
    for (const char* yes : {"1", "true", "T", "yes", "Y2"}) EXPECT_TRUE(parseSettingsBool(yes)) << yes;
    for (const char* no : {"", "0", "false", "no", "on"}) EXPECT_FALSE(parseSettingsBool(no)) << no;
    // The leading number is taken and the rest ignored, so "-8px" is -8, while text that starts
    // with something else gives nothing. The memory budget does not follow this rule: it refuses
    // "64MB".
    EXPECT_EQ(parseSettingsInt("120.7"), 120);
    EXPECT_EQ(parseSettingsInt("-8px"), -8);
    EXPECT_EQ(parseSettingsInt("x1"), std::nullopt);
}

}  // namespace

// Defined after the unnamed namespace closes, yet it can still call wrap and readOrFail because
// their names remain visible in the same source file.
TEST(SettingsFile, OutputIdsAreUniqueAndTheListIsBounded) {
    std::string body = "<live_outputs>"
                       "<output><id>output_2</id></output>"
                       "<output><id>output_2</id><bezel_px>-99999</bezel_px></output>"
                       "<output><id> </id><phys_w>1e300</phys_w><crop_x>nan</crop_x></output>";
    // With the three above this makes 203 outputs, more than the list may hold, and none of the
    // added ones has an id.
    for (int i = 0; i < 200; ++i) body += "<output/>";
    body += "</live_outputs>";
    const SettingsValues v = readOrFail(wrap(body));
    ASSERT_TRUE(v.liveOutputs);
    // Surplus outputs are cut off, and the document as a whole is still accepted.
    ASSERT_EQ(v.liveOutputs->size(), kMaxLiveOutputs);
    // Refers into v, so v has to stay alive and unchanged for the checks below.
    const std::vector<LiveOutput>& o = *v.liveOutputs;
    EXPECT_EQ(o[0].id, "output_2");
    // The first output with an id keeps it. The repeat takes the lowest free number, 1, and the
    // blank one then finds 1 and 2 taken and gets 3.
    EXPECT_EQ(o[1].id, "output_1") << "a repeated id gets a fresh one";
    EXPECT_EQ(o[1].bezel_px, -16384);
    EXPECT_EQ(o[2].id, "output_3") << "a blank id gets a fresh one too";
    EXPECT_DOUBLE_EQ(o[2].phys_w, 0.0) << "a value infinite in single precision counts as missing";
    EXPECT_DOUBLE_EQ(o[2].crop_x, 0.0);
    std::set<std::string> ids;
    // insert reports false in its second member when the id is already in the set, so the first
    // duplicate is named in the failure.
    for (const LiveOutput& out : o) EXPECT_TRUE(ids.insert(out.id).second) << out.id;
}

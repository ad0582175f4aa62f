#pragma once
// UI state of the MIDI KEYMAP screen held by the keymap. The keymap's own
// operations (loading, learning, leaving the screen) reset parts of it; the
// screen's drawing and input read and write the rest.

#include <cstdint>
#include <string>
#include <vector>

enum class MidiKeymapSection : int32_t {
    NoSection = 0,
    ParameterRows = 1,
    GlobalRows = 2,
    ShaderRows = 3,
    CustomRows = 4,
};

struct MidiKeymapScreen {
    bool parametersCollapsed = false;
    bool globalsCollapsed = true;
    bool shaderRowsCollapsed = true;
    // At most one list is open at a time.
    bool boxListOpen = false;
    bool actionListOpen = false;
    bool deviceListOpen = false;
    bool parameterListOpen = false;
    MidiKeymapSection focusSection = MidiKeymapSection::NoSection;
    int32_t focusRow = -1;
    // Add-shader row whose text field takes the keys; -1 none.
    int32_t editRow = -1;
    // The add-shader query rows, four parallel lists (made consistent by
    // RKMidiKeymap::syncShaderRows): the text, the file found for it (empty
    // when none), whether a search ran for the current text, the caret.
    std::vector<std::string> shaderRowQueries;
    std::vector<std::string> shaderRowPaths;
    std::vector<bool> shaderRowSearched;
    std::vector<int32_t> shaderRowCarets;
    // Scroll offsets in pixels.
    float boxListScroll = 0.0f;
    float leftScroll = 0.0f;
    float rightScroll = 0.0f;
    bool scrollbarDragging = false;
    float dragStartY = 0.0f;
    float dragStartScroll = 0.0f;
    // Cached binding indices of the CUSTOM BINDS list; rebuilt when not valid.
    std::vector<int32_t> customRows;
    bool customRowsValid = false;

    void closeLists() { boxListOpen = actionListOpen = deviceListOpen = parameterListOpen = false; }
};

#pragma once
// The single-line text editing rule shared by every text field of the
// application shell (the save modal, the SETTINGS fields, the output and split
// fields, the IMPORT search). Text is handled byte by byte; only the
// characters 32..126 are ever inserted.

#include <cstdint>
#include <string>

// Applies one key to a field. `caret` is held by the caller and clamped first.
// Backspace and Delete empty the whole text while select-all is on; Home, End,
// Left and Right move the caret; any other key is inserted at the caret: in
// numeric mode only the digits (and a leading minus when allowMinus is set and
// either select-all is on or the caret is at 0 with no minus yet), in text mode
// only 32..126; an inserted key first empties the text while select-all is on.
// Returns false for a refused key, which changes nothing (not even the flag);
// otherwise clears the select-all flag (when given) and returns true.
bool editTextField(std::string& text, int32_t& caret, int key, bool numeric, bool allowMinus,
                   bool* selectAll = nullptr);

#pragma once
// The text of the built-in reference: every row of the HELP screen in English
// and Spanish. The paint editor's shortcut popup reads the rows tagged PAINT
// from the same table.

#include <cstdint>
#include <vector>

enum class HelpRowKind : int32_t {
    Heading = 0,    // section title; the key is empty
    Step = 1,       // numbered quick-start step; the key is the number
    KeyRow = 2,     // a key, gesture, address or declaration with its description
    Paragraph = 3,  // free text; the key is empty
    Gap = 4,        // vertical space; every text is empty
};

// The screen where a row's shortcut works.
enum class HelpTag : int32_t { None = 0, NODES = 1, PAINT = 2, IMPORT = 3, EDITOR = 4, MIDI = 5, SETTINGS = 6 };

// One row. The texts point at constant strings that live as long as the
// program; an absent text is "", never null.
struct HelpRow {
    HelpRowKind kind = HelpRowKind::Gap;
    HelpTag tag = HelpTag::None;
    const char* key = "";
    const char* english = "";
    const char* spanish = "";
};

// The whole table, in display order; built on first use (safe from any
// thread) and never changed afterwards.
const std::vector<HelpRow>& helpRows();

// "NODES", "PAINT", ...; "" for none and for any value outside the list.
const char* helpTagName(HelpTag tag);

// The text of a row in a language: 0 English, anything else Spanish.
inline const char* helpRowText(const HelpRow& row, int32_t language) {
    return language != 0 ? row.spanish : row.english;
}

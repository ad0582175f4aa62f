// The single-line field editor shared by every text field of the shell.
#include <gtest/gtest.h>

#include <string>

#include "app/TextField.h"
#include "platform/keys.h"

namespace {

// Runs editTextField over a table, one key for each row, and compares the return value, the text,
// the caret and the select-all flag with the expected result. Text, caret and flag are passed as
// variables that the function changes in place, so each row works on its own copies and cannot
// affect the next.
TEST(EditTextField, AppliesOneKey) {
    const struct {
        const char* name;
        std::string text;
        // Valid positions run from 0 to the text length, and others are clamped before the key
        // acts: 9 in "ab" becomes 2, so inserting 'c' gives "abc" with the caret at 3.
        int32_t caret;
        int key;
        // With allowMinus, a numeric field accepts a minus at position 0 if the text has none yet.
        // Select-all lifts both limits, since the old text is replaced.
        bool numeric, allowMinus;
        int selectAll;  // -1: no flag given; 0/1: flag given with that value
        // Tells whether the key was consumed, not whether the text changed: backspace at 0 is
        // taken although nothing is deleted.
        bool taken;
        std::string textAfter;
        int32_t caretAfter;
    } cases[] = {
        {"insert in text mode at the caret", "abd", 2, 'c', false, false, -1, true, "abcd", 3},
        {"caret beyond the text is clamped first", "ab", 9, 'c', false, false, -1, true, "abc", 3},
        {"negative caret is clamped first", "ab", -4, 'c', false, false, -1, true, "cab", 1},
        {"space and tilde are the ends of the printable range", "", 0, '~', false, false, -1, true, "~", 1},
        {"control character refused", "ab", 1, 7, false, false, -1, false, "ab", 1},
        {"character above 126 refused", "ab", 1, 200, false, false, -1, false, "ab", 1},
        {"backspace deletes before the caret", "abc", 2, OF_KEY_BACKSPACE, false, false, -1, true, "ac", 1},
        {"backspace at 0 changes nothing but is taken", "abc", 0, OF_KEY_BACKSPACE, false, false, -1, true, "abc", 0},
        {"delete removes at the caret", "abc", 1, OF_KEY_DEL, false, false, -1, true, "ac", 1},
        {"delete at the end is taken", "abc", 3, OF_KEY_DEL, false, false, -1, true, "abc", 3},
        {"home", "abc", 2, OF_KEY_HOME, false, false, -1, true, "abc", 0},
        {"end", "abc", 1, OF_KEY_END, false, false, -1, true, "abc", 3},
        {"left from 1 goes to 0", "abc", 1, OF_KEY_LEFT, false, false, -1, true, "abc", 0},
        {"left", "abc", 3, OF_KEY_LEFT, false, false, -1, true, "abc", 2},
        {"right reaching the end", "abc", 2, OF_KEY_RIGHT, false, false, -1, true, "abc", 3},
        {"right", "abc", 0, OF_KEY_RIGHT, false, false, -1, true, "abc", 1},
        {"left with select-all goes to 0", "abc", 3, OF_KEY_LEFT, false, false, 1, true, "abc", 0},
        {"right with select-all goes to the end", "abc", 0, OF_KEY_RIGHT, false, false, 1, true, "abc", 3},
        {"numeric refuses letters", "12", 2, 'a', true, false, -1, false, "12", 2},
        {"numeric takes digits", "12", 1, '5', true, false, -1, true, "152", 2},
        {"minus refused without allowMinus", "12", 0, '-', true, false, -1, false, "12", 0},
        {"leading minus allowed at 0", "12", 0, '-', true, true, -1, true, "-12", 1},
        {"minus not at 0", "12", 1, '-', true, true, -1, false, "12", 1},
        {"second minus refused", "-12", 0, '-', true, true, -1, false, "-12", 0},
        {"minus with select-all replaces the text", "-12", 3, '-', true, true, 1, true, "-", 1},
        {"digit with select-all replaces the text", "480", 1, '7', true, false, 1, true, "7", 1},
        {"backspace with select-all empties", "480", 1, OF_KEY_BACKSPACE, true, false, 1, true, "", 0},
        {"delete with select-all empties", "480", 1, OF_KEY_DEL, true, false, 1, true, "", 0},
        {"refused key keeps select-all text", "480", 1, 'x', true, false, 1, false, "480", 1},
        {"flag given but off behaves normally", "48", 2, '0', true, false, 0, true, "480", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        int32_t caret = c.caret;
        bool flag = c.selectAll == 1;
        // Rows with -1 pass a null pointer, which covers callers that have no select-all state.
        const bool taken = editTextField(text, caret, c.key, c.numeric, c.allowMinus, c.selectAll >= 0 ? &flag : nullptr);
        EXPECT_EQ(taken, c.taken);
        // Compared for refused keys too, where text and caret must stay as they were.
        EXPECT_EQ(text, c.textAfter);
        EXPECT_EQ(caret, c.caretAfter);
        if (c.selectAll >= 0) {
            // A taken key clears the flag; a refused one changes nothing.
            EXPECT_EQ(flag, c.taken ? false : c.selectAll == 1);
        }
    }
}

}  // namespace

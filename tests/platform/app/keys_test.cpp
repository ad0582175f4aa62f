/*
 * Checks how GLFW key codes and modifier masks become the application's key value, modifier bits,
 * keycode and waitsForText flag. A table covers single keys and combinations through
 * ofTranslateGlfwKey, a loop covers the Control letters, and the modifier mapping is also tested
 * by itself. The translations are called directly with constants, so no window is opened.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "platform/keys.h"

namespace {

// The first three members after name describe the input and the expected key; modifiers holds the
// translated bits, not GLFW's mask. Rows are filled by position, so reordering members would
// silently change their meaning.
struct KeyCase {
    const char* name;
    int glfwKey;
    int glfwMods;
    int key;
    int modifiers;
    bool waitsForText;
};

// Modifier bits add up: Shift 1 and Control 2 make the 3 of ctrl+shift+z. GLFW has one code per
// letter key, 65 for A, so 'a' or 'A' has to come from the Shift bit. Rows with a printable key
// wait for text unless Control is held.
const KeyCase kKeyCases[] = {
    {"left", GLFW_KEY_LEFT, 0, 57356, 0, false},
    {"up", GLFW_KEY_UP, 0, 57357, 0, false},
    {"right", GLFW_KEY_RIGHT, 0, 57358, 0, false},
    {"down", GLFW_KEY_DOWN, 0, 57359, 0, false},
    {"home", GLFW_KEY_HOME, 0, 57362, 0, false},
    {"end", GLFW_KEY_END, 0, 57363, 0, false},
    {"backspace", GLFW_KEY_BACKSPACE, 0, 8, 0, false},
    {"tab", GLFW_KEY_TAB, 0, 9, 0, false},
    {"enter", GLFW_KEY_ENTER, 0, 13, 0, false},
    {"keypad enter", GLFW_KEY_KP_ENTER, 0, 13, 0, false},
    {"escape", GLFW_KEY_ESCAPE, 0, 27, 0, false},
    {"delete", GLFW_KEY_DELETE, 0, 127, 0, false},
    {"shift+tab keeps tab", GLFW_KEY_TAB, GLFW_MOD_SHIFT, 9, 1, false},
    {"letter", GLFW_KEY_A, 0, 'a', 0, true},
    {"shifted letter", GLFW_KEY_A, GLFW_MOD_SHIFT, 'A', 1, true},
    {"digit", GLFW_KEY_1, 0, '1', 0, true},
    {"shifted digit", GLFW_KEY_1, GLFW_MOD_SHIFT, '!', 1, true},
    {"ctrl+a", GLFW_KEY_A, GLFW_MOD_CONTROL, 1, 2, false},
    {"ctrl+c", GLFW_KEY_C, GLFW_MOD_CONTROL, 3, 2, false},
    {"ctrl+d", GLFW_KEY_D, GLFW_MOD_CONTROL, 4, 2, false},
    {"ctrl+s", GLFW_KEY_S, GLFW_MOD_CONTROL, 19, 2, false},
    {"ctrl+v", GLFW_KEY_V, GLFW_MOD_CONTROL, 22, 2, false},
    {"ctrl+x", GLFW_KEY_X, GLFW_MOD_CONTROL, 24, 2, false},
    {"ctrl+z", GLFW_KEY_Z, GLFW_MOD_CONTROL, 26, 2, false},
    {"ctrl+shift+z", GLFW_KEY_Z, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, 26, 3, false},
    {"ctrl+digit has no text event", GLFW_KEY_1, GLFW_MOD_CONTROL, '1', 2, false},
    {"alt bit", GLFW_KEY_LEFT, GLFW_MOD_ALT, 57356, 4, false},
    {"super bit", GLFW_KEY_LEFT, GLFW_MOD_SUPER, 57356, 16, false},
    {"unknown key", GLFW_KEY_UNKNOWN, 0, 0, 0, false},
};

TEST(KeyTranslation, TableOfRawKeys) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        const ofKeyTranslation t = ofTranslateGlfwKey(c.glfwKey, c.glfwMods);
        EXPECT_EQ(t.key, c.key);
        EXPECT_EQ(t.modifiers, c.modifiers);
        EXPECT_EQ(t.waitsForText, c.waitsForText);
    }
}

TEST(KeyTranslation, LetterKeycodeIsUpperCaseLetter) {
    // The keycode stays 'G' with Control held, although key is then 71 - 65 + 1 = 7.
    EXPECT_EQ(ofTranslateGlfwKey(GLFW_KEY_G, GLFW_MOD_CONTROL).keycode, 'G');
    EXPECT_EQ(ofTranslateGlfwKey(GLFW_KEY_G, 0).keycode, 'G');
}

TEST(KeyTranslation, EveryControlLetterIsItsControlCharacterUnlessThatIsAnEditingKey) {
    // The physical Backspace, Tab and Return keys keep their values with Control.
    EXPECT_EQ(ofTranslateGlfwKey(GLFW_KEY_BACKSPACE, GLFW_MOD_CONTROL).key, OF_KEY_BACKSPACE);
    EXPECT_EQ(ofTranslateGlfwKey(GLFW_KEY_TAB, GLFW_MOD_CONTROL).key, OF_KEY_TAB);
    EXPECT_EQ(ofTranslateGlfwKey(GLFW_KEY_ENTER, GLFW_MOD_CONTROL).key, OF_KEY_RETURN);
    for (const int mods : {GLFW_MOD_CONTROL, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT}) {
        for (int k = GLFW_KEY_A; k <= GLFW_KEY_Z; ++k) {
            SCOPED_TRACE(char(k));
            const ofKeyTranslation t = ofTranslateGlfwKey(k, mods);
            // Control+H, +I and +M would arrive as Backspace, Tab and Return.
            const bool alias = k == GLFW_KEY_H || k == GLFW_KEY_I || k == GLFW_KEY_M;
            // Z gives 90 - 65 + 1 = 26, with or without Shift. H would give 8, the Backspace
            // value, so its key is 0 and only the keycode still identifies the letter.
            EXPECT_EQ(t.key, alias ? 0 : k - GLFW_KEY_A + 1);
            EXPECT_EQ(t.keycode, k);
        }
    }
}

TEST(KeyTranslation, ModifierBits) {
    EXPECT_EQ(ofTranslateGlfwModifiers(GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER), 1 | 2 | 4 | 16);
    // Caps Lock has no bit of its own in the result.
    EXPECT_EQ(ofTranslateGlfwModifiers(GLFW_MOD_CAPS_LOCK), 0);
}

}  // namespace

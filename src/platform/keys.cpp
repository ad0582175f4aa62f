/*
 * Turns one GLFW key number and its modifier bits into the application's key value, modifiers and
 * a flag telling whether a text event should supply the character. Letters and F1 to F12 are
 * computed from their ranges, while other keys are looked up in two constant tables. The first
 * match returns, and a key that matches nothing keeps the default key value 0. No state is kept
 * between calls.
 */
#include "platform/keys.h"

#include <GLFW/glfw3.h>

namespace {

// US-layout characters of the printable keys, without and with Shift.
struct Printable {
    int glfwKey;
    char plain;
    char shifted;
};

// Keypad entries repeat one character in both columns, so Shift does not change them.
constexpr Printable kPrintable[] = {
    {GLFW_KEY_SPACE, ' ', ' '},       {GLFW_KEY_APOSTROPHE, '\'', '"'}, {GLFW_KEY_COMMA, ',', '<'},
    {GLFW_KEY_MINUS, '-', '_'},       {GLFW_KEY_PERIOD, '.', '>'},      {GLFW_KEY_SLASH, '/', '?'},
    {GLFW_KEY_0, '0', ')'},           {GLFW_KEY_1, '1', '!'},           {GLFW_KEY_2, '2', '@'},
    {GLFW_KEY_3, '3', '#'},           {GLFW_KEY_4, '4', '$'},           {GLFW_KEY_5, '5', '%'},
    {GLFW_KEY_6, '6', '^'},           {GLFW_KEY_7, '7', '&'},           {GLFW_KEY_8, '8', '*'},
    {GLFW_KEY_9, '9', '('},           {GLFW_KEY_SEMICOLON, ';', ':'},   {GLFW_KEY_EQUAL, '=', '+'},
    {GLFW_KEY_LEFT_BRACKET, '[', '{'}, {GLFW_KEY_BACKSLASH, '\\', '|'}, {GLFW_KEY_RIGHT_BRACKET, ']', '}'},
    {GLFW_KEY_GRAVE_ACCENT, '`', '~'}, {GLFW_KEY_KP_0, '0', '0'},       {GLFW_KEY_KP_1, '1', '1'},
    {GLFW_KEY_KP_2, '2', '2'},        {GLFW_KEY_KP_3, '3', '3'},        {GLFW_KEY_KP_4, '4', '4'},
    {GLFW_KEY_KP_5, '5', '5'},        {GLFW_KEY_KP_6, '6', '6'},        {GLFW_KEY_KP_7, '7', '7'},
    {GLFW_KEY_KP_8, '8', '8'},        {GLFW_KEY_KP_9, '9', '9'},        {GLFW_KEY_KP_DECIMAL, '.', '.'},
    {GLFW_KEY_KP_DIVIDE, '/', '/'},   {GLFW_KEY_KP_MULTIPLY, '*', '*'}, {GLFW_KEY_KP_SUBTRACT, '-', '-'},
    {GLFW_KEY_KP_ADD, '+', '+'},      {GLFW_KEY_KP_EQUAL, '=', '='},
};

struct Special {
    int glfwKey;
    int key;
};

// Both Enter keys share one key value; only the keycode of the result tells them apart.
constexpr Special kSpecial[] = {
    {GLFW_KEY_BACKSPACE, OF_KEY_BACKSPACE},
    {GLFW_KEY_TAB, OF_KEY_TAB},
    {GLFW_KEY_ENTER, OF_KEY_RETURN},
    {GLFW_KEY_KP_ENTER, OF_KEY_RETURN},
    {GLFW_KEY_ESCAPE, OF_KEY_ESC},
    {GLFW_KEY_DELETE, OF_KEY_DEL},
    {GLFW_KEY_LEFT, OF_KEY_LEFT},
    {GLFW_KEY_UP, OF_KEY_UP},
    {GLFW_KEY_RIGHT, OF_KEY_RIGHT},
    {GLFW_KEY_DOWN, OF_KEY_DOWN},
    {GLFW_KEY_PAGE_UP, OF_KEY_PAGE_UP},
    {GLFW_KEY_PAGE_DOWN, OF_KEY_PAGE_DOWN},
    {GLFW_KEY_HOME, OF_KEY_HOME},
    {GLFW_KEY_END, OF_KEY_END},
    {GLFW_KEY_INSERT, OF_KEY_INSERT},
    {GLFW_KEY_LEFT_SHIFT, OF_KEY_LEFT_SHIFT},
    {GLFW_KEY_RIGHT_SHIFT, OF_KEY_RIGHT_SHIFT},
    {GLFW_KEY_LEFT_CONTROL, OF_KEY_LEFT_CONTROL},
    {GLFW_KEY_RIGHT_CONTROL, OF_KEY_RIGHT_CONTROL},
    {GLFW_KEY_LEFT_ALT, OF_KEY_LEFT_ALT},
    {GLFW_KEY_RIGHT_ALT, OF_KEY_RIGHT_ALT},
    {GLFW_KEY_LEFT_SUPER, OF_KEY_LEFT_SUPER},
    {GLFW_KEY_RIGHT_SUPER, OF_KEY_RIGHT_SUPER},
};

}  // namespace

// Bits are mapped one by one because the two sets differ: GLFW's Super is 8 but OF_KEY_SUPER is
// 16, so Shift+Super goes from 9 to 17. Other bits, such as Caps Lock, are dropped.
int ofTranslateGlfwModifiers(int glfwMods) {
    int m = 0;
    if (glfwMods & GLFW_MOD_SHIFT) m |= OF_KEY_SHIFT;
    if (glfwMods & GLFW_MOD_CONTROL) m |= OF_KEY_CONTROL;
    if (glfwMods & GLFW_MOD_ALT) m |= OF_KEY_ALT;
    if (glfwMods & GLFW_MOD_SUPER) m |= OF_KEY_SUPER;
    return m;
}

ofKeyTranslation ofTranslateGlfwKey(int glfwKey, int glfwMods) {
    ofKeyTranslation t;
    // Modifiers and keycode are set before any branch, so even an unknown key reports them.
    t.modifiers = ofTranslateGlfwModifiers(glfwMods);
    t.keycode = glfwKey;
    const bool shift = (glfwMods & GLFW_MOD_SHIFT) != 0;
    const bool control = (glfwMods & GLFW_MOD_CONTROL) != 0;

    if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) {
        if (control) {
            // GLFW letter codes are the ASCII capitals, so Control+C gives 67 - 65 + 1 = 3.
            const int code = glfwKey - GLFW_KEY_A + 1;
            // Control+H, +I and +M share their control codes with Backspace, Tab
            // and Return; as those they would delete a box or confirm a dialog.
            // No shortcut uses them, so they yield no key value.
            const bool aliasesEditingKey = code == OF_KEY_BACKSPACE || code == OF_KEY_TAB || code == OF_KEY_RETURN;
            t.key = aliasesEditingKey ? 0 : code;
            return t;
        }
        // The key number is already the capital; without Shift, 65 becomes 97, 'a'. Caps Lock
        // plays no part in this fallback.
        t.key = shift ? glfwKey : glfwKey - GLFW_KEY_A + 'a';
        t.waitsForText = true;
        return t;
    }
    // These keys produce no text, so waitsForText stays false, and Shift or Control shows only in
    // the modifiers.
    for (const Special& s : kSpecial) {
        if (s.glfwKey == glfwKey) {
            t.key = s.key;
            return t;
        }
    }
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12) {
        // Relies on both enums numbering F1 to F12 without gaps: F5 is 4 past F1, giving 57605.
        // F13 and above fall through to key 0.
        t.key = OF_KEY_F1 + (glfwKey - GLFW_KEY_F1);
        return t;
    }
    for (const Printable& p : kPrintable) {
        if (p.glfwKey == glfwKey) {
            // Shift still picks the column when Control is held, so Control+Shift+1 yields '!'.
            t.key = shift ? p.shifted : p.plain;
            // With Control held no text event follows, so the fallback is final.
            t.waitsForText = !control;
            return t;
        }
    }
    return t;
}

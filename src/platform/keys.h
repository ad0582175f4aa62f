#pragma once
// Key values and modifier bits as the application sees them.
// Printable keys are their character codes; the keys below have fixed values.

enum ofKey : int {
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_DEL = 127,

    OF_KEY_LEFT = 57356,
    OF_KEY_UP = 57357,
    OF_KEY_RIGHT = 57358,
    OF_KEY_DOWN = 57359,
    OF_KEY_PAGE_UP = 57360,
    OF_KEY_PAGE_DOWN = 57361,
    OF_KEY_HOME = 57362,
    OF_KEY_END = 57363,
    OF_KEY_INSERT = 57364,

    // Function keys and the modifier keys themselves, as key values.
    OF_KEY_F1 = 57601,
    OF_KEY_F2, OF_KEY_F3, OF_KEY_F4, OF_KEY_F5, OF_KEY_F6, OF_KEY_F7, OF_KEY_F8, OF_KEY_F9, OF_KEY_F10,
    OF_KEY_F11, OF_KEY_F12,
    OF_KEY_LEFT_SHIFT = 57701,
    OF_KEY_RIGHT_SHIFT,
    OF_KEY_LEFT_CONTROL,
    OF_KEY_RIGHT_CONTROL,
    OF_KEY_LEFT_ALT,
    OF_KEY_RIGHT_ALT,
    OF_KEY_LEFT_SUPER,
    OF_KEY_RIGHT_SUPER,
};

// Modifier bits of ofKeyEventArgs::modifiers and ofGetKeyPressed.
enum ofKeyModifier : int {
    OF_KEY_SHIFT = 1,
    OF_KEY_CONTROL = 2,
    OF_KEY_ALT = 4,
    OF_KEY_SUPER = 16,
    OF_KEY_COMMAND = OF_KEY_SUPER,
};

// One raw key event of the window system, translated.
struct ofKeyTranslation {
    int key = 0;        // key value; 0 when the key yields none (an unknown key)
    int keycode = 0;    // platform key code: the upper-case letter for letters
    int modifiers = 0;  // OF_KEY_SHIFT | OF_KEY_CONTROL | OF_KEY_ALT | OF_KEY_SUPER
    // True for a printable key typed without Control: its key value is the
    // character the keyboard layout produces, which arrives as a separate text
    // event; `key` then holds the US-layout character as a fallback.
    bool waitsForText = false;
};

// Translates a GLFW key number and GLFW modifier bits (raw ints, so app code need
// not see the window library). Control with a letter gives the control character
// 1..26, as on the platform the tool was designed for, except Control+H, +I and
// +M: their codes are those of Backspace, Tab and Return, so they yield no key.
ofKeyTranslation ofTranslateGlfwKey(int glfwKey, int glfwMods);
int ofTranslateGlfwModifiers(int glfwMods);

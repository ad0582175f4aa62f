#pragma once

// The screens of the main window, chosen with the keys 1 to 6.
enum class AppScreen : int {
    NODES = 0,
    SETTINGS = 1,
    HELP = 2,
    IMPORT = 3,
    EDITOR = 4,
    MIDI = 5,
};

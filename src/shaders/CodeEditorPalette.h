/*
 * Gives the code editor's frame and its text their colours as compile-time constants, which each
 * including file can use without a separate definition. The first group covers panels, buttons,
 * markers and status; the second is what the GLSL highlighter assigns to pieces of text.
 */
#pragma once
// The fixed colours of the code editor.

#include "platform/color.h"

namespace CodeEditorPalette {

// The fourth value is alpha: with blending on, 220 of 255 lets a little of the picture behind show
// through.
inline constexpr ofColor panel(30, 30, 30, 220);
inline constexpr ofColor titleBar(25, 30, 35);
inline constexpr ofColor closeButton(255, 80, 80);
inline constexpr ofColor saveButton(46, 190, 120);
inline constexpr ofColor tabStrip(18, 18, 22);
inline constexpr ofColor tabStripLine(55, 55, 65);
inline constexpr ofColor currentTab(40, 48, 56);
inline constexpr ofColor otherTab(35, 35, 42);
inline constexpr ofColor tabCloseHover(255, 80, 80);
inline constexpr ofColor gutter(37, 37, 38, 220);
inline constexpr ofColor caretLineNumber(198, 198, 198);
inline constexpr ofColor lineNumber(133, 133, 133);
inline constexpr ofColor currentLine(42, 45, 46, 180);
inline constexpr ofColor selection(38, 79, 120);
inline constexpr ofColor caret(255, 255, 255);
inline constexpr ofColor scrollTrack(60, 60, 60);
inline constexpr ofColor scrollThumb(100, 100, 105);
inline constexpr ofColor statusBar(0, 65, 75);
inline constexpr ofColor statusText(255, 255, 255);
inline constexpr ofColor modified(255, 200, 50);
inline constexpr ofColor saveFailed(255, 110, 110);

// The highlighter also uses this colour for blanks, operators and words found in none of its
// lists.
inline constexpr ofColor text(212, 212, 212);
inline constexpr ofColor comment(106, 153, 85);
inline constexpr ofColor preprocessor(155, 155, 155);
inline constexpr ofColor number(181, 206, 168);
inline constexpr ofColor type(86, 156, 214);
inline constexpr ofColor controlWord(197, 134, 192);
inline constexpr ofColor qualifier(78, 201, 176);
inline constexpr ofColor builtinFunction(220, 220, 170);

}  // namespace CodeEditorPalette

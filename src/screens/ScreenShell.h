#pragma once
// A screen of the main window whose contents are built elsewhere (SETTINGS,
// HELP, IMPORT, EDITOR, MIDI). The application shell draws it and hands it the
// keys and clicks its routing gives to that screen; a screen's own work
// derives from it and fills these in. The shell itself shows the title.

#include <string>

class ScreenShell {
public:
    explicit ScreenShell(std::string title);
    virtual ~ScreenShell() = default;
    ScreenShell(const ScreenShell&) = delete;
    ScreenShell& operator=(const ScreenShell&) = delete;

    const std::string& getTitle() const { return title_; }

    // Draws the screen over the window area; the shell draws its title card
    // below the tab bar.
    virtual void draw(float width, float height);
    // Each returns true when the screen took the event.
    virtual bool keyPressed(int key);
    virtual void mouseMoved(float x, float y);
    virtual bool mousePressed(float x, float y, int button);
    virtual bool mouseDragged(float x, float y, int button);
    virtual bool mouseReleased(float x, float y, int button);
    virtual bool mouseScrolled(float x, float y, float scrollX, float scrollY);
    // True while one of the screen's text fields holds the keyboard.
    virtual bool hasTextFocus() const;
    // Ends the screen's text entry, dropping what was typed and not committed.
    virtual void endTextEntry();

private:
    std::string title_;
};

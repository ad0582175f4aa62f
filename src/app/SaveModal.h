#pragma once
// The SAVE COMPOSITION modal's own state: whether it is open, the typed name
// and its caret, and the last failure shown in the dialog. The application
// draws it, routes keys and presses to it and does the saving (ofAppSave.cpp).

#include <cstdint>
#include <string>

class SaveModal {
public:
    // Opens with the session's file name, ".xml" taken off, as the typed
    // name and the caret at its end; does nothing while already open.
    void open(const std::string& sessionPath);
    // Closes and forgets the typed name and the failure.
    void close();
    // While open, its name field holds the keyboard.
    bool hasTextFocus() const;
    // Cancels the modal, dropping the typed name.
    void endTextEntry();

    // The modal's last failure, shown in the dialog until the name changes.
    std::string saveModalError;
    bool saveModalOpen = false;
    std::string saveModalName;
    int32_t saveModalCaret = 0;
};

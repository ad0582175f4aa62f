/*
 * Applies one key to a text and caret the caller owns, keeping the caret between 0 and the text's
 * length. A handled key reaches the shared end that drops select-all even when it changed nothing,
 * such as Backspace at 0; a refused key leaves early with the flag kept.
 */
#include "app/TextField.h"

#include <algorithm>

#include "platform/keys.h"

bool editTextField(std::string& text, int32_t& caret, int key, bool numeric, bool allowMinus, bool* selectAll) {
    const int32_t length = int32_t(text.size());
    caret = std::clamp(caret, int32_t(0), length);
    const bool all = selectAll && *selectAll;

    switch (key) {
        case OF_KEY_BACKSPACE:
            if (all) {
                text.clear();
                caret = 0;
            } else if (caret > 0) {
                text.erase(size_t(caret - 1), 1);
                --caret;
            }
            break;
        case OF_KEY_DEL:
            if (all) {
                text.clear();
                caret = 0;
            } else if (caret < length) {
                text.erase(size_t(caret), 1);
            }
            break;
        case OF_KEY_HOME: caret = 0; break;
        case OF_KEY_END: caret = length; break;
        // With select-all on, Left goes to the start and Right to the end instead of one step from
        // the caret.
        case OF_KEY_LEFT: caret = (all || caret < 2) ? 0 : caret - 1; break;
        case OF_KEY_RIGHT: caret = (all || caret + 1 >= length) ? length : caret + 1; break;
        default: {
            bool accepted = false;
            if (numeric) {
                // Under select-all the old text is about to be emptied, so neither the caret nor
                // an existing minus counts against a new one.
                const bool minusAllowed =
                    allowMinus && (all || (caret == 0 && text.find('-') == std::string::npos));
                accepted = (key >= '0' && key <= '9') || (key == '-' && minusAllowed);
            } else {
                accepted = key >= 32 && key <= 126;
            }
            if (!accepted) return false;
            if (all) {
                text.clear();
                caret = 0;
            }
            text.insert(size_t(caret), 1, char(key));
            ++caret;
            break;
        }
    }
    if (selectAll) *selectAll = false;
    return true;
}

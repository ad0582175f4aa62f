#pragma once
// Events with listener priorities. Listeners run in ascending priority; equal
// priorities run in the order they were added. A listener returning true stops
// the event from reaching the ones after it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200
};

struct ofEventArgs {};

struct ofKeyEventArgs : ofEventArgs {
    enum Type { Pressed, Released };
    Type type = Pressed;
    // Key value: character code for printable keys, OF_KEY_* for the others,
    // 1..26 for a letter typed with Control held.
    int key = 0;
    // Platform key code: the upper-case letter for letter keys.
    int keycode = 0;
    int scancode = 0;
    uint32_t codepoint = 0;
    bool isRepeat = false;
    // OF_KEY_SHIFT 1, OF_KEY_CONTROL 2, OF_KEY_ALT 4, OF_KEY_SUPER 16.
    int modifiers = 0;
    bool hasModifier(int modifier) const { return (modifiers & modifier) != 0; }
};

enum ofMouseButton { OF_MOUSE_BUTTON_LEFT = 0, OF_MOUSE_BUTTON_MIDDLE = 1, OF_MOUSE_BUTTON_RIGHT = 2 };

struct ofMouseEventArgs : ofEventArgs, glm::vec2 {
    enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
    Type type = Moved;
    int button = OF_MOUSE_BUTTON_LEFT;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    int modifiers = 0;
};

struct ofTouchEventArgs : ofEventArgs, glm::vec2 {
    enum Type { down, up, move, doubleTap, cancel };
    Type type = down;
    int id = 0;
    // 0 when the device reports none.
    float pressure = 0.0f;
};

struct ofResizeEventArgs : ofEventArgs {
    int width = 0;
    int height = 0;
};

struct ofWindowPosEventArgs : ofEventArgs, glm::vec2 {};

// Files dropped on a window, with the drop point in window coordinates.
struct ofDragInfo {
    std::vector<std::string> files;
    glm::vec2 position{0.0f, 0.0f};
};

struct ofMessage {
    std::string message;
};

template <class Args>
class ofEvent {
public:
    using Id = uint64_t;

    // Adds a listener; the returned id removes it again.
    Id add(std::function<bool(Args&)> fn, int priority = OF_EVENT_ORDER_AFTER_APP) {
        const Id id = ++nextId_;
        Entry e{id, priority, std::move(fn)};
        auto at = std::upper_bound(entries_.begin(), entries_.end(), priority,
                                   [](int p, const Entry& x) { return p < x.priority; });
        entries_.insert(at, std::move(e));
        return id;
    }
    Id add(std::function<void(Args&)> fn, int priority = OF_EVENT_ORDER_AFTER_APP) {
        return add(std::function<bool(Args&)>([f = std::move(fn)](Args& a) {
                       f(a);
                       return false;
                   }),
                   priority);
    }
    void remove(Id id) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                       entries_.end());
    }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

    // Calls the listeners in order; true when one of them took the event.
    // Listeners added or removed during a notify take effect from the next one.
    bool notify(Args& args) {
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (e.fn && e.fn(args)) return true;
        }
        return false;
    }

private:
    struct Entry {
        Id id;
        int priority;
        std::function<bool(Args&)> fn;
    };
    std::vector<Entry> entries_;
    Id nextId_ = 0;
};

// Adds a member function as listener: ofAddListener(window->events().keyPressed, this, &App::onKey, 200).
template <class Args, class Obj, class Ret>
typename ofEvent<Args>::Id ofAddListener(ofEvent<Args>& event, Obj* obj, Ret (Obj::*method)(Args&),
                                         int priority = OF_EVENT_ORDER_AFTER_APP) {
    if constexpr (std::is_same_v<Ret, bool>) {
        return event.add(std::function<bool(Args&)>([obj, method](Args& a) { return (obj->*method)(a); }), priority);
    } else {
        return event.add(std::function<void(Args&)>([obj, method](Args& a) { (obj->*method)(a); }), priority);
    }
}

// The events of one window.
struct ofCoreEvents {
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;
    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofMouseEventArgs> mouseEntered;
    ofEvent<ofMouseEventArgs> mouseExited;
    ofEvent<ofTouchEventArgs> touchDown;
    ofEvent<ofTouchEventArgs> touchUp;
    ofEvent<ofTouchEventArgs> touchMoved;
    ofEvent<ofTouchEventArgs> touchDoubleTap;
    ofEvent<ofTouchEventArgs> touchCancelled;
    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofWindowPosEventArgs> windowMoved;
    ofEvent<ofDragInfo> fileDragEvent;
    ofEvent<ofMessage> messageEvent;
};

// The main window's pen: while a tablet pen drives the pointer, the left
// button's press, drags and release go out as touch events of id 0 carrying
// the pen's pressure, which the application reads as pen input. Other
// buttons, other windows and a mouse keep their mouse events.
#include "platform/pen_input.h"
#include "platform/window.h"

namespace {

ofTouchEventArgs touchOf(const ofMouseEventArgs& args, ofTouchEventArgs::Type type, float pressure) {
    ofTouchEventArgs touch;
    touch.type = type;
    touch.id = 0;
    touch.x = args.x;
    touch.y = args.y;
    touch.pressure = pressure;
    return touch;
}

}  // namespace

bool ofAppGLFWWindow::penPress(const ofMouseEventArgs& args) {
    penTouch_ = false;
    if (args.button != OF_MOUSE_BUTTON_LEFT || ofGetMainWindow().get() != this) return false;
    // The raw event of this press is already waiting on the pen's connection.
    ofPenInputPoll();
    const ofPenState pen = ofPenInputState();
    if (!pen.drives) return false;
    penTouch_ = true;
    ofTouchEventArgs touch = touchOf(args, ofTouchEventArgs::down, pen.pressure);
    events_.touchDown.notify(touch);
    return true;
}

bool ofAppGLFWWindow::penDrag(const ofMouseEventArgs& args) {
    if (!penTouch_ || args.button != OF_MOUSE_BUTTON_LEFT) return false;
    ofPenInputPoll();
    ofTouchEventArgs touch = touchOf(args, ofTouchEventArgs::move, ofPenInputState().pressure);
    events_.touchMoved.notify(touch);
    return true;
}

bool ofAppGLFWWindow::penRelease(const ofMouseEventArgs& args) {
    if (!penTouch_ || args.button != OF_MOUSE_BUTTON_LEFT) return false;
    penTouch_ = false;
    ofPenInputPoll();
    ofTouchEventArgs touch = touchOf(args, ofTouchEventArgs::up, ofPenInputState().pressure);
    events_.touchUp.notify(touch);
    return true;
}

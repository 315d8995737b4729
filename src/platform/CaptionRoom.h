#pragma once

class QWidget;

namespace qv {

// A caption that a language makes longer than the room its control was designed with
// (a check box, a button, a label, a group title, a list's longest entry) takes the free
// room beside it: the control grows, from its design size, towards the nearest control
// or the edge of its frame, and never over either. A control that fits keeps its design
// size, so that a caption that gets shorter again gives the room back. Controls that lie
// over others on purpose (a panel laid over a frame) are no obstacle to each other.
// Walks `container` and every frame inside it.
void giveCaptionsRoom(QWidget* container);
// The same now and again whenever a caption of `window` changes or a control of it comes
// into sight (the frame holding it is asked to lay out again).
void keepCaptionsRoomy(QWidget* window);
// Puts every control of `window` back to its design size, for a window about to be laid
// out anew (scaled to another screen); the room is given again once it is laid out.
void takeBackCaptionsRoom(QWidget* window);

} // namespace qv

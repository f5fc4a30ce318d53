#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// A gesture recognizer's delegate. Each operation whose presence changes
// what the recognizer does is its own small interface; a delegate derives
// from the ones it answers, and the recognizer asks with dynamic_cast.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
};

// May the recognizer begin (leave the possible state)? Without it: yes.
class GestureRecognizerShouldBegin : public virtual GestureRecognizerDelegate {
public:
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) = 0;
};

// Does the recognizer see this touch at all? Without it: yes.
class GestureRecognizerShouldReceiveTouch : public virtual GestureRecognizerDelegate {
public:
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) = 0;
};

// May two recognizers recognize the same touches? Without it: no.
class GestureRecognizerSimultaneous : public virtual GestureRecognizerDelegate {
public:
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer,
                                                                GestureRecognizer& other) = 0;
};

} // namespace ui

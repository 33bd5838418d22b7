#pragma once
// Interactive widgets: button, progress bar, slider, text input, drag-and-drop item. Each sits on an
// object with a Widget (usually a Sprite) that gives it its touch area; they switch that widget's
// raycastTarget on when they start. Events go to listener lists (UIEvent) and, as for every object,
// the pointer messages of ui_root.h reach the object's other behaviours too.

#include <string>

#include "platform/ui/ui_event.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"

namespace gw {

class Button : public UIControl {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    // The object whose widget is tinted by the state (this object when empty).
    Ref<GameObject> tweenTarget;
    Color hoverColor{0.88f, 0.88f, 0.88f, 1};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1};
    // The normal colour; taken from the target widget when the button starts unless set in content.
    Color defaultColor = Color::white();
    bool takeDefaultColor = true;

    UIEvent<bool> onPress;  // true on press, false on release
    UIEvent<> onRelease;
    UIEvent<> onClick;
    UIEvent<Vec2> onDrag;  // delta in UI units

    void visit(FieldVisitor& v) override;
    void start() override;
    bool receiveMessage(std::string_view name, const std::any& arg) override;

    bool isEnabled() const override { return enabledControl_; }
    void setIsEnabled(bool on) override;
    // A finger or the mouse holds the button down.
    bool held() const { return held_; }
    State state() const { return state_; }
    void setState(State s);

private:
    Widget* targetWidget() const;
    bool held_ = false;
    bool hovered_ = false;
    bool started_ = false;
    State state_ = State::Normal;
};

// A value 0..1 shown by a foreground widget and an optional thumb along this object's widget.
class ProgressBar : public UIControl {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<Widget> foreground;  // a filled sprite takes the value as its fill amount; others are resized
    Ref<Transform> thumb;
    Direction direction = Direction::LeftToRight;
    int numberOfSteps = 0;  // 0 or 1: continuous; n >= 2: n evenly spaced values

    UIEvent<float> onChange;

    void visit(FieldVisitor& v) override;
    void start() override;

    float value() const { return value_; }
    // Clamps to 0..1, snaps to the steps, moves foreground and thumb, and calls onChange when it changed.
    void setValue(float v);
    // The same without onChange.
    void setValueSilently(float v);
    // Re-applies the value to the foreground and thumb.
    void refresh();

protected:
    // The value of a world point along this object's widget (0..1).
    float valueAt(const Vec3& world) const;
    float value_ = 1;
    Vec2 foregroundFullSize_{-1, -1};
};

class Slider : public ProgressBar {
public:
    UIEvent<bool> onPress;  // the slider was touched (true) or let go (false)
    UIEvent<> onRelease;
    UIEvent<Vec2> onDrag;

    void visit(FieldVisitor& v) override;
    void start() override;
    bool receiveMessage(std::string_view name, const std::any& arg) override;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// A one-line text field. Focus follows the UI selection: a press on its area (or focus()) selects it.
class TextInput : public UIControl {
public:
    Ref<Label> label;         // where the value is shown (the label on this object or below when empty)
    std::string defaultText;  // shown while the value is empty and the field has no focus
    int characterLimit = 0;   // in characters; 0: no limit
    bool stripMarkupOnSubmit = false;

    UIEvent<const std::string&> onSubmit;
    UIEvent<const std::string&> onChange;

    void visit(FieldVisitor& v) override;
    void start() override;
    bool receiveMessage(std::string_view name, const std::any& arg) override;

    const std::string& value() const { return value_; }
    void setValue(std::string v);
    void clear() { setValue(""); }
    bool isFocused() const;
    void focus();
    void removeFocus();
    // Calls onSubmit with the value (Enter does the same).
    void submit();
    void insert(std::string_view utf8);
    void backspace();

private:
    void refreshLabel();
    std::string value_;
};

// Follows the pointer while dragged; at the end of the drag onDragEnd gets the object under the
// pointer (nullptr for none). With restorePosition it goes back where it started when dropped on
// nothing, or when stopDrag() is called.
class DragItem : public UIControl {
public:
    bool restorePosition = true;
    UIEvent<GameObject*> onDragEnd;

    void visit(FieldVisitor& v) override;
    void start() override;
    bool receiveMessage(std::string_view name, const std::any& arg) override;

    bool isDragging() const { return dragging_; }
    // Ends a drag now: the item goes back to its start and onDragEnd(nullptr) is called.
    void stopDrag();

private:
    bool dragging_ = false;
    Vec3 startLocal_{0};
};

}  // namespace gw

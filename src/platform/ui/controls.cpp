/*
 * Turns pointer messages and direct calls into the state of buttons, bars, sliders, text fields
 * and draggable items, then shows that state on widgets and tells the listeners. Fields are
 * exposed through visit(), start() prepares the widgets, and receiveMessage() matches messages by
 * name. A press or drag start is remembered in a flag, so a later release or drag end without one
 * fires no events. Slider adds input to ProgressBar, which owns the value and its display. State
 * is updated before listeners are called, so they can query the control.
 */
#include "platform/ui/controls.h"

#include <cmath>

namespace gw {

namespace {

// The pointer form of any_cast yields null for an empty argument or another type instead of
// throwing. The type must match exactly: an int is not read as a bool.
template <class T>
const T* argAs(const std::any& a) {
    return std::any_cast<T>(&a);
}

void takeInput(Component& c) {
    if (auto* w = c.getComponent<Widget>()) w->raycastTarget = true;
}

// Steps back over UTF-8 continuation bytes (10xxxxxx) to the byte that begins the last character.
// For "a" followed by a two-byte character, 3 bytes in all, it returns 1; for an empty string 0.
size_t lastCodePointStart(const std::string& s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a one-byte and a two-byte character
// count as 2, not 3.
size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// ---- button ---------------------------------------------------------------------------------------

void Button::visit(FieldVisitor& v) {
    v("tweenTarget", tweenTarget);
    v("hoverColor", hoverColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("defaultColor", defaultColor);
    v("takeDefaultColor", takeDefaultColor);
    v("isEnabled", enabledControl_);
    v("onPress", onPress.delegates);
    v("onRelease", onRelease.delegates);
    v("onClick", onClick.delegates);
    v("onDrag", onDrag.delegates);
}

// Null when the chosen object has no Widget; callers must check.
Widget* Button::targetWidget() const {
    GameObject* go = tweenTarget ? tweenTarget.get() : &gameObject();
    return go->getComponent<Widget>();
}

// The order matters. The default colour is read before setState() tints the widget, or a state
// colour could be taken for the normal one, and started_ is set first because setState() paints
// nothing without it.
void Button::start() {
    takeInput(*this);
    if (takeDefaultColor)
        if (Widget* w = targetWidget()) defaultColor = w->color;
    started_ = true;
    setState(enabledControl_ ? State::Normal : State::Disabled);
}

// Before start() only the state is recorded, so the widget's own colour is still intact when
// start() reads it.
void Button::setState(State s) {
    state_ = s;
    if (!started_) return;
    Widget* w = targetWidget();
    if (!w) return;
    Color c = defaultColor;
    if (s == State::Hover) c = hoverColor;
    else if (s == State::Pressed) c = pressedColor;
    else if (s == State::Disabled) c = disabledColor;
    // The state sets the tint; the alpha belongs to fades and tweens.
    w->color = Color(c.r, c.g, c.b, w->color.a);
}

void Button::setIsEnabled(bool on) {
    enabledControl_ = on;
    // Forgetting the press means that its later release is ignored and calls neither
    // onPress(false) nor onRelease.
    if (!on) held_ = false;
    setState(on ? (hovered_ ? State::Hover : State::Normal) : State::Disabled);
}

bool Button::receiveMessage(std::string_view name, const std::any& arg) {
    if (name == "OnHover") {
        // Hover is tracked even while disabled, so that setIsEnabled(true) can pick the right
        // colour. While the button is held the pressed tint stays, and the release then chooses
        // between hover and normal.
        if (const bool* b = argAs<bool>(arg)) hovered_ = *b;
        if (enabledControl_ && !held_) setState(hovered_ ? State::Hover : State::Normal);
        return true;
    }
    if (!enabledControl_) return false;
    if (name == "OnPress") {
        const bool* b = argAs<bool>(arg);
        if (!b) return false;
        if (!*b && !held_) return true;  // a release without our press (disabled in between)
        held_ = *b;
        setState(held_ ? State::Pressed : (hovered_ ? State::Hover : State::Normal));
        // On release, listeners get onPress(false) first and onRelease after it.
        onPress(held_);
        if (!held_) onRelease();
        return true;
    }
    if (name == "OnClick") {
        onClick();
        return true;
    }
    if (name == "OnDrag") {
        if (const Vec2* d = argAs<Vec2>(arg)) onDrag(*d);
        return true;
    }
    return false;
}

// ---- progress bar and slider ----------------------------------------------------------------------

void ProgressBar::visit(FieldVisitor& v) {
    v("value", value_);
    v("foreground", foreground);
    v("thumb", thumb);
    v("direction", direction);
    v("numberOfSteps", numberOfSteps);
    v("isEnabled", enabledControl_);
    v("onChange", onChange.delegates);
}

void ProgressBar::start() {
    // Limits a value loaded from content and shows it without calling onChange.
    value_ = clamp01(value_);
    refresh();
}

void ProgressBar::setValueSilently(float v) {
    // NaN and infinities become 0, so they can't reach widget sizes or positions.
    v = clamp01(std::isfinite(v) ? v : 0.f);
    // n steps have n - 1 gaps. With 5 steps, 0.6 * 4 = 2.4 rounds to 2, and 2 / 4 gives 0.5; both
    // 0 and 1 can always be reached.
    if (numberOfSteps >= 2) {
        float n = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * n) / n;
    }
    value_ = v;
    refresh();
}

void ProgressBar::setValue(float v) {
    float before = value_;
    setValueSilently(v);
    // Compares the clamped and snapped result, so moving within one step calls nobody.
    if (value_ != before) onChange(value_);
}

void ProgressBar::refresh() {
    if (Widget* fg = foreground.get()) {
        auto* sprite = dynamic_cast<Sprite*>(fg);
        if (sprite && sprite->type == SpriteType::Filled) {
            sprite->fillAmount = value_;
        } else {
            // The full size is taken once, while x still holds its negative start value. Reading
            // it on each refresh would shrink the widget further every time: 200 at 0.5 gives 100,
            // and a second refresh would give 50.
            if (foregroundFullSize_.x < 0) foregroundFullSize_ = fg->size;
            bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
            if (horizontal) fg->size.x = foregroundFullSize_.x * value_;
            else fg->size.y = foregroundFullSize_.y * value_;
        }
    }
    if (Transform* th = thumb.get()) {
        Widget* w = getComponent<Widget>();
        if (!w) return;
        // The rectangle is x, y, width (z), height (w) in local space with y upward. The thumb is
        // centred across the bar and placed by value along it, then converted to a world position,
        // so its parent need not be this object.
        Vec4 r = w->localRect();
        Vec2 p{r.x + r.z * 0.5f, r.y + r.w * 0.5f};
        switch (direction) {
            case Direction::LeftToRight: p.x = r.x + value_ * r.z; break;
            case Direction::RightToLeft: p.x = r.x + (1 - value_) * r.z; break;
            case Direction::BottomToTop: p.y = r.y + value_ * r.w; break;
            case Direction::TopToBottom: p.y = r.y + (1 - value_) * r.w; break;
        }
        th->setPosition(transform().transformPoint(Vec3(p, 0)));
    }
}

// Inverse of the thumb placement in refresh(). For RightToLeft with the rectangle starting at -100
// and 200 wide, local x 50 gives 1 - 150 / 200 = 0.25. An axis without length keeps the current
// value rather than divide by zero, and points beyond the ends clamp to 0 or 1.
float ProgressBar::valueAt(const Vec3& world) const {
    Widget* w = getComponent<Widget>();
    if (!w) return value_;
    Vec3 local = transform().inverseTransformPoint(world);
    Vec4 r = w->localRect();
    float t = value_;
    switch (direction) {
        case Direction::LeftToRight: t = r.z > 0 ? (local.x - r.x) / r.z : value_; break;
        case Direction::RightToLeft: t = r.z > 0 ? 1 - (local.x - r.x) / r.z : value_; break;
        case Direction::BottomToTop: t = r.w > 0 ? (local.y - r.y) / r.w : value_; break;
        case Direction::TopToBottom: t = r.w > 0 ? 1 - (local.y - r.y) / r.w : value_; break;
    }
    return clamp01(t);
}

void Slider::visit(FieldVisitor& v) {
    ProgressBar::visit(v);
    v("onPress", onPress.delegates);
    v("onRelease", onRelease.delegates);
    v("onDrag", onDrag.delegates);
}

void Slider::start() {
    takeInput(*this);
    // Presses on the thumb belong to the slider.
    if (Transform* th = thumb.get())
        if (auto* tw = th->gameObject().getComponent<Widget>()) tw->raycastTarget = false;
    ProgressBar::start();
}

bool Slider::receiveMessage(std::string_view name, const std::any& arg) {
    if (name == "OnPress") {
        const bool* b = argAs<bool>(arg);
        if (!b) return false;
        // Only new presses are refused while disabled. A release still passes, so a slider
        // disabled while held does not stay held.
        if (*b && !enabledControl_) return false;
        if (!*b && !held_) return true;
        held_ = *b;
        // The value jumps to the pointer before onPress is called, so onChange comes first and
        // press listeners already see the new value.
        if (held_) setValue(valueAt(UICamera::lastWorldPosition()));
        onPress(held_);
        if (!held_) onRelease();
        return true;
    }
    if (name == "OnDrag") {
        // Drags without a press, or while disabled, are consumed without effect.
        if (!held_ || !enabledControl_) return true;
        setValue(valueAt(UICamera::lastWorldPosition()));
        if (const Vec2* d = argAs<Vec2>(arg)) onDrag(*d);
        return true;
    }
    return false;
}

// ---- text input -----------------------------------------------------------------------------------

void TextInput::visit(FieldVisitor& v) {
    v("label", label);
    v("value", value_);
    v("defaultText", defaultText);
    v("characterLimit", characterLimit);
    v("stripMarkupOnSubmit", stripMarkupOnSubmit);
    v("isEnabled", enabledControl_);
    v("onSubmit", onSubmit.delegates);
    v("onChange", onChange.delegates);
}

void TextInput::start() {
    takeInput(*this);
    // A label set in content wins; the search is only the fallback. Without any label the field
    // still holds and reports its value, but refreshLabel() does nothing.
    if (!label) label = Ref<Label>(getComponentInChildren<Label>());
    refreshLabel();
}

bool TextInput::receiveMessage(std::string_view name, const std::any&) {
    if (name == "OnSelect") {
        // Gaining focus removes the default text from an empty field.
        refreshLabel();
        return true;
    }
    return false;
}

bool TextInput::isFocused() const { return UICamera::selectedObject() == &gameObject(); }

void TextInput::focus() {
    if (enabledControl_) UICamera::setSelectedObject(&gameObject());
}

void TextInput::removeFocus() {
    if (isFocused()) UICamera::setSelectedObject(nullptr);
    // Runs after the selection is cleared, because refreshLabel() asks isFocused() to decide
    // whether the default text returns.
    refreshLabel();
}

void TextInput::setValue(std::string v) {
    if (characterLimit > 0 && codePoints(v) > static_cast<size_t>(characterLimit)) {
        size_t n = 0, i = 0;
        // Stops at the first byte of the character after the last allowed one, so a multi-byte
        // character is never split. With limit 2 and characters of 1, 2 and 1 bytes, the loop
        // breaks at i = 3 and keeps the first two.
        for (; i < v.size(); ++i)
            if ((static_cast<unsigned char>(v[i]) & 0xC0) != 0x80 && n++ == static_cast<size_t>(characterLimit)) break;
        v.resize(i);
    }
    // An unchanged value, including typing into a full field, causes no label update and no
    // onChange.
    if (v == value_) return;
    value_ = std::move(v);
    refreshLabel();
    onChange(value_);
}

void TextInput::insert(std::string_view utf8) {
    std::string add;
    // Tabs and newlines are dropped. The cast matters: where char is signed, the bytes of
    // multi-byte characters are negative and would fail the comparison.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) add += c;  // no control characters
    if (!add.empty()) setValue(value_ + add);
}

void TextInput::backspace() {
    if (value_.empty()) return;
    // Removes one code point, not one byte, and goes through setValue() so that label and
    // listeners follow.
    setValue(value_.substr(0, lastCodePointStart(value_)));
}

void TextInput::submit() {
    // Listeners get the stripped copy; the field keeps its value and its focus.
    std::string v = stripMarkupOnSubmit ? Markup::strip(value_) : value_;
    onSubmit(v);
}

void TextInput::refreshLabel() {
    Label* l = label.get();
    if (!l) return;
    // The default text is set unescaped, so markup in it takes effect on a label that supports it,
    // unlike typed text.
    if (value_.empty() && !isFocused()) l->setText(defaultText);
    else l->setText(l->supportMarkup ? Markup::escape(value_) : value_);  // typed text prints as typed
}

// ---- drag item ------------------------------------------------------------------------------------

void DragItem::visit(FieldVisitor& v) {
    v("restorePosition", restorePosition);
    v("isEnabled", enabledControl_);
    v("onDragEnd", onDragEnd.delegates);
}

void DragItem::start() { takeInput(*this); }

bool DragItem::receiveMessage(std::string_view name, const std::any& arg) {
    if (name == "OnDragStart") {
        // Enabled is checked only here; a drag already under way continues when the item is
        // disabled.
        if (!enabledControl_) return false;
        dragging_ = true;
        startLocal_ = transform().localPosition();
        return true;
    }
    if (name == "OnDrag") {
        if (!dragging_) return false;
        const Vec2* d = argAs<Vec2>(arg);
        if (!d) return false;
        Widget* w = getComponent<Widget>();
        // The pointer delta is in UI units and must be converted to the space of the local
        // position. Without a Widget it is added as it is.
        Vec3 local = w ? w->uiDeltaToLocal(*d) : Vec3(*d, 0);
        transform().setLocalPosition(transform().localPosition() + local);
        return true;
    }
    if (name == "OnDragEnd") {
        if (!dragging_) return true;
        // Cleared before the listeners run, so stopDrag() called from one of them returns at once
        // instead of reporting the end twice.
        dragging_ = false;
        GameObject* surface = nullptr;
        if (GameObject* const* s = argAs<GameObject*>(arg)) surface = *s;
        // The item is put back before onDragEnd, so a listener that moves it has the last word.
        if (!surface && restorePosition) transform().setLocalPosition(startLocal_);
        onDragEnd(surface);
        return true;
    }
    return false;
}

void DragItem::stopDrag() {
    if (!dragging_) return;
    // With the flag cleared, the OnDragEnd message that may still follow is consumed without a
    // second onDragEnd.
    dragging_ = false;
    if (restorePosition) transform().setLocalPosition(startLocal_);
    onDragEnd(nullptr);
}

GW_REGISTER_COMPONENT(Button);
GW_REGISTER_COMPONENT(ProgressBar);
GW_REGISTER_COMPONENT(Slider);
GW_REGISTER_COMPONENT(TextInput);
GW_REGISTER_COMPONENT(DragItem);

}  // namespace gw

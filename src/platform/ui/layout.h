#pragma once
// Layout widgets: grid, scroll view, text list.

#include <string>
#include <vector>

#include "platform/ui/ui_event.h"
#include "platform/ui/widget.h"

namespace gw {

class Label;

// Lays out its children in cells, in sibling order (or by name), starting at its own origin and
// running right then down (Horizontal) or down then right (Vertical). Children added or removed are
// laid out again at the end of the frame.
class Grid : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical };
    enum class Sorting { None, Alphabetic };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;  // 0: one line
    bool hideInactive = true;

    void visit(FieldVisitor& v) override;
    void start() override;
    void lateUpdate() override;

    // Places the children now.
    void reposition();
    // The children in layout order.
    std::vector<Transform*> orderedChildren() const;

private:
    std::string signature() const;
    std::string last_;
};

// A clipping viewport (its own rectangle) over a content object that drags move.
class ScrollView : public Widget {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    Ref<Transform> content;  // the first child when empty
    Movement movement = Movement::Vertical;
    bool restrictWithinBounds = true;
    bool clipping = true;

    UIEvent<> onDragFinished;

    ScrollView() { raycastTarget = true; }
    void visit(FieldVisitor& v) override;
    void start() override;

    Transform* contentTransform() const;
    // Moves the content by a UI-space delta (limited to the movement axes), then keeps it in bounds.
    void scroll(Vec2 uiDelta);
    // Content bounds in UI space (x0, y0, x1, y1) from the shown widgets under the content.
    Vec4 contentBounds() const;
    // Pulls the content back so that it covers as much of the view as it can.
    void restrictBounds();
    // Top-left of the content at the top-left of the view.
    void resetPosition();
    // 0..1 per axis: how far the content is scrolled (0 start, 1 end).
    Vec2 dragAmount() const;
    void setDragAmount(Vec2 amount);
    bool moved() const { return moved_; }
    void clearMoved() { moved_ = false; }

private:
    bool moved_ = false;
};

// Lines of text shown in a label, oldest first, keeping at most maxLines.
class TextList : public Behaviour {
public:
    Ref<Label> label;       // the label on this object when empty
    int maxLines = 50;      // lines kept
    int visibleLines = 0;   // lines shown; 0: as many as fit the label's height

    void visit(FieldVisitor& v) override;
    void start() override;

    void add(const std::string& line);
    void clear();
    const std::vector<std::string>& lines() const { return lines_; }
    // 0 shows the newest lines, 1 the oldest.
    float scrollValue() const { return scroll_; }
    void setScrollValue(float v);

private:
    void refresh();
    std::vector<std::string> lines_;
    float scroll_ = 0;
};

}  // namespace gw

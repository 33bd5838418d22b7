/*
 * Places child objects in cells, scrolls content inside a view and fills a label from stored
 * lines. Grid compares a signature of its children in each late update and repositions them when
 * it differs. ScrollView measures the visible widgets in UI space, works out an offset there and
 * lets moveContent convert it to the units of the content's parent. TextList rebuilds the label
 * after each change to its lines or scroll value.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_root.h"

namespace gw {

namespace {

// A UI-space delta in the local units of t's parent.
Vec3 uiDeltaInParentOf(const Transform& t, Vec2 delta) {
    // Without a parent the matrix stays identity; without a UIRoot above the parent, the delta
    // counts as world space.
    Mat4 m(1);
    if (Transform* p = t.parent()) m = p->localToWorld();
    if (Transform* p = t.parent())
        if (UIRoot* r = p->gameObject().getComponentInParent<UIRoot>())
            m = glm::inverse(r->transform().localToWorld()) * m;
    Vec2 ax(m[0]), ay(m[1]);
    float det = ax.x * ay.y - ax.y * ay.x;
    // A parent scaled flat has no inverse, so report no movement.
    if (std::fabs(det) < 1e-12f) return Vec3(0);
    // Cramer's rule: with a parent scaled by 2, ax is (2, 0), ay is (0, 2) and det is 4, so delta
    // (10, 0) gives x = 10 * 2 / 4 = 5.
    return {(delta.x * ay.y - delta.y * ay.x) / det, (ax.x * delta.y - ax.y * delta.x) / det, 0};
}

}  // namespace

// ---- grid -----------------------------------------------------------------------------------------

void Grid::visit(FieldVisitor& v) {
    v("arrangement", arrangement);
    v("sorting", sorting);
    v("cellWidth", cellWidth);
    v("cellHeight", cellHeight);
    v("maxPerLine", maxPerLine);
    v("hideInactive", hideInactive);
}

std::vector<Transform*> Grid::orderedChildren() const {
    std::vector<Transform*> out;
    for (Transform* c : transform().children())
        if (!hideInactive || c->gameObject().activeSelf()) out.push_back(c);
    if (sorting == Sorting::Alphabetic)
        std::stable_sort(out.begin(), out.end(),
                         [](Transform* a, Transform* b) { return a->gameObject().name() < b->gameObject().name(); });
    return out;
}

void Grid::reposition() {
    auto kids = orderedChildren();
    for (size_t i = 0; i < kids.size(); ++i) {
        int n = static_cast<int>(i);
        // With maxPerLine 3, child 7 gets a = 1 and b = 2: in 200 by 200 cells that is (200, -400)
        // for Horizontal and (400, -200) for Vertical.
        int a = maxPerLine > 0 ? n % maxPerLine : n;  // along the line
        int b = maxPerLine > 0 ? n / maxPerLine : 0;  // line number
        Vec3 p = kids[i]->localPosition();
        if (arrangement == Arrangement::Horizontal) p = {a * cellWidth, -b * cellHeight, p.z};
        else p = {b * cellWidth, -a * cellHeight, p.z};
        kids[i]->setLocalPosition(p);
    }
    last_ = signature();
}

// Holds child order, ids and active flags, such as "12+;15-;", plus names when they decide the
// order. Cell sizes, arrangement and maxPerLine are not in it: after changing those, call
// reposition().
std::string Grid::signature() const {
    std::string s;
    for (Transform* c : transform().children()) {
        s += std::to_string(c->instanceId());
        s += c->gameObject().activeSelf() ? '+' : '-';
        if (sorting == Sorting::Alphabetic) s += c->gameObject().name();
        s += ';';
    }
    return s;
}

void Grid::start() { reposition(); }

void Grid::lateUpdate() {
    if (signature() != last_) reposition();
}

// ---- scroll view ----------------------------------------------------------------------------------

void ScrollView::visit(FieldVisitor& v) {
    Widget::visit(v);
    v("content", content);
    v("movement", movement);
    v("restrictWithinBounds", restrictWithinBounds);
    v("clipping", clipping);
    v("onDragFinished", onDragFinished.delegates);
}

void ScrollView::start() { raycastTarget = true; }

Transform* ScrollView::contentTransform() const {
    if (Transform* c = content.get()) return c;
    return transform().childCount() > 0 ? transform().child(0) : nullptr;
}

Vec4 ScrollView::contentBounds() const {
    // An inverted box (x0 > x1) means nothing is shown; callers test for it before using the
    // bounds.
    Vec4 b{1, 1, -1, -1};
    bool any = false;
    Transform* c = contentTransform();
    if (!c || !c->gameObject().activeInHierarchy()) return b;
    for (Widget* w : c->gameObject().getComponentsInChildren<Widget>()) {
        if (!w->visible()) continue;
        Vec4 wb = w->uiBounds();
        if (!any) {
            b = wb;
            any = true;
        } else {
            b = {std::min(b.x, wb.x), std::min(b.y, wb.y), std::max(b.z, wb.z), std::max(b.w, wb.w)};
        }
    }
    return b;
}

namespace {
// Direct placement passes a throwaway flag, so only scroll() and restrictBounds() mark the view as
// moved.
void moveContent(Transform& c, Vec2 uiOffset, bool& moved) {
    if (uiOffset == Vec2(0)) return;
    c.setLocalPosition(c.localPosition() + uiDeltaInParentOf(c, uiOffset));
    moved = true;
}
}  // namespace

void ScrollView::scroll(Vec2 d) {
    Transform* c = contentTransform();
    if (!c) return;
    if (movement == Movement::Horizontal) d.y = 0;
    if (movement == Movement::Vertical) d.x = 0;
    moveContent(*c, d, moved_);
    if (restrictWithinBounds) restrictBounds();
}

// For a view spanning x 0..100, content at 20..220 leaves a gap on the left and shifts by -20, and
// content at -150..50 leaves one on the right and shifts by 50. Content narrower than the view
// goes to the left edge. Vertically the start is the top edge (w), so short content hangs from the
// top.
void ScrollView::restrictBounds() {
    Transform* c = contentTransform();
    if (!c) return;
    Vec4 cb = contentBounds();
    if (cb.x > cb.z) return;  // nothing to show
    Vec4 vb = uiBounds();
    Vec2 off{0, 0};
    if (movement != Movement::Vertical) {
        if (cb.z - cb.x <= vb.z - vb.x || cb.x > vb.x) off.x = vb.x - cb.x;
        else if (cb.z < vb.z) off.x = vb.z - cb.z;
    }
    if (movement != Movement::Horizontal) {
        if (cb.w - cb.y <= vb.w - vb.y || cb.w < vb.w) off.y = vb.w - cb.w;
        else if (cb.y > vb.y) off.y = vb.y - cb.y;
    }
    moveContent(*c, off, moved_);
}

void ScrollView::resetPosition() {
    Transform* c = contentTransform();
    if (!c) return;
    Vec4 cb = contentBounds();
    if (cb.x > cb.z) return;
    Vec4 vb = uiBounds();
    Vec2 off{movement != Movement::Vertical ? vb.x - cb.x : 0.f, movement != Movement::Horizontal ? vb.w - cb.w : 0.f};
    bool ignored = false;
    moveContent(*c, off, ignored);
}

// ex and ey are how far the content exceeds the view. Content 300 high in a view 100 high has ey =
// 200, so a top edge 50 above the view's gives 0.25. An axis that fits reports 0.
Vec2 ScrollView::dragAmount() const {
    Vec4 cb = contentBounds();
    if (cb.x > cb.z) return {0, 0};
    Vec4 vb = uiBounds();
    float ex = (cb.z - cb.x) - (vb.z - vb.x), ey = (cb.w - cb.y) - (vb.w - vb.y);
    return {ex > 0 ? clamp01((vb.x - cb.x) / ex) : 0.f, ey > 0 ? clamp01((cb.w - vb.w) / ey) : 0.f};
}

void ScrollView::setDragAmount(Vec2 a) {
    Transform* c = contentTransform();
    if (!c) return;
    Vec4 cb = contentBounds();
    if (cb.x > cb.z) return;
    Vec4 vb = uiBounds();
    float ex = std::max(0.f, (cb.z - cb.x) - (vb.z - vb.x)), ey = std::max(0.f, (cb.w - cb.y) - (vb.w - vb.y));
    Vec2 off{0, 0};
    // Find the wanted edge, then subtract the present one. With ex = 200, a view starting at x 0
    // and a.x = 0.25, the content's left edge goes to -50.
    if (movement != Movement::Vertical) off.x = (vb.x - clamp01(a.x) * ex) - cb.x;
    if (movement != Movement::Horizontal) off.y = (vb.w + clamp01(a.y) * ey) - cb.w;
    bool ignored = false;
    moveContent(*c, off, ignored);
}

// ---- text list ------------------------------------------------------------------------------------

void TextList::visit(FieldVisitor& v) {
    v("label", label);
    v("maxLines", maxLines);
    v("visibleLines", visibleLines);
}

void TextList::start() {
    if (!label) label = Ref<Label>(getComponent<Label>());
    refresh();
}

void TextList::add(const std::string& line) {
    // A line with breaks is several lines.
    size_t start = 0;
    // "a\nb\n" adds "a", "b" and an empty line; an empty string adds one empty line.
    while (true) {
        size_t nl = line.find('\n', start);
        lines_.push_back(line.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    size_t keep = static_cast<size_t>(std::max(1, maxLines));
    if (lines_.size() > keep) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(keep));
    refresh();
}

void TextList::clear() {
    lines_.clear();
    scroll_ = 0;
    refresh();
}

void TextList::setScrollValue(float v) {
    scroll_ = clamp01(v);
    refresh();
}

void TextList::refresh() {
    if (!label) label = Ref<Label>(getComponent<Label>());
    Label* l = label.get();
    if (!l) return;
    int total = static_cast<int>(lines_.size());
    // The inner max keeps a font size of 0 from dividing by zero; the outer one shows a line even
    // in a very low label.
    int shown = visibleLines > 0 ? visibleLines
                                 : std::max(1, static_cast<int>(l->size.y / std::max(1, l->fontSize)));
    int hidden = std::max(0, total - shown);
    // With 10 lines and 4 shown, hidden is 6: scroll 0 starts at index 6 (the newest four), 0.5 at
    // 3 and 1 at 0.
    int first = hidden - static_cast<int>(std::lround(scroll_ * hidden));
    std::string text;
    for (int i = first; i < std::min(total, first + shown); ++i) {
        // The index test matters when the first shown line is empty: text is still empty then, but
        // the break must not be lost.
        if (!text.empty() || i > first) text += '\n';
        text += lines_[static_cast<size_t>(i)];
    }
    l->setText(text);
}

GW_REGISTER_COMPONENT(Grid);
GW_REGISTER_COMPONENT(ScrollView);
GW_REGISTER_COMPONENT(TextList);

}  // namespace gw

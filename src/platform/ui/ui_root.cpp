/*
 * Converts between window pixels, UI units, canvas and world coordinates, and routes pointer, text
 * and key input to game objects as named messages. The first root updated in a frame polls the
 * input facade; a pointer event enters through injectPointer(), is matched by raycast against the
 * roots front to back, and leaves through send(). Pointer, selection and hover state is
 * process-wide in rs(), so the static UICamera functions work without an instance. Drawing uses
 * the same widget order from back to front, which keeps what is seen on top and what is hit in
 * step.
 */
#include "platform/ui/ui_root.h"

#include <algorithm>
#include <map>

#include "platform/engine/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace gw {

// Reads the input facade (input_bridge.cpp); does nothing when the facade is not linked.
void pollUIInput();

namespace {

Vec2 g_screen{1280, 720};

// Kept from Began until Ended or Canceled; injectPointer() erases entries that hold no press. The
// object and the view are resolved with get() on each event and may be null by then.
struct Pointer {
    Ref<GameObject> pressed;
    Ref<ScrollView> dragView;
    Vec2 lastPos{0};
    // Also true for a press that hit nothing, so its later moves and release are not mistaken for
    // hovering.
    bool isPressed = false;
    bool dragStarted = false;
    bool scrolled = false;
};

struct RouterState {
    std::map<int, Pointer> pointers;
    Ref<GameObject> selected;
    Ref<GameObject> hovered;
    Ref<GameObject> current;
    int currentId = 0;
    Vec2 lastPos{0};
    Vec3 lastWorld{0};
    bool readInput = true;
    const Engine* polledEngine = nullptr;
    int polledFrame = -1;
};

RouterState& rs() {
    static RouterState s;
    return s;
}

void send(GameObject* go, std::string_view name, const std::any& arg = {}) {
    if (!go || !go->alive()) return;
    // Set before delivery so that a handler can read currentObject(). It is not restored
    // afterwards, so a message sent from inside a handler leaves its own receiver here.
    rs().current = Ref<GameObject>(go);
    go->sendMessage(name, arg);
}

std::vector<UIRoot*> activeRoots() {
    std::vector<UIRoot*> out;
    Engine* e = Engine::currentOrNull();
    if (!e) return out;
    for (UIRoot* r : e->findObjectsOfType<UIRoot>())
        if (r->isActiveAndEnabled()) out.push_back(r);
    return out;
}

int cameraDepth(const UIRoot* r) {
    auto* cam = r->getComponent<UICamera>();
    return cam ? cam->depth : 0;
}

// Only a camera on the root's own object counts. A root without one takes events, at depth 0.
bool rootTakesEvents(const UIRoot* r) {
    auto* cam = r->getComponent<UICamera>();
    return !cam || (cam->eventsEnabled && cam->isActiveAndEnabled());
}

// Roots in the order they take pointers: higher camera depth first, later roots first on ties.
std::vector<UIRoot*> rootsForEvents() {
    auto roots = activeRoots();
    // Reversing before a stable sort puts later roots first on equal depth: A(1), B(0), C(0)
    // becomes C, B, A and then A, C, B.
    std::reverse(roots.begin(), roots.end());
    std::stable_sort(roots.begin(), roots.end(),
                     [](const UIRoot* a, const UIRoot* b) { return cameraDepth(a) > cameraDepth(b); });
    return roots;
}

bool underObject(const Transform& t, const GameObject* ancestor) {
    for (const Transform* p = &t; p; p = p->parent())
        if (&p->gameObject() == ancestor) return true;
    return false;
}

// One disabled control on the object is enough to let the pointer pass through. Visibility is not
// tested here because widgetsInDrawOrder() has already dropped hidden widgets.
bool takesInput(const Widget& w) {
    if (!w.raycastTarget) return false;
    for (UIControl* c : w.gameObject().getComponents<UIControl>())
        if (!c->isEnabled()) return false;
    return true;
}

// Inside every clipping scroll view above the widget (the widget's own view does not clip itself).
bool insideClips(const Widget& w, Vec2 ui) {
    for (Transform* t = w.transform().parent(); t; t = t->parent()) {
        if (t->gameObject().getComponent<UIRoot>()) break;
        if (auto* sv = t->gameObject().getComponent<ScrollView>())
            if (sv->clipping && sv->visible() && !sv->containsUI(ui)) return false;
    }
    return true;
}

// Walks each root's draw order backwards, so the first widget that passes is the topmost one.
// hitRoot is written only on a hit; callers set it to null beforehand.
Widget* raycastExcluding(Vec2 screen, const GameObject* exclude, UIRoot** hitRoot) {
    for (UIRoot* r : rootsForEvents()) {
        if (!rootTakesEvents(r)) continue;
        Vec2 ui = r->screenToUI(screen);
        auto widgets = r->widgetsInDrawOrder();
        for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
            Widget* w = *it;
            if (!takesInput(*w)) continue;
            if (exclude && underObject(w->transform(), exclude)) continue;
            if (!w->containsUI(ui) || !insideClips(*w, ui)) continue;
            if (hitRoot) *hitRoot = r;
            return w;
        }
    }
    return nullptr;
}

void setHover(GameObject* go) {
    GameObject* old = rs().hovered.get();
    if (old == go) return;
    rs().hovered = Ref<GameObject>(go);
    send(old, "OnHover", false);
    send(go, "OnHover", true);
}

Ref<ScrollView> dragViewFor(GameObject* go) {
    if (!go || go->getComponent<Slider>() || go->getComponent<DragItem>()) return {};
    for (Transform* t = &go->transform(); t; t = t->parent())
        if (auto* sv = t->gameObject().getComponent<ScrollView>()) return Ref<ScrollView>(sv);
    return {};
}

float pixelScaleAt(GameObject* go) {
    UIRoot* r = go ? go->getComponentInParent<UIRoot>() : nullptr;
    if (!r) {
        auto roots = activeRoots();
        r = roots.empty() ? nullptr : roots.front();
    }
    return r ? r->pixelScale() : 1.f;
}

void noteWorld(Vec2 screen, UIRoot* hitRoot) {
    UIRoot* r = hitRoot;
    if (!r) {
        auto roots = rootsForEvents();
        r = roots.empty() ? nullptr : roots.front();
    }
    rs().lastWorld = r ? r->uiToWorld(r->screenToUI(screen)) : Vec3(screen, 0);
}

}  // namespace

// ---- UIRoot -----------------------------------------------------------------------------------------

void UIRoot::visit(FieldVisitor& v) {
    v("virtualWidth", virtualWidth);
    v("virtualHeight", virtualHeight);
    v("scaling", scaling);
}

void UIRoot::setScreenSize(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) g_screen = pixels;
}
Vec2 UIRoot::screenSize() { return g_screen; }

// FixedHeight ignores virtualWidth: with virtualHeight 720, a 2400 x 1080 window gives 720 * 2400
// / 1080 = 1600 by 720 units. Sides below 1 are raised to 1 to keep the later divisions defined.
Vec2 UIRoot::uiSize() const {
    float vw = static_cast<float>(std::max(1, virtualWidth)), vh = static_cast<float>(std::max(1, virtualHeight));
    if (scaling == Scaling::FixedHeight) return {vh * g_screen.x / g_screen.y, vh};
    return {vw, vh};
}

float UIRoot::pixelScale() const {
    Vec2 s = uiSize();
    if (scaling == Scaling::FixedHeight) return g_screen.y / s.y;
    return std::min(g_screen.x / s.x, g_screen.y / s.y);
}

float UIRoot::scale() const { return transform().lossyScale().x; }

// Removes the centring margin, scales, then moves the origin to the centre. In Fit mode, 1280 x
// 720 in a 1920 x 1440 window has scale min(1.5, 2) = 1.5 and offset (0, 180), so pixel (0, 180)
// maps to (-640, -360). Points in the margin land outside the UI area and are not clamped.
Vec2 UIRoot::screenToUI(Vec2 screen) const {
    Vec2 s = uiSize();
    float k = pixelScale();
    Vec2 offset = (g_screen - s * k) * 0.5f;
    return (screen - offset) / k - s * 0.5f;
}

Vec2 UIRoot::uiToScreen(Vec2 ui) const {
    Vec2 s = uiSize();
    float k = pixelScale();
    Vec2 offset = (g_screen - s * k) * 0.5f;
    return (ui + s * 0.5f) * k + offset;
}

Vec2 UIRoot::uiToCanvas(Vec2 ui) const {
    Vec2 s = uiSize();
    return {ui.x + s.x * 0.5f, s.y * 0.5f - ui.y};
}

Vec2 UIRoot::canvasToUI(Vec2 c) const {
    Vec2 s = uiSize();
    return {c.x - s.x * 0.5f, s.y * 0.5f - c.y};
}

Vec3 UIRoot::uiToWorld(Vec2 ui) const { return transform().transformPoint(Vec3(ui, 0)); }
Vec2 UIRoot::worldToUI(const Vec3& world) const { return Vec2(transform().inverseTransformPoint(world)); }

// However many roots are updated, only the first in a frame polls, so input is not read twice. The
// frame is marked even while reading is off; switching it on later in that frame takes effect in
// the next.
void UIRoot::update() {
    Engine* e = Engine::currentOrNull();
    int frame = Time::frameCount();
    if (e == rs().polledEngine && frame == rs().polledFrame) return;
    rs().polledEngine = e;
    rs().polledFrame = frame;
    if (rs().readInput) pollUIInput();
}

void UIRoot::lateUpdate() { layout(); }

void UIRoot::layout() {
    for (Widget* w : getComponentsInChildren<Widget>()) w->applyAnchor();
}

std::vector<Widget*> UIRoot::widgetsInDrawOrder() const {
    std::vector<Widget*> out;
    std::vector<const Transform*> stack{&transform()};
    // Depth-first in sibling order.
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        // Children are not pushed, so an inactive object removes its whole subtree, whereas a
        // hidden widget still lets its children be visited.
        if (!t->gameObject().activeInHierarchy()) continue;
        for (Widget* w : t->gameObject().getComponents<Widget>())
            if (w->visible()) out.push_back(w);
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    // Stability keeps hierarchy order on equal depth, so a parent is drawn before its children:
    // depths 0, 1, 0 come out as first, third, second.
    std::stable_sort(out.begin(), out.end(), [](const Widget* a, const Widget* b) { return a->depth < b->depth; });
    return out;
}

void UIRoot::collectDrawList(std::vector<UIDrawCommand>& out) {
    for (Widget* w : widgetsInDrawOrder()) {
        bool clipped = false;
        UIRect clip;
        for (Transform* t = w->transform().parent(); t; t = t->parent()) {
            if (t == &transform()) break;
            auto* sv = t->gameObject().getComponent<ScrollView>();
            if (!sv || !sv->clipping || !sv->visible()) continue;
            // uiBounds() holds min x, min y, max x, max y, so (b.x, b.w) is the upper left corner.
            // Bounds (-100, -50, 100, 50) in a 1280 x 720 area become the canvas rect (540, 310,
            // 200, 100).
            Vec4 b = sv->uiBounds();
            Vec2 tl = uiToCanvas({b.x, b.w});
            UIRect r{tl.x, tl.y, b.z - b.x, b.w - b.y};
            clip = clipped ? clip.intersect(r) : r;
            clipped = true;
        }
        w->draw(out, clipped ? &clip : nullptr);
    }
}

// Lower camera depth is drawn first and ties keep the order of activeRoots(). This is the reverse
// of rootsForEvents(), so the root painted last is the first one offered a pointer.
void UIRoot::collectAll(std::vector<UIDrawCommand>& out) {
    auto roots = activeRoots();
    std::stable_sort(roots.begin(), roots.end(),
                     [](const UIRoot* a, const UIRoot* b) { return cameraDepth(a) < cameraDepth(b); });
    for (UIRoot* r : roots) r->collectDrawList(out);
}

// ---- UICamera ---------------------------------------------------------------------------------------

void UICamera::visit(FieldVisitor& v) {
    v("depth", depth);
    v("eventsEnabled", eventsEnabled);
}

Vec3 UICamera::screenToWorld(Vec2 screen) const {
    UIRoot* r = root();
    return r ? r->uiToWorld(r->screenToUI(screen)) : Vec3(screen, 0);
}

Vec2 UICamera::worldToScreen(const Vec3& world) const {
    UIRoot* r = root();
    return r ? r->uiToScreen(r->worldToUI(world)) : Vec2(world);
}

Vec2 UICamera::screenToUI(Vec2 screen) const {
    UIRoot* r = root();
    return r ? r->screenToUI(screen) : screen;
}

// The highest depth wins; on a tie the strict comparison keeps the camera found first.
UICamera* UICamera::main() {
    Engine* e = Engine::currentOrNull();
    if (!e) return nullptr;
    UICamera* best = nullptr;
    for (UICamera* c : e->findObjectsOfType<UICamera>())
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

GameObject* UICamera::selectedObject() { return rs().selected.get(); }

// Selecting the current object again sends nothing. Otherwise the new selection is stored first,
// then the old object is told before the new one.
void UICamera::setSelectedObject(GameObject* go) {
    GameObject* old = rs().selected.get();
    if (old == go) return;
    rs().selected = Ref<GameObject>(go);
    send(old, "OnSelect", false);
    send(go, "OnSelect", true);
}

GameObject* UICamera::hoveredObject() { return rs().hovered.get(); }

GameObject* UICamera::pressedObject(int id) {
    auto it = rs().pointers.find(id);
    return it == rs().pointers.end() ? nullptr : it->second.pressed.get();
}

bool UICamera::isPressed(int id) {
    auto it = rs().pointers.find(id);
    return it != rs().pointers.end() && it->second.isPressed;
}

int UICamera::currentTouchId() { return rs().currentId; }
Vec2 UICamera::lastTouchPosition() { return rs().lastPos; }
Vec3 UICamera::lastWorldPosition() { return rs().lastWorld; }
GameObject* UICamera::currentObject() { return rs().current.get(); }

Widget* UICamera::raycast(Vec2 screen) { return raycastExcluding(screen, nullptr, nullptr); }

// Began picks the target, and later events of that press go to the same object even when the
// pointer has left it. Without a press, moves only update the hover.
void UICamera::injectPointer(int id, PointerPhase phase, Vec2 pos) {
    RouterState& s = rs();
    s.currentId = id;
    s.lastPos = pos;
    Pointer& p = s.pointers[id];
    // Meaningless for an id seen for the first time, since lastPos starts at zero, but only a move
    // during a press uses it.
    Vec2 delta = pos - p.lastPos;
    p.lastPos = pos;

    if (phase == PointerPhase::Began) {
        if (p.isPressed) {
            // A press without its release: end the old one quietly.
            send(p.pressed.get(), "OnPress", false);
            p = Pointer{};
            p.lastPos = pos;
        }
        UIRoot* hitRoot = nullptr;
        Widget* hit = raycastExcluding(pos, nullptr, &hitRoot);
        noteWorld(pos, hitRoot);
        GameObject* go = hit ? &hit->gameObject() : nullptr;
        setHover(nullptr);
        p.isPressed = true;
        p.pressed = Ref<GameObject>(go);
        p.dragView = dragViewFor(go);
        if (ScrollView* sv = p.dragView.get()) sv->clearMoved();
        // The object is null over empty space, so pressing there clears the selection.
        setSelectedObject(go);
        send(go, "OnPress", true);
        return;
    }

    if (!p.isPressed) {
        // A pointer without a press (the mouse moving) only changes the hover.
        if (phase == PointerPhase::Moved || phase == PointerPhase::Stationary) {
            UIRoot* hitRoot = nullptr;
            Widget* hit = raycastExcluding(pos, nullptr, &hitRoot);
            noteWorld(pos, hitRoot);
            setHover(hit ? &hit->gameObject() : nullptr);
        }
        // The lookup above created an entry for this id; erasing it keeps only pressed pointers in
        // the map.
        s.pointers.erase(id);
        return;
    }

    GameObject* pressed = p.pressed.get();
    UIRoot* pressedRoot = pressed ? pressed->getComponentInParent<UIRoot>() : nullptr;
    noteWorld(pos, pressedRoot);

    if (phase == PointerPhase::Moved || phase == PointerPhase::Stationary) {
        // Any non-zero move starts a drag, with no minimum distance. A click is still possible
        // afterwards, as long as no scroll view moved.
        if (phase == PointerPhase::Stationary || delta == Vec2(0)) return;
        Vec2 uiDelta = delta / pixelScaleAt(pressed);
        if (!p.dragStarted) {
            p.dragStarted = true;
            send(pressed, "OnDragStart");
        }
        send(pressed, "OnDrag", uiDelta);
        if (ScrollView* sv = p.dragView.get()) {
            sv->scroll(uiDelta);
            if (sv->moved()) p.scrolled = true;
        }
        return;
    }

    // Ended or cancelled.
    Pointer done = p;
    // The reference p points into the map and is invalid after the erase, hence the copy. Erasing
    // first means the release handlers already see isPressed() as false.
    s.pointers.erase(id);
    send(pressed, "OnPress", false);
    if (phase == PointerPhase::Canceled) {
        if (done.dragStarted) send(pressed, "OnDragEnd");
        return;
    }
    UIRoot* hitRoot = nullptr;
    Widget* hit = raycastExcluding(pos, nullptr, &hitRoot);
    GameObject* hitGo = hit ? &hit->gameObject() : nullptr;
    if (done.dragStarted) {
        // The dragged object may itself lie under the pointer; leaving out its subtree finds what
        // is beneath it.
        Widget* drop = raycastExcluding(pos, pressed, nullptr);
        GameObject* dropGo = drop ? &drop->gameObject() : nullptr;
        if (dropGo && dropGo != pressed) send(dropGo, "OnDrop", pressed);
        send(pressed, "OnDragEnd", dropGo);
        if (ScrollView* sv = done.dragView.get()) sv->onDragFinished();
    }
    if (pressed && hitGo == pressed && !done.scrolled) send(pressed, "OnClick");
}

void UICamera::injectText(std::string_view utf8) {
    GameObject* sel = rs().selected.get();
    if (!sel) return;
    if (auto* in = sel->getComponent<TextInput>())
        if (in->isFocused() && in->isEnabled()) in->insert(utf8);
}

void UICamera::injectKey(UIKey key) {
    GameObject* sel = rs().selected.get();
    if (!sel) return;
    if (auto* in = sel->getComponent<TextInput>(); in && in->isFocused() && in->isEnabled()) {
        if (key == UIKey::Enter) in->submit();
        else if (key == UIKey::Backspace) in->backspace();
        else if (key == UIKey::Escape) in->removeFocus();
    }
    // Read again because submitting or leaving the input may have changed the selection. The key
    // is sent even when the text input has already handled it.
    send(rs().selected.get(), "OnKey", static_cast<int>(key));
}

void UICamera::setReadInput(bool on) { rs().readInput = on; }
bool UICamera::readInput() { return rs().readInput; }

// Sends no OnHover, OnSelect or OnPress to the forgotten objects. The poll marker is cleared too,
// so the roots may poll again in the same frame; only the readInput setting survives.
void UICamera::resetState() {
    bool read = rs().readInput;
    rs() = RouterState{};
    rs().readInput = read;
}

GW_REGISTER_COMPONENT(UIRoot);
GW_REGISTER_COMPONENT(UICamera);

}  // namespace gw

#pragma once
// The top of a UI hierarchy and the routing of pointers and keys to its widgets.
//
// Pointer events reach the object of the topmost widget under the pointer that takes input
// (raycastTarget, shown, inside every clipping scroll view above it, not a disabled control):
// topmost means the highest depth, then the later one in hierarchy order. The object receives named
// messages (Behaviour::receiveMessage), no receiver required:
//   "OnPress"  bool      pressed (true) and released (false), on the pressed object
//   "OnClick"  -         released on the same object it was pressed on, unless a scroll view moved
//   "OnDragStart" -, "OnDrag" Vec2 (delta in UI units), on the pressed object;
//   "OnDragEnd" GameObject* (the object under the pointer at release, or nullptr; none when cancelled)
//   "OnDrop"   GameObject*  on the object under the pointer at release, when a drag ended elsewhere
//   "OnHover"  bool      the pointer entered (true) or left (false) an object, while not pressed
//   "OnSelect" bool      the selected object changed (a press selects; code may select or clear)
//   "OnKey"    int (UIKey) on the selected object
// Drags inside a ScrollView also scroll it unless the pressed object is a slider or a drag item.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/widget.h"

namespace gw {

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

enum class UIKey { None, Enter, Backspace, Delete, Escape, Tab, Left, Right, Up, Down, Home, End };

// A control that can be switched off as a whole (buttons, sliders, inputs): a disabled one takes no
// input and the pointer passes through to what lies below.
class UIControl : public Behaviour {
public:
    virtual bool isEnabled() const { return enabledControl_; }
    virtual void setIsEnabled(bool on) { enabledControl_ = on; }

protected:
    bool enabledControl_ = true;
};

class UIRoot : public Behaviour {
public:
    enum class Scaling {
        Fit,          // the virtual area scaled uniformly into the window and centred
        FixedHeight,  // the virtual height fills the window; the width follows its aspect
    };
    int virtualWidth = 1280;
    int virtualHeight = 720;
    Scaling scaling = Scaling::Fit;

    void visit(FieldVisitor& v) override;
    void update() override;
    void lateUpdate() override;

    // The window's size in pixels; set by the window layer (default 1280 x 720).
    static void setScreenSize(Vec2 pixels);
    static Vec2 screenSize();

    // The UI area in UI units (the virtual size, widened in FixedHeight mode).
    Vec2 uiSize() const;
    // Window pixels per UI unit.
    float pixelScale() const;
    // The scale of the root's transform (what on-screen sizes measured in world units multiply by).
    float scale() const;

    // Screen pixels (origin bottom-left, as the input facade reports) <-> UI space.
    Vec2 screenToUI(Vec2 screen) const;
    Vec2 uiToScreen(Vec2 ui) const;
    // UI space <-> canvas coordinates (top-left origin, y downward).
    Vec2 uiToCanvas(Vec2 ui) const;
    Vec2 canvasToUI(Vec2 canvas) const;
    // UI space <-> world positions of this root's objects.
    Vec3 uiToWorld(Vec2 ui) const;
    Vec2 worldToUI(const Vec3& world) const;

    // Applies anchors and pending grid layouts (also run each frame after the updates).
    void layout();
    // The draw commands of every shown widget under this root, back to front, clipped by scroll views.
    void collectDrawList(std::vector<UIDrawCommand>& out);
    // The same for every active root, roots in creation order.
    static void collectAll(std::vector<UIDrawCommand>& out);
    // The widgets under this root that are shown, in drawing order (back to front).
    std::vector<Widget*> widgetsInDrawOrder() const;
};

// Coordinate conversions for one root, and the process-wide pointer state and event injection.
class UICamera : public Behaviour {
public:
    // Roots with a higher camera depth take pointers before the others.
    int depth = 0;
    bool eventsEnabled = true;

    void visit(FieldVisitor& v) override;

    UIRoot* root() const { return getComponentInParent<UIRoot>(); }
    Vec3 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(const Vec3& world) const;
    Vec2 screenToUI(Vec2 screen) const;
    // The first active UI camera, or nullptr.
    static UICamera* main();

    // ---- pointer state
    // The object that keyboard and controller navigation act on; cleared with nullptr.
    static GameObject* selectedObject();
    static void setSelectedObject(GameObject* go);
    static GameObject* hoveredObject();
    // The object pressed by a pointer id, or nullptr.
    static GameObject* pressedObject(int pointerId);
    static bool isPressed(int pointerId);
    // The pointer of the event being delivered (or the last one).
    static int currentTouchId();
    static Vec2 lastTouchPosition();     // screen pixels
    static Vec3 lastWorldPosition();     // on the plane of the root that took the event
    static GameObject* currentObject();  // the receiver of the event being delivered

    // ---- input
    // Routes one pointer event at once (tests, the window layer).
    static void injectPointer(int pointerId, PointerPhase phase, Vec2 screenPos);
    // Text typed on the keyboard (UTF-8), for the focused text input.
    static void injectText(std::string_view utf8);
    // A navigation or editing key, for the selected object.
    static void injectKey(UIKey key);
    // The topmost input-taking widget at a screen point, or nullptr.
    static Widget* raycast(Vec2 screen);

    // When on (default), the roots read touches and the mouse from the input facade each frame.
    static void setReadInput(bool on);
    static bool readInput();
    // Forgets every pointer, the selection and hover (tests, scene changes).
    static void resetState();
};

}  // namespace gw

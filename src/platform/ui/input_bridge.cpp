// The one place where the UI reads the input facade: the screen size, touches (the mouse is one of
// them), the mouse position for hover, and editing keys for text inputs. Typed text comes from the window layer
// through UICamera::injectText.

#include "platform/ui/ui_root.h"

#ifdef GW_UI_READS_INPUT
#include "platform/input/input.h"
#endif

namespace gw {

#ifdef GW_UI_READS_INPUT
namespace {
PointerPhase toPhase(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return PointerPhase::Began;
        case TouchPhase::Moved: return PointerPhase::Moved;
        case TouchPhase::Stationary: return PointerPhase::Stationary;
        case TouchPhase::Ended: return PointerPhase::Ended;
        case TouchPhase::Canceled: return PointerPhase::Canceled;
    }
    return PointerPhase::Canceled;
}
constexpr int kHoverPointer = -1000;  // the mouse while no button is held
Vec2 g_lastMouse{-1, -1};
}  // namespace

void pollUIInput() {
    UIRoot::setScreenSize(Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    const auto& touches = Input::touches();
    for (const Touch& t : touches) UICamera::injectPointer(t.fingerId, toPhase(t.phase), t.position);
    if (touches.empty()) {
        Vec2 m = Input::mousePosition();
        if (m != g_lastMouse) UICamera::injectPointer(kHoverPointer, PointerPhase::Moved, m);
        g_lastMouse = m;
    }
    static const std::pair<const char*, UIKey> keys[] = {
        {"return", UIKey::Enter}, {"enter", UIKey::Enter},   {"backspace", UIKey::Backspace},
        {"delete", UIKey::Delete}, {"escape", UIKey::Escape}, {"tab", UIKey::Tab},
        {"left", UIKey::Left},     {"right", UIKey::Right},   {"up", UIKey::Up},
        {"down", UIKey::Down},     {"home", UIKey::Home},     {"end", UIKey::End}};
    if (!UICamera::selectedObject()) return;
    for (const auto& [name, key] : keys)
        if (Input::getKeyDown(name)) UICamera::injectKey(key);
}
#else
void pollUIInput() {}
#endif

}  // namespace gw

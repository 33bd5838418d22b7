/*
 * Shows short texts through a queue. PopupText only appends; lateUpdate takes the oldest entry
 * once the interval has passed and hands it to ExecutePopup, which fills the label and restarts
 * the interval. Calling ExecutePopup directly skips the queue but also delays the next queued
 * text.
 */
#include "core/popup.h"

#include "platform/engine/log.h"
#include "platform/engine/time.h"

GW_REGISTER_COMPONENT(Popup);

void Popup::PopupText(const std::string& t, int c) { popups_stack.emplace_back(t, c); }

void Popup::ExecutePopup(const std::string& t, int c) {
    if (!txt_popup) {
        gw::Log::error("Popup: txt_popup is not set; \"" + t + "\" is not shown.");
    } else {
        txt_popup->setText(t);
        switch (c) {
            case Blue:
                txt_popup->color = color_blue;
                break;
            case Green:
                txt_popup->color = color_green;
                if (audio_green) audio_green->play();
                break;
            case Red:
                txt_popup->color = color_red;
                if (audio_red) audio_red->play();
                break;
            default:  // keeps the colour, no sound
                break;
        }
        txt_popup->gameObject().setActive(true);
    }
    // Reached even without a label, so the queue keeps emptying at its normal pace.
    if (anim) anim->play();
    last_update_execute = gw::Time::time();
}

void Popup::HideWhenPaused() {
    if (txt_popup) txt_popup->gameObject().setActive(false);
}

void Popup::lateUpdate() {
    // Three texts queued together at 10 s, after a quiet spell, appear at about 10, 13 and 16 s.
    if (popups_stack.empty() || gw::Time::time() - last_update_execute <= kInterval) return;
    // Copied because erase destroys the front entry. The leading :: picks the struct, since the
    // method of the same name hides it here.
    const ::PopupText next = popups_stack.front();
    popups_stack.erase(popups_stack.begin());
    ExecutePopup(next.text, next.color);
}

void Popup::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("color_red", color_red);
    v("color_green", color_green);
    v("color_blue", color_blue);
    v("txt_popup", txt_popup);
    v("anim", anim);
    v("popups_stack", popups_stack);
    v("last_update_execute", last_update_execute);
    v("audio_green", audio_green);
    v("audio_red", audio_red);
}

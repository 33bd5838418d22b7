#include "core/fly_panel.h"

#include "core/main_gameplay.h"

GW_REGISTER_COMPONENT(FlyPanel);

void FlyPanel::start() {
    TakeAnimation();
    if (start_hidden && main_obj) main_obj->setActive(false);
}

void FlyPanel::TakeAnimation() {
    if (main_obj) anim = main_obj->getComponent<gw::Animation>();
}

void FlyPanel::CancelPendingHide() {
    // A slide-out still running must not switch the panel off after a newer Show or Hide.
    if (hiding_) stopRoutine(hiding_);
    hiding_ = 0;
}

void FlyPanel::Show(bool animated) {
    CancelPendingHide();
    if (!anim) TakeAnimation();  // shown before its first frame
    if (main_obj) {
        main_obj->setActive(true);
        if (animated) {
            main_obj->transform().setLocalPosition({0.f, kShowStartY, 0.f});
            if (anim) anim->play(tablet ? "bottom_slide_in" : "top_slide_anim");
        }
    }
    active = true;
}

void FlyPanel::Hide(bool animated) {
    CancelPendingHide();
    if (!anim) TakeAnimation();
    // The wait needs this behaviour to run its routine; an inactive panel hides at once.
    if (animated && !MainGameplay::paused && isActiveAndEnabled()) {
        if (anim) anim->play("out_slide_anim");
        hiding_ = startRoutine(HideAfterSlide());
        return;
    }
    if (main_obj) main_obj->setActive(false);
    active = false;
}

gw::Routine FlyPanel::HideAfterSlide() {
    while (anim && anim->isPlaying()) co_await gw::nextFrame();
    hiding_ = 0;
    if (main_obj) main_obj->setActive(false);
    active = false;
}

void FlyPanel::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("active", active);
    v("start_hidden", start_hidden);
    v("anim", anim);
    v("main_obj", main_obj);
    v("tablet", tablet);
    v("tween_alpha", tween_alpha);
}

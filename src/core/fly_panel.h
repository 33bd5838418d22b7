#pragma once
// A heads-up panel that slides in and out: shown and hidden at once or with its slide clips.

#include "platform/anim/animation.h"
#include "platform/engine/game_object.h"
#include "platform/ui/tween.h"

class FlyPanel : public gw::Behaviour {
public:
    bool active = false;  // counts as shown: true from Show until a hide has finished
    bool start_hidden = false;
    gw::Ref<gw::Animation> anim;  // main_obj's animation, taken when the panel starts
    gw::Ref<gw::GameObject> main_obj;
    bool tablet = false;  // slide in from below instead of from above
    gw::Ref<gw::TweenAlpha> tween_alpha;

    // Where an animated show starts, in main_obj's parent space.
    static constexpr float kShowStartY = 683.f;

    void Show(bool animated);
    // Animated (and not paused): the slide-out clip plays and main_obj goes off once it has stopped.
    // Otherwise main_obj goes off at once.
    void Hide(bool animated);

    void start() override;
    void visit(gw::FieldVisitor& v) override;

private:
    gw::Routine HideAfterSlide();
    void CancelPendingHide();
    void TakeAnimation();
    gw::RoutineId hiding_ = 0;
};

#pragma once
// Short floating texts of the drive ("GOOD JOB!", experience gains), queued and shown one every 3 s.

#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widget.h"

// One queued popup. color: 0 red, 1 green, 2 blue.
struct PopupText {
    std::string text;
    int color = 0;

    PopupText() = default;
    PopupText(std::string t, int c) : text(std::move(t)), color(c) {}
    void visit(gw::FieldVisitor& v) {
        v("text", text);
        v("color", color);
    }
};

class Popup : public gw::Behaviour {
public:
    enum Colour { Red = 0, Green = 1, Blue = 2 };

    gw::Color color_red = gw::Color::red();
    gw::Color color_green = gw::Color::green();
    gw::Color color_blue{0, 0, 1, 1};
    gw::Ref<gw::Label> txt_popup;
    gw::Ref<gw::Animation> anim;          // the appear animation, played with its default clip
    std::vector<::PopupText> popups_stack;  // the queue, oldest first
    float last_update_execute = 0.f;      // game time of the last shown popup
    gw::Ref<gw::AudioSource> audio_green;
    gw::Ref<gw::AudioSource> audio_red;

    // At most one popup starts per this many seconds of game time.
    static constexpr float kInterval = 3.f;

    // Queues a text.
    void PopupText(const std::string& t, int c);
    // Shows a text now.
    void ExecutePopup(const std::string& t, int c);
    // Hides the label; queued popups still come out later.
    void HideWhenPaused();

    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;
};

/*
 * Each test gets its own engine, but the camera's input state, the screen size and the
 * localization are static and outlive it, so they are reset both before and after every test. One
 * root object carries the UI root and the camera, and widgets hang below it unless a test names
 * another parent. The pointer helpers take UI points, turn them into screen pixels through that
 * root and inject them into the camera.
 */
#pragma once
// A headless engine with one UI root at the default 1280 x 720 screen, and helpers that build widgets
// and press the pointer in UI coordinates.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/ui/localization.h"
#include "platform/ui/ui_root.h"

namespace gwtest {

// Records the pointer messages its object receives.
struct MessageLog : gw::Behaviour {
    std::vector<std::string> got;
    bool receiveMessage(std::string_view name, const std::any& arg) override {
        std::string s(name);
        // The pointer form of any_cast gives null on another type, so only a bool argument is
        // added to the name: "X" sent with true is recorded as "X(true)".
        if (const bool* b = std::any_cast<bool>(&arg)) s += *b ? "(true)" : "(false)";
        got.push_back(s);
        return true;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (auto& g : got) n += g == s;
        return n;
    }
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        gw::UICamera::setReadInput(false);
        gw::UICamera::resetState();
        gw::UIRoot::setScreenSize({1280, 720});
        gw::Localization::reset();
        rootObj = engine.createObject("UI Root");
        root = rootObj->addComponent<gw::UIRoot>();
        rootObj->addComponent<gw::UICamera>();
    }
    void TearDown() override {
        gw::UICamera::resetState();
        gw::UIRoot::setScreenSize({1280, 720});
        gw::Localization::reset();
    }

    template <class W = gw::Sprite>
    W* widget(const std::string& name, gw::Vec2 pos, gw::Vec2 size, int depth = 0, gw::Transform* parent = nullptr) {
        gw::GameObject* go = engine.createObject(name, parent ? parent : &rootObj->transform());
        go->transform().setLocalPosition({pos, 0});
        W* w = go->addComponent<W>();
        w->size = size;
        w->depth = depth;
        // Set here so that pointer helpers can hit the widget; a test that wants a purely visual
        // one clears it afterwards.
        w->raycastTarget = true;
        return w;
    }

    // Screen pixels of a UI point (the default screen maps UI (0, 0) to (640, 360)).
    gw::Vec2 screen(gw::Vec2 ui) const { return root->uiToScreen(ui); }
    void press(gw::Vec2 ui, int id = 0) { gw::UICamera::injectPointer(id, gw::PointerPhase::Began, screen(ui)); }
    void move(gw::Vec2 ui, int id = 0) { gw::UICamera::injectPointer(id, gw::PointerPhase::Moved, screen(ui)); }
    void release(gw::Vec2 ui, int id = 0) { gw::UICamera::injectPointer(id, gw::PointerPhase::Ended, screen(ui)); }
    // Both phases are injected at the same point with no engine step between them.
    void tap(gw::Vec2 ui, int id = 0) {
        press(ui, id);
        release(ui, id);
    }

    gw::Engine engine;
    gw::GameObject* rootObj = nullptr;
    gw::UIRoot* root = nullptr;
};

}  // namespace gwtest

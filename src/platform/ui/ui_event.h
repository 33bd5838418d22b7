#pragma once
// Listener lists of the widgets. Code adds std::function listeners; content binds named methods of
// behaviours ("target" + "method"), which are called through Behaviour::receiveMessage with the
// event's argument (or an empty std::any for events without one). A target path without "#Type"
// names the object: every behaviour on it receives the call.

#include <any>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

// A method bound in content: {"target": "../Controller#MainGameplay", "method": "SliderGas"}.
struct EventDelegate {
    Ref<Component> target;
    std::string method;
    void visit(FieldVisitor& v) {
        v("target", target);
        v("method", method);
    }
};

template <class... Args>
class UIEvent {
public:
    using Fn = std::function<void(Args...)>;

    // Returns an id for remove().
    int add(Fn f) {
        listeners_.push_back({++nextId_, std::move(f)});
        return nextId_;
    }
    void remove(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->first == id) {
                listeners_.erase(it);
                return;
            }
    }
    void clear() {
        listeners_.clear();
        delegates.clear();
    }
    bool empty() const { return listeners_.empty() && delegates.empty(); }
    size_t size() const { return listeners_.size() + delegates.size(); }

    // Listeners added or removed while the event runs take effect from the next call.
    void operator()(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy)
            if (l.second) l.second(args...);
        if (delegates.empty()) return;
        std::any arg;
        if constexpr (sizeof...(Args) > 0) arg = std::get<0>(std::forward_as_tuple(args...));
        auto ds = delegates;
        for (auto& d : ds) {
            Component* c = d.target.get();
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->receiveMessage(d.method, arg);
            else if (c) c->gameObject().sendMessage(d.method, arg);  // an object: all its behaviours
        }
    }

    std::vector<EventDelegate> delegates;  // bound in content

private:
    std::vector<std::pair<int, Fn>> listeners_;
    int nextId_ = 0;
};

}  // namespace gw

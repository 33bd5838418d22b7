// Scenes and templates from JSON: building objects, setting fields, resolving references.
//
// A node:  {"name": "Arm", "tag": "Untagged", "layer": 0, "active": true,
//           "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//           "template": "Vehicles/excavator"   (optional: the node starts as a copy of that template),
//           "components": [{"type": "BoxCollider", "enabled": true, "size": [1, 1, 1], ...}],
//           "children": [ ...nodes ]}
// A scene: {"objects": [ ...nodes ]}.  A template: one node.
//
// References are paths: "Child/Grandchild" from the object holding the field, "../Sibling", "." for
// that object, or "/Root/Child" from a root of the scene or template being loaded; "#Type" after a path
// picks a component by type. A bad file is reported with the file and the field, and leaves nothing
// behind.

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw {

using json = nlohmann::json;

// ---- registry --------------------------------------------------------------------------------------

namespace {
// Looks types up both ways: the name in content gives the factory, and the C++ type gives the name
// used in messages and dumps.
struct Registry {
    std::map<std::string, ComponentRegistry::Factory> factories;
    std::map<std::type_index, std::string> names;
};
// Created at the first call, so a component type that registers itself during static
// initialisation finds the registry ready whatever the order of the source files.
Registry& registry() {
    static Registry r;
    return r;
}
// nameOf() returns a reference, so its answer for an unknown type must outlive the call.
const std::string kEmpty;
}  // namespace

void ComponentRegistry::add(const std::string& name, std::type_index type, Factory f) {
    auto& r = registry();
    if (r.factories.count(name)) {
        // Two types under one name would make content build the wrong one; the first keeps the name.
        Log::error("Component type name '" + name + "' is registered twice; the second is ignored.");
        return;
    }
    r.factories[name] = std::move(f);
    // emplace keeps the first name of a type. If one type is registered under two names, both can
    // create it, but nameOf() reports the first.
    r.names.emplace(type, name);
}
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    // Uses find() rather than operator[], which would insert an empty factory for an unknown name
    // and make has() answer true afterwards.
    auto it = registry().factories.find(name);
    return it == registry().factories.end() ? nullptr : it->second();
}
bool ComponentRegistry::has(const std::string& name) { return registry().factories.count(name) > 0; }
const std::string& ComponentRegistry::nameOf(std::type_index type) {
    auto it = registry().names.find(type);
    return it == registry().names.end() ? kEmpty : it->second;
}
std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : registry().factories) out.push_back(n);
    return out;
}

// ---- loader ----------------------------------------------------------------------------------------

namespace {

// Builds the path from the object upwards, putting each parent's name in front: a Hook under Arm
// under Digger gives "Digger/Arm/Hook". There is no leading slash; callers that want a reference
// add it. Siblings with equal names give equal paths.
std::string objectPath(const GameObject& go) {
    std::string p = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

// Also runs on a worker thread for loadSceneAsync(), so it must stay free of engine state and work
// from its arguments alone. When it returns null, error says why.
std::shared_ptr<json> parseFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns parse exceptions off; bad text then comes back as a discarded value,
    // tested below.
    auto doc = std::make_shared<json>(json::parse(ss.str(), nullptr, false));
    if (doc->is_discarded()) {
        error = file.string() + ": not valid JSON";
        return nullptr;
    }
    return doc;
}

}  // namespace

// Builds objects in two passes, because a reference may name an object that comes later in the
// file. buildNode() creates objects and components and queues their JSON, applyAll() fills the
// fields and resolves references, and then the caller must finish with commit() to activate the
// result or discard() to remove it. The queue points into the JSON documents, so these must stay
// alive until applyAll() has returned.
class ContentLoader {
public:
    ContentLoader(Engine& e, std::string source) : engine_(e), source_(std::move(source)) {}

    // The objects that a path starting with "/" can begin from. Each template copy gets a scope of
    // its own, so its paths do not see the roots of the scene around it.
    struct Scope {
        std::vector<GameObject*> roots;
    };

    bool ok() const { return ok_; }

    void fail(const std::string& where, const std::string& what) {
        // Clearing ok_ also stops the work: buildNode() returns at once and applyAll() leaves its
        // loop.
        if (!ok_) return;  // the first fault is the one worth reading
        ok_ = false;
        Log::error(source_ + ": " + where + ": " + what);
    }

    // Creates the node's objects and components; fields are applied later, once every object exists.
    GameObject* buildNode(const json& node, Transform* parent, Scope* scope, Scene* scene, int depth = 0) {
        // A non-null result does not prove success, as some faults below still return the object.
        // Callers must check ok() as well.
        if (!ok_) return nullptr;
        // Depth grows with each level of children and with each template inside a template, so a
        // template that contains itself ends here instead of recursing without limit.
        if (depth > 64) {
            fail("objects", "nested too deep");
            return nullptr;
        }
        if (!node.is_object()) {
            fail("objects", "an object entry is not a JSON object");
            return nullptr;
        }
        // Other keys are refused, so a misspelt "postion" is reported instead of leaving the
        // object quietly at its default place.
        static const std::set<std::string> kNodeKeys = {"name",     "tag",   "layer",      "active",   "position",
                                                        "rotation", "scale", "components", "children", "template"};
        std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                                : std::string("GameObject");
        std::string where = "object '" + (parent ? objectPath(parent->gameObject()) + "/" : std::string()) + name + "'";
        for (auto& [k, v] : node.items())
            if (!kNodeKeys.count(k)) fail(where, "unknown key '" + k + "'");

        GameObject* go = nullptr;
        if (node.contains("template")) {
            if (!node["template"].is_string()) {
                fail(where, "'template' must be a resource path");
                return nullptr;
            }
            std::string path = node["template"];
            std::string err;
            auto doc = engine_.loadTemplateDocument(path, err);
            if (!doc) {
                fail(where, "template '" + path + "': " + err);
                return nullptr;
            }
            // The template's own references resolve within the template.
            scopes_.push_back(std::make_unique<Scope>());
            // Nested templates add to scopes_ while this pointer is in use. It stays valid because
            // the vector holds pointers to the scopes, not the scopes themselves.
            Scope* own = scopes_.back().get();
            go = buildNode(*static_cast<const json*>(doc.get()), parent, own, scene, depth + 1);
            if (!go) return nullptr;
            // Without a parent the nested call has already entered the object as a root of its own
            // scope. With a parent it has not, and paths such as "/Excavator/Arm" inside the
            // template would then find nothing.
            if (parent) own->roots.push_back(go);
            if (node.contains("name")) go->setName(name);
            // Queued entries point into this document. Holding it here raises its use count above
            // 1, so unloadUnusedAssets() cannot drop it while the loader still needs it.
            templateDocs_.push_back(doc);
        } else {
            go = engine_.adoptObject(std::unique_ptr<GameObject>(new GameObject(engine_, name)));
            go->activating_ = true;
            go->scene_ = scene;
            // Only new objects are recorded here; those of a template copy were recorded by the
            // nested call. Parents come before their children.
            created_.push_back(go);
            if (parent) go->transform().setParent(parent, false);
        }
        // A template copy without a parent is a root twice: of its own scope, and here of the
        // scope of the file that uses it.
        if (!parent) scope->roots.push_back(go);

        Transform& t = go->transform();
        // From here on the keys also act as overrides on a template copy: a key that is left out
        // keeps the template's value, so {"template": "Vehicles/excavator", "layer": 3} changes
        // the layer and nothing else.
        if (node.contains("tag")) {
            if (node["tag"].is_string()) go->setTag(node["tag"]);
            else fail(where, "'tag' must be a string");
        }
        if (node.contains("layer")) {
            if (node["layer"].is_number_integer() && node["layer"] >= 0 && node["layer"] <= 31) go->layer_ = node["layer"];
            else fail(where, "'layer' must be an integer 0..31");
        }
        if (node.contains("active")) {
            if (node["active"].is_boolean()) go->activeSelf_ = node["active"];
            else fail(where, "'active' must be true or false");
        }
        Vec3 v;
        if (node.contains("position") && readVec(node["position"], v, where, "position")) t.setLocalPosition(v);
        if (node.contains("rotation") && readVec(node["rotation"], v, where, "rotation")) t.setLocalEulerAngles(v);
        if (node.contains("scale") && readVec(node["scale"], v, where, "scale")) t.setLocalScale(v);

        if (node.contains("components")) {
            const json& comps = node["components"];
            if (!comps.is_array()) {
                fail(where, "'components' must be a list");
                return go;
            }
            for (const json& cj : comps) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    fail(where, "a component entry needs a \"type\"");
                    return go;
                }
                std::string type = cj["type"];
                Component* c = nullptr;
                // The object already has its Transform, so such an entry sets fields on that one
                // instead of adding a second.
                if (type == "Transform") {
                    c = go->transform_;
                } else if (node.contains("template")) {
                    // On a template copy an entry of a type the template has sets that component's fields.
                    for (auto& existing : go->components_)
                        if (existing->typeName() == type) {
                            c = existing.get();
                            break;
                        }
                }
                // Without "template", two BoxCollider entries make two colliders. With it, the
                // second entry finds the first collider of that type and sets its fields again.
                if (!c) {
                    auto made = ComponentRegistry::create(type);
                    if (!made) {
                        fail(where, "unknown component type '" + type + "'");
                        return go;
                    }
                    made->gameObject_ = go;
                    c = made.get();
                    bool wasActivating = go->activating_;
                    go->activating_ = true;
                    go->components_.push_back(std::move(made));
                    go->activating_ = wasActivating;
                }
                // The order of the queue matters: a template's entries are queued by the nested
                // call, before the entries of the node that uses it, so the user's values are
                // applied last and win. The scope is that of the file the entry is written in, so
                // an override in a scene resolves "/..." among the scene's roots.
                pending_.push_back({c, &cj, scope, where + " component '" + type + "'"});
            }
        }
        if (node.contains("children")) {
            const json& ch = node["children"];
            if (!ch.is_array()) {
                fail(where, "'children' must be a list");
                return go;
            }
            // On a template copy these children are added beside the template's own. Results are
            // ignored because a fault stays recorded in ok_.
            for (const json& cn : ch) buildNode(cn, &t, scope, scene, depth + 1);
        }
        return go;
    }

    // Writes out only when all three entries are numbers; otherwise the caller's value is
    // untouched and the load has failed.
    bool readVec(const json& j, Vec3& out, const std::string& where, const char* key) {
        if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
            out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
            return true;
        }
        fail(where, std::string("'") + key + "' must be a list of three numbers");
        return false;
    }

    // Splits off the type first, then finds the object: "/Digger/Arm#BoxCollider" sets type to
    // "BoxCollider", picks the root "Digger" and looks up "Arm" below it. "#BoxCollider" alone
    // leaves an empty path and so means the holder itself. Without "#" the type stays as the
    // caller passed it.
    GameObject* resolve(const std::string& ref, GameObject* from, Scope* scope, std::string& type) {
        std::string path = ref;
        size_t hash = path.find('#');
        if (hash != std::string::npos) {
            type = path.substr(hash + 1);
            path = path.substr(0, hash);
        }
        if (path.empty() || path == ".") return from;
        if (path.front() == '/') {
            std::string_view rest(path);
            rest.remove_prefix(1);
            size_t slash = rest.find('/');
            std::string_view first = rest.substr(0, slash);
            std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            // Roots may share a name, so the search goes on to the next one when the rest of the
            // path is not found under the first.
            for (GameObject* r : scope->roots)
                if (r->name() == first) {
                    Transform* t = tail.empty() ? &r->transform() : r->transform().find(tail);
                    if (t) return &t->gameObject();
                }
            return nullptr;
        }
        Transform* t = from->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // Fills one slot from a path, or clears it for JSON null, which lets an entry on a template
    // copy remove a reference that the template set.
    bool applyRef(const json& j, RefSlot& slot, GameObject* owner, Scope* scope, const std::string& where) {
        if (j.is_null()) {
            slot.clear();
            return true;
        }
        if (!j.is_string()) {
            fail(where, "a reference must be a path string or null");
            return false;
        }
        std::string type;
        GameObject* target = resolve(j.get<std::string>(), owner, scope, type);
        if (!target) {
            fail(where, "reference '" + j.get<std::string>() + "' names no object");
            return false;
        }
        if (!type.empty()) {
            Component* found = nullptr;
            // The first component of the named type is the one taken. If the slot rejects it, that
            // is an error; later components of the type are not tried.
            for (auto& c : target->components_)
                if (c->typeName() == type || (type == "Transform" && c.get() == target->transform_)) {
                    found = c.get();
                    break;
                }
            if (!found || !slot.assignComponent(found)) {
                fail(where, "reference '" + j.get<std::string>() + "': no " + type + " that fits a " + slot.wantedType());
                return false;
            }
            return true;
        }
        // With no "#Type" the slot is given the whole object and decides for itself what fits.
        if (!slot.assign(target)) {
            fail(where, "reference '" + j.get<std::string>() + "': object has no " + slot.wantedType());
            return false;
        }
        return true;
    }

    // Only declared here, as its body calls back into the finished loader; applyAll() creates
    // Readers and is therefore defined after it.
    class Reader;

    bool applyAll();

    // Destroys top-level objects first, newest first. The second pass takes what remains, such as
    // a template built under an object that existed before. The alive() tests skip objects that
    // are already gone.
    void discard() {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            if ((*it)->alive() && !(*it)->transform().parent()) engine_.destroyNow(**it);
        for (GameObject* g : created_)
            if (g->alive()) engine_.destroyNow(*g);
    }

    void commit(const std::vector<GameObject*>& roots) {
        // The flag is cleared on all objects before the first one is activated, so no activation
        // meets a sibling that still counts as under construction.
        for (GameObject* g : created_) g->activating_ = false;
        // The alive() test covers a root that was destroyed while an earlier one was being
        // activated.
        for (GameObject* r : roots)
            if (r->alive() && r->activeInHierarchy()) engine_.activateTree(*r, true);
    }

    Engine& engine_;
    std::string source_;
    bool ok_ = true;
    // Not owned: the engine took ownership in adoptObject(). The list serves commit() and
    // discard().
    std::vector<GameObject*> created_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::shared_ptr<void>> templateDocs_;
    // One component entry waiting for its fields. The pointers refer to an object held by the
    // engine, a JSON document held by the caller or templateDocs_, and a scope held by the caller
    // or scopes_.
    struct Pending {
        Component* component;
        const json* data;
        Scope* scope;
        std::string where;
    };
    std::vector<Pending> pending_;
};

// Feeds one JSON object into whatever is being visited. The component's visit() asks for its
// fields by name; a key that is absent leaves the member as it is, which gives defaults on new
// components and inherited values on template copies. Each key asked for is remembered, and
// finish() reports the rest. Nested structs get a Reader of their own with the same loader, owner
// and scope.
class ContentLoader::Reader final : public FieldVisitor {
public:
    Reader(ContentLoader& l, const json& j, GameObject* owner, Scope* scope, std::string where)
        : l_(l), j_(j), owner_(owner), scope_(scope), where_(std::move(where)) {}

    // Call this after the visit, since a key counts as unknown until a field has asked for it.
    // extraKeys are those that the caller handles itself.
    void finish(std::initializer_list<const char*> extraKeys) {
        for (auto& [k, v] : j_.items()) {
            if (used_.count(k)) continue;
            bool extra = false;
            for (const char* e : extraKeys) extra |= k == e;
            if (!extra) l_.fail(where_, "unknown field '" + k + "'");
        }
    }

    void field(const char* n, bool& v) override {
        if (const json* j = get(n)) {
            if (j->is_boolean()) v = *j;
            else if (j->is_number_integer()) v = j->get<int>() != 0;
            else bad(n, "true or false");
        }
    }
    void field(const char* n, int& v) override {
        if (const json* j = get(n)) {
            if (j->is_number_integer()) v = j->get<int>();
            else if (j->is_number_float() && j->get<double>() == static_cast<int>(j->get<double>())) v = static_cast<int>(j->get<double>());
            else if (j->is_boolean()) v = j->get<bool>() ? 1 : 0;
            else bad(n, "an integer");
        }
    }
    void field(const char* n, float& v) override {
        if (const json* j = get(n)) {
            if (j->is_number()) v = j->get<float>();
            else bad(n, "a number");
        }
    }
    void field(const char* n, double& v) override {
        if (const json* j = get(n)) {
            if (j->is_number()) v = j->get<double>();
            else bad(n, "a number");
        }
    }
    void field(const char* n, std::string& v) override {
        if (const json* j = get(n)) {
            if (j->is_string()) v = j->get<std::string>();
            else if (j->is_null()) v.clear();
            else bad(n, "a string");
        }
    }
    // The three vector readers write through the address of x, so they rely on the components
    // being consecutive floats in the order x, y, z, w.
    void field(const char* n, Vec2& v) override { vec(n, &v.x, 2); }
    void field(const char* n, Vec3& v) override { vec(n, &v.x, 3); }
    void field(const char* n, Vec4& v) override { vec(n, &v.x, 4); }
    void field(const char* n, Quat& q) override {
        Vec3 e(0);
        // A rotation is written as three Euler angles, not as four quaternion components. Writer
        // prints the same form, so a dumped value can be read back. The member stays unchanged if
        // the angles are malformed.
        if (const json* j = peek(n); j && vec(n, &e.x, 3)) q = eulerToQuat(e);
    }
    void field(const char* n, Color& c) override {
        const json* j = get(n);
        if (!j) return;
        if (j->is_string()) {
            std::string s = *j;
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                // Reads two hex digits as 0..1: "#ff8000" gives 1, 128 / 255 = about 0.502, and 0,
                // with alpha 1 because no fourth pair is present.
                auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
                try {
                    c = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
                    return;
                } catch (...) {
                }
            }
            bad(n, "a colour \"#rrggbb\" or [r, g, b(, a)]");
            return;
        }
        if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
            // Preset so that a list of three numbers gets alpha 1.
            float f[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < j->size(); ++i) {
                if (!(*j)[i].is_number()) return bad(n, "a colour");
                f[i] = (*j)[i];
            }
            c = Color(f[0], f[1], f[2], f[3]);
            return;
        }
        bad(n, "a colour \"#rrggbb\" or [r, g, b(, a)]");
    }
    // Stricter than a single int field: the list [1, 2.0] is refused, although 2.0 alone would be
    // accepted.
    void field(const char* n, std::vector<int>& v) override { list(n, v, [](const json& e) { return e.is_number_integer(); }); }
    void field(const char* n, std::vector<float>& v) override { list(n, v, [](const json& e) { return e.is_number(); }); }
    void field(const char* n, std::vector<std::string>& v) override { list(n, v, [](const json& e) { return e.is_string(); }); }
    void field(const char* n, std::vector<bool>& v) override {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list");
        // Filled in place, so a bad entry leaves a partial list. This does no harm, because the
        // fault makes the caller discard the objects.
        v.clear();
        for (const json& e : *j) {
            if (!e.is_boolean()) return bad(n, "a list of true/false");
            v.push_back(e.get<bool>());
        }
    }
    void field(const char* n, std::vector<Vec3>& v) override {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list of [x, y, z]");
        v.clear();
        for (const json& e : *j) {
            if (!(e.is_array() && e.size() == 3 && e[0].is_number() && e[1].is_number() && e[2].is_number()))
                return bad(n, "a list of [x, y, z]");
            v.emplace_back(e[0].get<float>(), e[1].get<float>(), e[2].get<float>());
        }
    }
    void ref(const char* n, RefSlot& slot) override {
        // Relative paths start at the object that holds the component, also for references inside
        // nested structs, which are given the same owner.
        if (const json* j = get(n)) l_.applyRef(*j, slot, owner_, scope_, where_ + " field '" + n + "'");
    }
    void refList(const char* n, RefListSlot& slot) override {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list of references");
        // The list takes the length written in the JSON, so on a template copy it replaces the
        // template's length instead of adding to it.
        slot.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            auto s = slot.at(i);
            l_.applyRef((*j)[i], *s, owner_, scope_, where_ + " field '" + n + "[" + std::to_string(i) + "]'");
        }
    }
    void structList(const char* n, StructListSlot& slot) override {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list");
        slot.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].is_object()) return bad(n, "a list of objects");
            // The index goes into the location text, so a fault in the third entry is reported
            // under "wheels[2]" and can be found in a long list.
            Reader r(l_, (*j)[i], owner_, scope_, where_ + " field '" + n + "[" + std::to_string(i) + "]'");
            slot.visitAt(i, r);
            // No extra keys here: "type" and "enabled" are special on component entries, and
            // inside a struct they count as unknown unless the struct visits them.
            r.finish({});
        }
    }
    void structField(const char* n, StructSlot& slot) override {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_object()) return bad(n, "an object");
        Reader r(l_, *j, owner_, scope_, where_ + " field '" + n + "'");
        slot.visit(r);
        r.finish({});
    }

private:
    const json* peek(const char* n) const {
        auto it = j_.find(n);
        return it == j_.end() ? nullptr : &*it;
    }
    // Marks the key as used before its value is checked. A value of the wrong type is thus
    // reported as such and not as an unknown field.
    const json* get(const char* n) {
        const json* j = peek(n);
        if (j) used_.insert(n);
        return j;
    }
    void bad(const char* n, const char* expected) {
        l_.fail(where_ + " field '" + n + "'", std::string("expected ") + expected);
    }
    // Returns false both for a missing key, which is no fault, and for a malformed one, which is
    // reported. Numbers before a bad entry have been written by then.
    bool vec(const char* n, float* out, size_t count) {
        const json* j = get(n);
        if (!j) return false;
        if (!j->is_array() || j->size() != count) {
            bad(n, count == 2 ? "[x, y]" : count == 3 ? "[x, y, z]" : "[x, y, z, w]");
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            if (!(*j)[i].is_number()) {
                bad(n, "numbers");
                return false;
            }
            out[i] = (*j)[i].get<float>();
        }
        return true;
    }
    template <class T, class Check>
    void list(const char* n, std::vector<T>& v, Check ok) {
        const json* j = get(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list");
        // Collected aside and moved in at the end, so a bad entry leaves the member's old list
        // intact.
        std::vector<T> out;
        for (const json& e : *j) {
            if (!ok(e)) return bad(n, "a list of values of one type");
            out.push_back(e.get<T>());
        }
        v = std::move(out);
    }

    ContentLoader& l_;
    const json& j_;
    GameObject* owner_;
    Scope* scope_;
    std::string where_;
    std::set<std::string> used_;
};

// Runs once all nodes exist, so "../Bucket" is found even when Bucket comes after its user in the
// file. Stops at the first fault and leaves the clean-up to the caller's discard().
bool ContentLoader::applyAll() {
    for (size_t i = 0; i < pending_.size() && ok_; ++i) {
        Pending& p = pending_[i];
        Reader r(*this, *p.data, &p.component->gameObject(), p.scope, p.where);
        // "enabled" belongs to behaviours and is not part of visit(), so it is read here, before
        // commit() activates anything. On another kind of component the key is accepted and has no
        // effect.
        if (auto* b = dynamic_cast<Behaviour*>(p.component)) {
            if (p.data->contains("enabled")) {
                const json& e = (*p.data)["enabled"];
                if (e.is_boolean()) b->enabled_ = e;
                else fail(p.where, "'enabled' must be true or false");
            }
        }
        p.component->visit(r);
        r.finish({"type", "enabled"});
    }
    return ok_;
}

// ---- Engine side -----------------------------------------------------------------------------------

std::shared_ptr<void> Engine::loadTemplateDocument(const std::string& path, std::string& error) {
    auto it = templateCache_.find(path);
    // The result is typed void to keep the JSON type out of the interface. Users cast it back to
    // json, and the shared pointer still destroys it as the type it was made with.
    if (it != templateCache_.end()) return it->second;
    auto file = ResourcePath::resource(path);
    if (file.empty()) {
        error = "the path is refused";
        return nullptr;
    }
    auto doc = parseFile(file, error);
    if (!doc) return nullptr;
    // Failures are not cached, so a template file that is corrected or added later can be loaded
    // without a restart.
    templateCache_[path] = doc;
    return doc;
}

bool Engine::templateExists(const std::string& path) const {
    // Tests for the file alone; one that exists may still fail to parse or build.
    auto file = ResourcePath::resource(path);
    return !file.empty() && std::filesystem::exists(file);
}

void Engine::unloadUnusedAssets() {
    for (auto it = templateCache_.begin(); it != templateCache_.end();)
        it = it->second.use_count() == 1 ? templateCache_.erase(it) : std::next(it);
}

// pos and rot go together: rot is dereferenced whenever pos is given. The two callers below pass
// both or neither.
GameObject* Engine::instantiateTemplate(const std::string& path, Transform* parent, const Vec3* pos, const Quat* rot) {
    std::string err;
    auto doc = loadTemplateDocument(path, err);
    if (!doc) {
        Log::error("Template '" + path + "' cannot be loaded: " + err);
        return nullptr;
    }
    ContentLoader loader(*this, "template '" + path + "'");
    ContentLoader::Scope scope;
    Scene* scene = parent ? parent->gameObject().scene() : active_;
    GameObject* root = loader.buildNode(*static_cast<const json*>(doc.get()), parent, &scope, scene);
    // The order of the tests matters: fields are applied only after a build without faults. Any
    // fault removes everything made so far.
    if (!root || !loader.ok() || !loader.applyAll()) {
        loader.discard();
        return nullptr;
    }
    // Placed before commit(), so code that runs on activation already sees the final position.
    if (pos) root->transform().setPositionAndRotation(*pos, *rot);
    loader.commit({root});
    // Activation can end in the object's own destruction; the caller then gets null instead of a
    // dead object.
    return root->alive() ? root : nullptr;
}

GameObject* Engine::instantiate(const std::string& path, const Vec3& position, const Quat& rotation, Transform* parent) {
    return instantiateTemplate(path, parent, &position, &rotation);
}

GameObject* Engine::instantiateUnder(const std::string& path, Transform* parent) {
    return instantiateTemplate(path, parent, nullptr, nullptr);
}

Scene* Engine::buildScene(const std::string& name, const void* document, LoadMode mode, const std::string& source) {
    // The caller owns the document and must keep it for the whole call. The loader that points
    // into it is local and goes first.
    const json& doc = *static_cast<const json*>(document);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        Log::error(source + ": a scene needs an \"objects\" list");
        return nullptr;
    }
    // The top level is checked before newScene(), so a document refused here leaves no scene
    // behind.
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "name") {
            Log::error(source + ": unknown key '" + k + "'");
            return nullptr;
        }
    Scene* scene = newScene(name);
    ContentLoader loader(*this, source);
    ContentLoader::Scope scope;
    for (const json& node : doc["objects"]) {
        loader.buildNode(node, nullptr, &scope, scene);
        if (!loader.ok()) break;
    }
    if (!loader.ok() || !loader.applyAll()) {
        loader.discard();
        // The scene record was already created, so it is marked as not loaded once its objects are
        // gone.
        scene->loaded_ = false;
        return nullptr;
    }
    if (mode == LoadMode::Single) {
        // The old scenes go only after the new one has been built completely, so a failed load
        // leaves the current ones running. They go before commit(), so old objects are removed
        // before new ones become active.
        unloadAllButPersistent(scene);
        active_ = scene;
    } else if (active_ && active_->name_ == "Untitled" && active_->rootObjects().empty()) {
        // An additive load normally leaves the active scene alone; an empty one named "Untitled"
        // gives way to the new scene.
        active_ = scene;
    }
    loader.commit(scope.roots);
    return scene;
}

Scene* Engine::loadSceneFromText(const std::string& name, const std::string& text, LoadMode mode,
                                 const std::string& sourceName) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Log::error(sourceName + ": not valid JSON");
        return nullptr;
    }
    return buildScene(name, &doc, mode, sourceName);
}

Scene* Engine::loadScene(const std::string& name, LoadMode mode) {
    auto file = ResourcePath::scene(name);
    if (file.empty()) {
        Log::error("Scene '" + name + "' cannot be loaded: the name is refused.");
        return nullptr;
    }
    // In this case null means that the load was queued, not that it failed. A caller that needs
    // the outcome should use loadSceneAsync() and keep the operation.
    if (inFrame_) {
        // Loading while hooks run would pull objects out from under them; do it at the frame end.
        auto op = loadSceneAsync(name, mode);
        (void)op;
        return nullptr;
    }
    std::string err;
    auto doc = parseFile(file, err);
    if (!doc) {
        Log::error("Scene '" + name + "' cannot be loaded: " + err);
        return nullptr;
    }
    return buildScene(name, doc.get(), mode, "scene '" + name + "'");
}

// Reading and parsing happen on a worker thread; finishPendingLoads() builds the objects later on
// the thread that calls it, because building touches engine state.
std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name, LoadMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    auto file = ResourcePath::scene(name);
    PendingLoad p;
    p.name = name;
    p.mode = mode;
    p.op = op;
    p.async = true;
    // A refused name yields an operation that is already done and failed. It is not queued, so a
    // caller waiting for completion does not hang.
    if (file.empty()) {
        Log::error("Scene '" + name + "' cannot be loaded: the name is refused.");
        op->failed_ = true;
        op->done_ = true;
        op->progress_ = 1.f;
        return op;
    }
    AsyncOperation* raw = op.get();
    // The task writes through a plain pointer. The queue entry holds the operation too, so it
    // survives a caller who drops the result, and finishPendingLoads() removes an entry only when
    // its task is ready. The task sets 0.5 before it returns, so that value cannot overwrite the
    // later 0.9.
    p.parsed = std::async(std::launch::async, [file, raw, name]() -> std::shared_ptr<void> {
        std::string err;
        auto doc = parseFile(file, err);
        if (!doc) Log::error("Scene '" + name + "' cannot be loaded: " + err);
        raw->progress_ = 0.5f;
        return doc;
    });
    pendingLoads_.push_back(std::move(p));
    return op;
}

void Engine::finishPendingLoads() {
    for (size_t i = 0; i < pendingLoads_.size();) {
        PendingLoad& p = pendingLoads_[i];
        // A zero wait is a poll: files still being read are passed over without blocking the
        // frame. Loads therefore complete as they become ready, not strictly in the order
        // requested.
        if (p.parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        // 0.9 means "read, waiting to be built": set here, once the result is in hand, so a caller that
        // sees it and allows activation gets the scene at this frame's end.
        p.op->progress_ = 0.9f;
        // The entry stays queued with its parsed document until the caller allows activation, and
        // is looked at again on the next call.
        if (!p.op->allowSceneActivation) {
            ++i;
            continue;
        }
        // What is needed is taken out of the entry before the erase. p refers into the vector, and
        // the build may append further loads and move its storage.
        auto doc = p.parsed.get();
        auto op = p.op;
        std::string name = p.name;
        LoadMode mode = p.mode;
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<long>(i));
        Scene* s = doc ? buildScene(name, doc.get(), mode, "scene '" + name + "'") : nullptr;
        op->scene_ = s;
        op->failed_ = s == nullptr;
        op->progress_ = 1.f;
        // Set last, so code that sees the operation done also finds its scene, failure flag and
        // progress filled in.
        op->done_ = true;
        i = 0;  // the build may have queued more loads
    }
}

// ---- printing --------------------------------------------------------------------------------------

namespace {
// The counterpart of Reader: the same visit() calls write each field into a JSON object, in shapes
// that Reader accepts. Values are printed even when they equal the defaults, so a dump shows the
// full state.
class Writer final : public FieldVisitor {
public:
    explicit Writer(json& out) : out_(out) {}
    void field(const char* n, bool& v) override { out_[n] = v; }
    void field(const char* n, int& v) override { out_[n] = v; }
    void field(const char* n, float& v) override { out_[n] = v; }
    void field(const char* n, double& v) override { out_[n] = v; }
    void field(const char* n, std::string& v) override { out_[n] = v; }
    // A braced list of numbers becomes a JSON array.
    void field(const char* n, Vec2& v) override { out_[n] = {v.x, v.y}; }
    void field(const char* n, Vec3& v) override { out_[n] = {v.x, v.y, v.z}; }
    void field(const char* n, Vec4& v) override { out_[n] = {v.x, v.y, v.z, v.w}; }
    void field(const char* n, Quat& q) override {
        Vec3 e = quatToEuler(q);
        out_[n] = {e.x, e.y, e.z};
    }
    void field(const char* n, Color& c) override { out_[n] = {c.r, c.g, c.b, c.a}; }
    void field(const char* n, std::vector<int>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<float>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<std::string>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<bool>& v) override { out_[n] = v; }
    void field(const char* n, std::vector<Vec3>& v) override {
        // Created explicitly as an array: a default json value is null, and an empty list would
        // then print as null instead of [].
        json a = json::array();
        for (auto& e : v) a.push_back({e.x, e.y, e.z});
        out_[n] = a;
    }
    void ref(const char* n, RefSlot& s) override { out_[n] = describe(s.target()); }
    void refList(const char* n, RefListSlot& s) override {
        json a = json::array();
        for (size_t i = 0; i < s.size(); ++i) a.push_back(describe(s.at(i)->target()));
        out_[n] = a;
    }
    void structList(const char* n, StructListSlot& s) override {
        json a = json::array();
        for (size_t i = 0; i < s.size(); ++i) {
            json e = json::object();
            // The nested writer fills e by reference, so e is copied into the array only after the
            // visit.
            Writer w(e);
            s.visitAt(i, w);
            a.push_back(e);
        }
        out_[n] = a;
    }
    void structField(const char* n, StructSlot& s) override {
        json e = json::object();
        Writer w(e);
        s.visit(w);
        out_[n] = e;
    }

private:
    // Gives an absolute path, whatever form the content used: "/Digger/Arm" for an object and
    // "/Digger/Arm#BoxCollider" for a component. An empty reference, or a target of another kind,
    // becomes null.
    static json describe(Object* o) {
        if (!o) return nullptr;
        if (auto* g = dynamic_cast<GameObject*>(o)) return "/" + objectPath(*g);
        if (auto* c = dynamic_cast<Component*>(o)) return "/" + objectPath(c->gameObject()) + "#" + c->typeName();
        return nullptr;
    }
    json& out_;
};

// Prints an object and, by recursion, all its children in the node form used by content files. A
// template copy is written out in full, with no mention of the template it came from.
json dumpNode(const GameObject& go) {
    json n = json::object();
    n["name"] = go.name();
    n["tag"] = go.tag();
    n["layer"] = go.layer();
    n["active"] = go.activeSelf();
    Vec3 p = go.transform().localPosition(), e = go.transform().localEulerAngles(), s = go.transform().localScale();
    n["position"] = {p.x, p.y, p.z};
    n["rotation"] = {e.x, e.y, e.z};
    n["scale"] = {s.x, s.y, s.z};
    json comps = json::array();
    for (auto& c : go.components()) {
        // The Transform is left out of the list because its values are already printed as
        // position, rotation and scale.
        if (c.get() == &go.transform()) continue;
        json cj = json::object();
        cj["type"] = c->typeName();
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) cj["enabled"] = b->enabled();
        Writer w(cj);
        c->visit(w);
        comps.push_back(cj);
    }
    n["components"] = comps;
    json ch = json::array();
    for (Transform* t : go.transform().children()) ch.push_back(dumpNode(t->gameObject()));
    // "children" is omitted when there are none, whereas "components" is printed even if empty.
    if (!ch.empty()) n["children"] = ch;
    return n;
}
}  // namespace

// The argument is the indent, two spaces per level.
std::string Engine::dump(const GameObject& go) const { return dumpNode(go).dump(2); }

}  // namespace gw

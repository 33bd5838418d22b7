/*
 * Resolves which mesh and which materials an object is drawn with, from content fields or from
 * code. Both components read their fields lazily, on first use, and a built_ flag marks that as
 * done, so a setter called earlier wins over the fields. Shared data stays apart from own copies,
 * which are made when a caller asks for something to edit.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/engine/log.h"

namespace gw {

GW_REGISTER_COMPONENT(MeshFilter);
GW_REGISTER_COMPONENT(MeshRenderer);

// ---- MeshFilter ------------------------------------------------------------------------------------

void MeshFilter::visit(FieldVisitor& v) {
    Component::visit(v);
    v("primitive", primitive);
    v("size", size);
    v("mesh", meshFile);
}

std::shared_ptr<const Mesh> MeshFilter::sharedMesh() const {
    if (!built_) {
        // Set before the load, so there is one attempt whatever it returns, and later changes to
        // the fields have no effect.
        built_ = true;
        if (!primitive.empty())
            shared_ = Mesh::primitive(primitive, size);
        else if (!meshFile.empty())
            shared_ = Mesh::load(meshFile);
    }
    return shared_;
}

void MeshFilter::setSharedMesh(std::shared_ptr<const Mesh> m) {
    shared_ = std::move(m);
    built_ = true;
    // drawnMesh() prefers the own copy, so it has to go for the new shared mesh to show.
    own_.reset();
}

Mesh& MeshFilter::mesh() {
    if (!own_) {
        auto s = sharedMesh();
        own_ = s ? std::make_shared<Mesh>(*s) : std::make_shared<Mesh>();
        own_->markChanged();
    }
    return *own_;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) {
    own_ = std::move(m);
    built_ = true;
}

const Mesh* MeshFilter::drawnMesh() const {
    if (own_) return own_.get();
    // The raw pointer outlives the temporary shared_ptr because shared_ still holds the mesh.
    return sharedMesh().get();
}

// ---- MeshRenderer ----------------------------------------------------------------------------------

void MeshRenderer::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("materials", materialNames);
    v("color", color);
    v("mainTexture", mainTexture);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
    v("useLightProbes", useLightProbes);
}

void MeshRenderer::build() const {
    if (built_) return;
    built_ = true;
    list_.clear();
    for (const auto& n : materialNames) {
        auto m = Material::find(n);
        if (!m) {
            Log::warning("MeshRenderer on " + name() + ": material \"" + n + "\" not found; a plain one is used.");
            m = std::make_shared<Material>(n);
        }
        list_.push_back(m);
    }
    if (list_.empty()) {
        auto m = std::make_shared<Material>("Default");
        m->setColor(color);
        m->setMainTexture(mainTexture);
        list_.push_back(m);
    }
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    build();
    return list_.empty() ? nullptr : list_[0];
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    std::vector<std::shared_ptr<Material>> list;
    if (m) list.push_back(std::move(m));
    setSharedMaterials(std::move(list));
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::sharedMaterials() const {
    build();
    return list_;
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    built_ = true;
    list_.clear();
    // Nulls are dropped and later entries move up: {A, null, B} becomes {A, B}.
    for (auto& m : list)
        if (m) list_.push_back(std::move(m));
    owned_.assign(list_.size(), false);
    ++listVersion_;
}

Material& MeshRenderer::material() {
    build();
    // Only a setter given no materials leads here, as build() leaves at least one.
    if (list_.empty()) {
        list_.push_back(std::make_shared<Material>("Default"));
        owned_.assign(1, true);
        ++listVersion_;
    }
    // build() does not touch owned_, so the flags are brought to the list's length here; added
    // ones count as shared.
    owned_.resize(list_.size(), false);
    if (!owned_[0]) {
        list_[0] = list_[0]->clone();
        owned_[0] = true;
        ++listVersion_;
    }
    return *list_[0];
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    build();
    owned_.resize(list_.size(), false);
    for (size_t i = 0; i < list_.size(); ++i)
        if (!owned_[i]) {
            list_[i] = list_[i]->clone();
            owned_[i] = true;
            ++listVersion_;
        }
    return list_;
}

bool MeshRenderer::worldBounds(Vec3& mn, Vec3& mx) const {
    const auto* filter = getComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->drawnMesh() : nullptr;
    if (!mesh || mesh->vertexCount() == 0) return false;
    Vec3 a, b;
    mesh->bounds(a, b);
    const Mat4& m = transform().localToWorld();
    mn = Vec3(1e30f);
    mx = Vec3(-1e30f);
    // The bits of i pick the corner: 5 is b.x, a.y, b.z. All eight are needed, since a rotation
    // can make any of them the extreme.
    for (int i = 0; i < 8; ++i) {
        const Vec3 c((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
        const Vec3 w = Vec3(m * Vec4(c, 1));
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    return true;
}

}  // namespace gw

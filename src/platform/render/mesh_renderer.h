#pragma once
// Mesh filter (which mesh) and mesh renderer (with which materials) as scene data.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace gw {

class MeshFilter : public Component {
public:
    // Content: a primitive by name with a size, or a mesh file; set by code with setMesh. The fields are
    // read on first use of the mesh.
    std::string primitive;  // "box", "sphere", "cylinder", "capsule", "plane", "quad" or ""
    Vec3 size{1};           // see Mesh::primitive
    std::string meshFile;   // content/meshes/NAME.json, used when no primitive is named

    void visit(FieldVisitor& v) override;

    // The mesh shared with other filters (built from the fields on first use).
    std::shared_ptr<const Mesh> sharedMesh() const;
    void setSharedMesh(std::shared_ptr<const Mesh> m);
    // This filter's own copy, made on first call: edit it for dents and other dynamic changes.
    Mesh& mesh();
    void setMesh(std::shared_ptr<Mesh> m);
    bool hasOwnMesh() const { return own_ != nullptr; }
    // What the renderer draws: the own copy when there is one, else the shared mesh (may be null).
    const Mesh* drawnMesh() const;

private:
    mutable std::shared_ptr<const Mesh> shared_;
    mutable bool built_ = false;
    std::shared_ptr<Mesh> own_;
};

class MeshRenderer : public Behaviour {
public:
    // Content: named materials (content/materials), or one plain material from the fields below.
    std::vector<std::string> materialNames;
    Color color = Color::white();
    std::string mainTexture;
    bool castShadows = true;
    bool receiveShadows = true;
    bool useLightProbes = true;

    void visit(FieldVisitor& v) override;

    // The first shared material (null when there is none).
    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> m);  // replaces the list with this one material
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const;
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> list);

    // This renderer's own copy of the first material, made on first call (so edits do not reach other
    // renderers sharing it). Always valid: a renderer without materials gets a plain white one.
    Material& material();
    void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
    // Own copies of every slot.
    const std::vector<std::shared_ptr<Material>>& materials();
    void setMaterials(std::vector<std::shared_ptr<Material>> list) { setSharedMaterials(std::move(list)); }
    int materialCount() const { return static_cast<int>(sharedMaterials().size()); }

    // Rises whenever the list of materials changes (not their contents: see Material::version()).
    uint64_t materialsVersion() const { return listVersion_; }

    // World-space axis-aligned bounds of the drawn mesh; false when there is no mesh.
    bool worldBounds(Vec3& min, Vec3& max) const;

private:
    void build() const;
    mutable std::vector<std::shared_ptr<Material>> list_;
    mutable bool built_ = false;
    std::vector<bool> owned_;
    uint64_t listVersion_ = 1;
};

}  // namespace gw

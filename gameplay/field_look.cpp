/*
 * Shows the state of the field and of its vehicle. CellLook watches its cell's trigger and swaps
 * the material once; CropOfMode dresses all the cells at start from the mode in Prefs;
 * VehicleFollower copies the vehicle's pose in each late update.
 */
#include "gameplay/field_look.hpp"

#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

void CellLook::start() {
    trigger_ = gameObject().getComponent<BoxCollider>();
    look_ = gameObject().getComponent<Renderer>();
}

void CellLook::update() {
    // A cell without a BoxCollider counts as worked on its first update.
    if (BoxCollider* t = trigger_.get(); t && t->enabled()) return;
    if (Renderer* r = look_.get(); r && worked) r->sharedMaterial = worked;
    // Worked once and for good: nothing more to watch.
    setEnabled(false);
}

void CellLook::describe(ClassBuilder<CellLook>& c) { c.field("worked", &CellLook::worked); }

namespace {
// Null for an empty list. With six entries mode 5 gives index 4, while 0 and 9 fall back to index
// 0. The result points into the list, so use it before the list changes.
template <class T>
const T* byMode(const std::vector<T>& list, int mode) {
    if (list.empty()) return nullptr;
    std::size_t i = mode >= 1 && static_cast<std::size_t>(mode) <= list.size() ? static_cast<std::size_t>(mode - 1) : 0;
    return &list[i];
}

// A null mesh or an empty material leaves that part of the renderer as it was.
void dress(GameObject* o, const std::string* mesh, const std::shared_ptr<Material>* material) {
    auto* r = o ? o->getComponent<Renderer>() : nullptr;
    if (!r) return;
    if (mesh) r->mesh = *mesh;
    if (material && *material) r->sharedMaterial = *material;
}
}  // namespace

void CropOfMode::start() {
    GameObject* field = cells.get();
    if (!field) return;
    const int mode = Prefs::getInt(keys::modeselectionz);
    const std::string* stalk = byMode(stalkMeshes, mode);
    const std::shared_ptr<Material>* stalkLook = byMode(stalkMaterials, mode);
    for (GameObject* cell : field->children()) dress(cell, stalk, stalkLook);
}

void CropOfMode::describe(ClassBuilder<CropOfMode>& c) {
    c.field("cells", &CropOfMode::cells)
        .field("stalkMeshes", &CropOfMode::stalkMeshes)
        .field("stalkMaterials", &CropOfMode::stalkMaterials);
}

void VehicleFollower::lateUpdate() {
    GameObject* v = vehicle_.get();
    if (!v) return;
    const Transform& t = v->transform();
    transform().setPosition(t.transformPoint(offset));
    transform().setRotation(t.rotation());
}

void VehicleFollower::describe(ClassBuilder<VehicleFollower>& c) { c.field("offset", &VehicleFollower::offset); }

TILLMARK_REGISTER(CellLook);
TILLMARK_REGISTER(CropOfMode);
TILLMARK_REGISTER(VehicleFollower);

}  // namespace tillmark

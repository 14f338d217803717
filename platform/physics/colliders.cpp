// Colliders: their shapes, and where each goes in the world: into its body's
// compound, riding along with the body as a follower, or static scenery.
#include "platform/physics/colliders.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_state.hpp"

namespace tillmark {

// Defined here because the header only declares the Bullet types that the unique_ptr members
// delete.
ShapeCollider::ShapeCollider() = default;

ShapeCollider::~ShapeCollider() {
    // onDisable leaves world_ null, which makes this a no-op for a collider that is already out.
    if (world_) world_->remove(*this);
}

void ShapeCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void ShapeCollider::onDisable() {
    if (world_) world_->remove(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 s) const {
    // Bullet takes half extents: size 1 at scale 2 gives 1 on that axis.
    return std::make_unique<btBoxShape>(btVector3(size.x * s.x, size.y * s.y, size.z * s.z) * 0.5f);
}

float BoxCollider::volume(Vec3 s) const { return std::fabs(size.x * s.x * size.y * s.y * size.z * s.z); }

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &ShapeCollider::center).field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 s) const {
    // A Bullet sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
    // gives a sphere of radius 1.
    return std::make_unique<btSphereShape>(radius * std::max({s.x, s.y, s.z}));
}

float SphereCollider::volume(Vec3 s) const {
    float r = radius * std::max({s.x, s.y, s.z});
    return 4.0f / 3.0f * kPi * r * r * r;
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &ShapeCollider::center).field("radius", &SphereCollider::radius);
}

// Length follows the scale along the axis, and radius the larger of the other two. With direction
// 1, radius 0.5, height 2 and scale (1, 3, 2), the radius is 1 and the cylinder 2 * 3 - 2 * 1 = 4.
// Any direction other than 0 or 2 means Y.
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 s) const {
    float along = direction == 0 ? s.x : direction == 2 ? s.z : s.y;
    float across = direction == 0 ? std::max(s.y, s.z) : direction == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
    float r = radius * across;
    float cylinder = std::max(0.0f, height * along - 2 * r);
    if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

float CapsuleCollider::volume(Vec3 s) const {
    // Uses the largest scale for both measures, unlike makeShape, so an unevenly scaled capsule
    // can count for more than its shape holds.
    float r = radius * std::max({s.x, s.y, s.z});
    float h = height * std::max({s.x, s.y, s.z});
    return kPi * r * r * std::max(0.0f, h - 2 * r) + 4.0f / 3.0f * kPi * r * r * r;
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &ShapeCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// The mesh and the buffers lent to Bullet. The triangle array keeps pointers into indices and
// scaled, not copies, so both must stay in place for as long as a built shape reads them.
struct MeshCollider::Mesh {
    std::vector<Vec3> vertices;  // unscaled
    std::vector<Vec2> uvs;
    std::vector<int> indices;
    std::vector<btScalar> scaled;  // what Bullet reads
    std::unique_ptr<btTriangleIndexVertexArray> array;
    int grid = 0;  // squares a side of a plane laid out from the fields; 0 otherwise
    Vec3 gridSize{};  // the plane's size as laid out
};

// Defined after Mesh is complete, which the unique_ptr needs to delete it.
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<Vec2> uvs, std::vector<int> indices) {
    // A fresh Mesh has grid 0, so isGrid and gridTriangles answer false for a mesh given by hand.
    data_ = std::make_unique<Mesh>();
    data_->vertices = std::move(vertices);
    data_->uvs = std::move(uvs);
    data_->indices = std::move(indices);
    // One coordinate per vertex, padded or cut, so textureCoordAt can index uvs with any valid
    // vertex index.
    data_->uvs.resize(data_->vertices.size());
}

// Lays out the mesh named by the fields; any name but "box" gives a plane. It is const because
// makeShape calls it, which is why data_ is mutable.
void MeshCollider::buildFromFields() const {
    auto m = std::make_unique<Mesh>();
    // Adds four corners of its own and the triangles a-b-c and a-c-d. Corners are not shared
    // between quads because neighbouring box faces need different texture coordinates at the same
    // place. The order of the corners makes (b - a) x (c - a) point outwards, or up for a plane.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
        int base = static_cast<int>(m->vertices.size());
        m->vertices.insert(m->vertices.end(), {a, b, c, d});
        m->uvs.insert(m->uvs.end(), {ua, ub, uc, ud});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    if (mesh == "box") {
        Vec3 h = size * 0.5f;
        Vec2 u00{0, 0}, u10{1, 0}, u11{1, 1}, u01{0, 1};
        quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, u00, u01, u11, u10);      // top
        quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, u00, u10, u11, u01);  // bottom
        quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, u00, u10, u11, u01);      // +z
        quad({h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, u00, u10, u11, u01);  // -z
        quad({h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, u00, u10, u11, u01);      // +x
        quad({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, u00, u10, u11, u01);  // -x
    } else {
        // At most 256 * 256 squares, which is 131072 triangles. The clamped count and the size are
        // stored with the mesh, so gridTriangles does not depend on later changes to the fields.
        int n = std::clamp(segments, 1, 256);
        m->grid = n;
        m->gridSize = size;
        float sx = size.x, sz = size.z;
        // Rows run along z on the outside and squares along x on the inside; gridTriangles relies
        // on this order to compute triangle numbers.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
                float v0 = static_cast<float>(j) / n, v1 = static_cast<float>(j + 1) / n;
                auto at = [&](float u, float v) { return Vec3{(u - 0.5f) * sx, 0, (v - 0.5f) * sz}; };
                quad(at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0), {u0, v0}, {u0, v1}, {u1, v1}, {u1, v0});
            }
    }
    data_ = std::move(m);
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 s) const {
    // The layout is made once and kept; later calls only scale it again. An empty mesh from
    // setMesh also falls back to the fields.
    if (!data_ || data_->vertices.empty()) buildFromFields();
    Mesh& m = *data_;
    // Remembered because gridTriangles and textureCoordAt must measure points at the scale of the
    // built shape.
    builtScale_ = s;
    m.scaled.clear();
    for (Vec3 v : m.vertices) m.scaled.insert(m.scaled.end(), {v.x * s.x, v.y * s.y, v.z * s.z});
    // The strides fit tightly packed data: three ints per triangle and three btScalars per vertex.
    // Copying into scaled makes this hold whatever the layout of Vec3.
    m.array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), m.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m.vertices.size()), m.scaled.data(), static_cast<int>(3 * sizeof(btScalar)));
    return std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true, true);
}

// A mesh adds no weight to the centre of mass; place never puts one into a body's compound either.
float MeshCollider::volume(Vec3) const { return 0; }

bool MeshCollider::isGrid() const { return data_ && data_->grid > 0; }

bool MeshCollider::gridTriangles(float x, float z, int di, int dj, int (&tris)[2]) const {
    if (!data_ || data_->grid == 0) return false;
    const int n = data_->grid;
    const double wide = static_cast<double>(data_->gridSize.x) * builtScale_.x;
    const double deep = static_cast<double>(data_->gridSize.z) * builtScale_.z;
    // Written as a negated comparison so that NaN is turned away along with zero, before the
    // divisions below.
    if (!(std::fabs(wide) > 0) || !(std::fabs(deep) > 0)) return false;
    // Squares run along +u (x) within a row and rows along +v (z), as laid out.
    const double u = (x / wide + 0.5) * n, v = (z / deep + 0.5) * n;
    // Converting an infinity or NaN to int would be undefined.
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    // With 4 squares a side over 10 m, the point x = 1, z = -3 gives u = 2.4 and v = 0.8, so
    // square 2 of row 0 and triangles 4 and 5. A point exactly on the far edge gives u = 4 and is
    // off the grid.
    const int i = static_cast<int>(std::floor(u)) + di, j = static_cast<int>(std::floor(v)) + dj;
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    const int square = j * n + i;
    tris[0] = 2 * square;
    tris[1] = 2 * square + 1;
    return true;
}

// Neither data_ nor tri is checked: the caller needs a built shape and a triangle number from that
// mesh.
void MeshCollider::triangleCorners(int tri, Vec3 (&corners)[3]) const {
    const Mesh& m = *data_;
    for (int k = 0; k < 3; ++k) {
        const std::size_t v = static_cast<std::size_t>(m.indices[static_cast<std::size_t>(tri) * 3 + static_cast<std::size_t>(k)]);
        corners[k] = {m.scaled[3 * v], m.scaled[3 * v + 1], m.scaled[3 * v + 2]};
    }
}

Vec2 MeshCollider::textureCoordAt(int tri, Vec3 p) const {
    // The last of the triangle's three indices is tested, so a bad number gives a default
    // coordinate instead of a read past the end.
    if (!data_ || tri < 0 || static_cast<std::size_t>(tri) * 3 + 2 >= data_->indices.size()) return {};
    const Mesh& m = *data_;
    auto vert = [&](int k) {
        Vec3 v = m.vertices[static_cast<std::size_t>(m.indices[static_cast<std::size_t>(tri) * 3 + k])];
        // The corners are scaled as the shape was built, so p is measured against the scaled
        // triangle.
        return Vec3{v.x * builtScale_.x, v.y * builtScale_.y, v.z * builtScale_.z};
    };
    auto uv = [&](int k) { return m.uvs[static_cast<std::size_t>(m.indices[static_cast<std::size_t>(tri) * 3 + k])]; };
    Vec3 a = vert(0), b = vert(1), c = vert(2);
    // Barycentric weights of the point in the triangle's plane.
    Vec3 e0 = b - a, e1 = c - a, e2 = p - a;
    float d00 = Vec3::dot(e0, e0), d01 = Vec3::dot(e0, e1), d11 = Vec3::dot(e1, e1);
    float d20 = Vec3::dot(e2, e0), d21 = Vec3::dot(e2, e1);
    float den = d00 * d11 - d01 * d01;
    // den is the square of twice the triangle's area. A sliver has no usable weights, so its first
    // corner answers for it.
    if (std::fabs(den) < 1e-12f) return uv(0);
    // With e0 = (2, 0, 0), e1 = (0, 0, 2) and e2 = (1, 0, 0.5), den is 16, wb 0.5, wc 0.25 and wa
    // 0.25. The weights are not clamped, so a point outside the triangle extrapolates.
    float wb = (d11 * d20 - d01 * d21) / den, wc = (d00 * d21 - d01 * d20) / den, wa = 1 - wb - wc;
    Vec2 ua = uv(0), ub = uv(1), uc = uv(2);
    return {ua.x * wa + ub.x * wb + uc.x * wc, ua.y * wa + ub.y * wb + uc.y * wc};
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &ShapeCollider::center)
        .field("mesh", &MeshCollider::mesh)
        .field("size", &MeshCollider::size)
        .field("segments", &MeshCollider::segments);
}

void PhysicsWorld::add(ShapeCollider& c) {
    c.world_ = this;
    c.slot_ = impl_->takeSlot(c);
    // Only queued: there is no shape and no Bullet object until place runs for this collider.
    impl_->pendingColliders.push_back(&c);
}

void PhysicsWorld::remove(ShapeCollider& c) {
    // Taken off the queue first, so no pointer to a removed collider waits there. The shape is
    // freed only after detach, because the object or the compound points to it until then.
    std::erase(impl_->pendingColliders, &c);
    detach(c);
    c.shape_.reset();
    impl_->releaseSlot(c.slot_);
    c.slot_ = -1;
    c.world_ = nullptr;
}

// Undoes what place did but leaves shape_ alive, so remove and place decide when it is freed. On a
// collider that was never placed it only resets fields that are already empty.
void PhysicsWorld::detach(ShapeCollider& c) {
    if (c.object_) {
        impl_->world.removeCollisionObject(c.object_.get());
        c.object_.reset();
        std::erase(impl_->shapes, &c);
    } else if (Rigidbody* rb = c.mode_ == ShapeCollider::Mode::Compound ? c.attachedRigidbody() : nullptr) {
        // Out of the compound at once, so the body never holds a dead shape.
        auto it = std::find(rb->colliders_.begin(), rb->colliders_.end(), &c);
        if (it != rb->colliders_.end()) {
            int index = static_cast<int>(it - rb->colliders_.begin());
            // place adds to colliders_ without touching the compound, so the compound may have
            // fewer children than the list; the check skips a collider that is not in it yet.
            if (rb->compound_ && index < rb->compound_->getNumChildShapes()) rb->compound_->removeChildShapeByIndex(index);
            // Bullet moves the last child into the gap; keep the list in step.
            *it = rb->colliders_.back();
            rb->colliders_.pop_back();
            impl_->pendingBodies.push_back(rb);
        }
    }
    c.mode_ = ShapeCollider::Mode::None;
    // Cleared last, because the compound branch above finds the body through it.
    c.setAttachedRigidbody(nullptr);
}

void PhysicsWorld::place(ShapeCollider& c) {
    Rigidbody* rb = findBody(c.gameObject());
    // A body outside the world cannot carry anything, so the collider is placed as if it had none.
    if (rb && !rb->world_) rb = nullptr;
    // Mesh colliders stay scenery: a moving concave shape cannot collide.
    using Mode = ShapeCollider::Mode;
    // With a body, a solid box, sphere or capsule joins the compound, while a trigger or a mesh
    // follows with an object of its own. Without a body everything is static.
    Mode mode = !rb ? Mode::Static : (!c.isTrigger && !dynamic_cast<MeshCollider*>(&c)) ? Mode::Compound : Mode::Follower;
    // Only a new mode or body leads to a rebuild. A changed size or scale alone does not; remove
    // drops the shape, so enabling the collider again makes a new one.
    if (c.shape_ && mode == c.mode_ && rb == c.attachedRigidbody()) return;
    detach(c);
    Vec3 scale = c.transform().lossyScale();
    // A mirrored scale such as (-2, 1, 1) is passed as (2, 1, 1), so it cannot turn a positive
    // radius negative.
    c.shape_ = c.makeShape({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    c.setAttachedRigidbody(rb);
    c.mode_ = mode;
    if (mode == Mode::Compound) {
        rb->colliders_.push_back(&c);
        // The collider keeps owning its shape and gets no object of its own; the body is queued to
        // take the shape in.
        impl_->pendingBodies.push_back(rb);
        return;
    }
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    // A trigger still has its overlaps found, but Bullet does not push anything because of it.
    int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    c.object_->setUserIndex(kShape);
    c.object_->setUserPointer(&c);
    // Records the pose that the object is given here, so a later sync has something to compare
    // with.
    c.syncedPosition_ = c.transform().position();
    c.syncedRotation_ = c.transform().rotation();
    c.object_->setWorldTransform(pose(c.transform().transformPoint(c.center), c.syncedRotation_));
    if (rb) {
        // A follower: rides along with its body.
        c.object_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps Bullet from putting the follower to sleep while its body carries it around.
        c.object_->setActivationState(DISABLE_DEACTIVATION);
        impl_->world.addCollisionObject(c.object_.get(), kGroupMoving, kMaskAll);
    } else {
        c.object_->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        c.object_->setActivationState(ISLAND_SLEEPING);
        impl_->world.addCollisionObject(c.object_.get(), kGroupStatic, kMaskStatic);
    }
    // Only colliders with their own object are listed here; detach takes them out in the same
    // branch that destroys the object.
    impl_->shapes.push_back(&c);
}

TILLMARK_REGISTER(BoxCollider);
TILLMARK_REGISTER(SphereCollider);
TILLMARK_REGISTER(CapsuleCollider);
TILLMARK_REGISTER(MeshCollider);

}  // namespace tillmark

#pragma once
// The colliders with a Bullet shape: box, sphere, capsule and triangle mesh.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/contacts.hpp"
#include "platform/engine/registry.hpp"

class btCollisionShape;
class btCollisionObject;

namespace tillmark {

class PhysicsWorld;

// Base of the colliders that own a Bullet shape. Shape fields are read when the
// collider is enabled. Sizes are metres in the object's frame, before its scale.
class ShapeCollider : public Collider {
public:
    Vec3 center{};

    ShapeCollider();
    ~ShapeCollider() override;
    void onEnable() override;
    void onDisable() override;
    // The shape in the collider's own frame, scaled by the object's scale.
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;
    // Rough volume, for the automatic centre of mass.
    virtual float volume(Vec3 scale) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    enum class Mode { None, Compound, Follower, Static };
    std::unique_ptr<btCollisionObject> object_;  // own object when a follower or static
    Mode mode_ = Mode::None;
    int slot_ = -1;                               // index in the world's collider table
    Vec3 syncedPosition_{};
    Quat syncedRotation_{};
    std::uint64_t syncedVersion_ = 0;  // the transform's version at the last sync
};

class BoxCollider : public ShapeCollider {
public:
    Vec3 size{1, 1, 1};
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public ShapeCollider {
public:
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<SphereCollider>& c);
};

// Axis 0, 1, 2 = X, Y, Z.
class CapsuleCollider : public ShapeCollider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<CapsuleCollider>& c);
};

// A triangle mesh with texture coordinates, for static ground and props. The
// mesh is built in code: "plane" (in XZ, `segments` squares a side, u along +X,
// v along +Z) or "box", both of `size`; or given with setMesh.
class MeshCollider : public ShapeCollider {
public:
    std::string mesh = "plane";
    Vec3 size{10, 0, 10};
    int segments = 1;

    MeshCollider();
    ~MeshCollider() override;
    void setMesh(std::vector<Vec3> vertices, std::vector<Vec2> uvs, std::vector<int> indices);
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    // Texture coordinate at a point of triangle `tri` (mesh-local, unscaled frame).
    Vec2 textureCoordAt(int tri, Vec3 localPoint) const;
    // For a plane laid out from the fields (a grid of `segments` squares a
    // side, two triangles each): the two triangles of the square `di`, `dj`
    // squares on from the one under a point of the built shape (mesh-local,
    // scaled). False off the grid, and for a box or a mesh set by hand.
    bool gridTriangles(float x, float z, int di, int dj, int (&tris)[2]) const;
    bool isGrid() const;
    // A triangle's corners as Bullet reads them (the built shape's, scaled).
    void triangleCorners(int tri, Vec3 (&corners)[3]) const;
    static void describe(ClassBuilder<MeshCollider>& c);

private:
    void buildFromFields() const;
    struct Mesh;
    mutable std::unique_ptr<Mesh> data_;
    mutable Vec3 builtScale_{1, 1, 1};
};

}  // namespace tillmark

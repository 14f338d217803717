/*
 * Answers whether a trigger touches a box or a triangle mesh with a plain yes or no, in place of
 * Bullet's full contact solving. `TriggerOverlaps` puts its own create functions in the dispatcher
 * for the box and mesh pairings; each makes the cheap algorithm when either object is a trigger
 * and otherwise calls the creator it replaced. The algorithm leaves one contact in its manifold on
 * an overlap and none when apart. Boxes are compared by separating axes, and a mesh by walking its
 * triangles near the box up to the first hit. The dispatcher keeps pointers to those create
 * functions, so the `TriggerOverlaps` must outlive its use of them.
 */
#include "platform/physics/trigger_overlap.hpp"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace tillmark {

namespace {

// Serves as the slack on rotation terms and as the squared length below which a cross product
// counts as zero.
constexpr btScalar kParallel = 1e-6f;
// The depth reported for an overlap: the reports only ask that it is not apart.
constexpr btScalar kOverlapDepth = -0.001f;

bool isTrigger(const btCollisionObjectWrapper* w) {
    return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Projected onto `axis`, do [c - r, c + r] of the box and the triangle's span meet?
bool apartOn(const btVector3& axis, const btVector3& half, btScalar p0, btScalar p1, btScalar p2) {
    // The box's reach along the axis; true means a gap. Half sizes (1, 2, 3) on axis (1, 0, -1)
    // reach 4, so a triangle spanning 5 to 7 is apart and one spanning 4 to 7 is not. The axis
    // need not be a unit vector, as both sides scale with it.
    const btScalar r = half.x() * std::fabs(axis.x()) + half.y() * std::fabs(axis.y()) + half.z() * std::fabs(axis.z());
    return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
}

// Walks the triangles of the mesh under the box until one overlaps it.
struct FirstTriangle : btTriangleCallback {
    btTransform toBox;  // mesh frame -> box frame
    btVector3 half;
    bool hit = false;
    // Stays as up when the hit triangle is too thin to give a direction.
    btVector3 normal{0, 1, 0};  // of the hit triangle, in the mesh frame
    void processTriangle(btVector3* t, int, int) override {
        // Bullet's walk cannot be stopped from the callback, so later triangles are just passed
        // over.
        if (hit) return;
        if (!boxOverlapsTriangle(half, toBox(t[0]), toBox(t[1]), toBox(t[2]))) return;
        hit = true;
        const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        if (n.length2() > kParallel) normal = n.normalized();
    }
};

class TriggerOverlapAlgorithm : public btActivatingCollisionAlgorithm {
public:
    TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                            const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(ci, a, b) {}
    ~TriggerOverlapAlgorithm() override {
        // The manifold belongs to the dispatcher's pool, so it is handed back rather than deleted.
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                          btManifoldResult* out) override {
        // Made on first use and then kept for the life of the pair.
        if (!manifold_) manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        out->setPersistentManifold(manifold_);
        // Without this, the contact of an earlier pass would remain after the two have parted.
        manifold_->clearManifold();
        btVector3 normalOnB, pointOnB;
        if (overlap(a, b, normalOnB, pointOnB)) out->addContactPoint(normalOnB, pointOnB, kOverlapDepth);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        // 1 means the whole motion is free, so a trigger never cuts a move short.
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

private:
    static bool overlap(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btVector3& normalOnB,
                        btVector3& pointOnB) {
        const bool aBox = a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const bool bBox = b->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        if (aBox && bBox) {
            const btTransform& ta = a->getWorldTransform();
            const btTransform& tb = b->getWorldTransform();
            // Bullet's normals point from B to A. The safe form still yields a unit vector when
            // the centres coincide, which is common inside a trigger. Both outputs are set even
            // when the test fails, and the caller then ignores them.
            normalOnB = (ta.getOrigin() - tb.getOrigin()).safeNormalize();
            pointOnB = tb.getOrigin();
            return boxesOverlap(ta, static_cast<const btBoxShape*>(a->getCollisionShape())->getHalfExtentsWithMargin(), tb,
                                static_cast<const btBoxShape*>(b->getCollisionShape())->getHalfExtentsWithMargin());
        }
        // At most one side is a mesh, since only box-box, box-mesh and mesh-box are registered;
        // the casts below rely on it.
        const btCollisionObjectWrapper* boxSide = aBox ? a : b;
        const btCollisionObjectWrapper* meshSide = aBox ? b : a;
        const auto* box = static_cast<const btBoxShape*>(boxSide->getCollisionShape());
        const auto* mesh = static_cast<const btConcaveShape*>(meshSide->getCollisionShape());
        const btTransform meshToWorld = meshSide->getWorldTransform();
        const btTransform boxInMesh = meshToWorld.inverse() * boxSide->getWorldTransform();
        FirstTriangle first;
        first.toBox = boxInMesh.inverse();
        // The mesh's own margin thickens its triangles, as in the full solver.
        first.half = box->getHalfExtentsWithMargin() + btVector3(1, 1, 1) * mesh->getMargin();
        btVector3 lo, hi;
        // The turned box's bounds in the mesh's frame limit the walk to nearby triangles. They are
        // looser than the box, so each triangle is still tested exactly.
        btTransformAabb(first.half, 0, boxInMesh, lo, hi);
        mesh->processAllTriangles(&first, lo, hi);
        if (!first.hit) return false;
        const btVector3 normal = meshToWorld.getBasis() * first.normal;
        // Either way this is the box's centre in world space, not a point on a surface.
        pointOnB = aBox ? meshToWorld(boxInMesh.getOrigin()) : boxSide->getWorldTransform().getOrigin();
        // The sign follows the order of the pair and the triangle's winding, not the side the box
        // is on.
        normalOnB = aBox ? normal : -normal;
        return true;
    }

    btPersistentManifold* manifold_ = nullptr;
};

}  // namespace

bool boxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
    // Separating axes in A's frame: A's three, B's three and their nine
    // crossings. R turns B's axes into A's frame; a tiny slack on |R| keeps
    // near-parallel edges from inventing a separation.
    const btMatrix3x3& ma = a.getBasis();
    const btMatrix3x3& mb = b.getBasis();
    const btVector3 d = b.getOrigin() - a.getOrigin();
    btScalar r[3][3], abs[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        // The offset between centres along A's axes, which are the columns of its basis; `r[i][j]`
        // is likewise A's axis i dotted with B's axis j.
        t[i] = ma[0][i] * d.x() + ma[1][i] * d.y() + ma[2][i] * d.z();
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ma[0][i] * mb[0][j] + ma[1][i] * mb[1][j] + ma[2][i] * mb[2][j];
            abs[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    }
    const btScalar* ea = &halfA[0];
    const btScalar* eb = &halfB[0];
    // For aligned boxes of half size 1, centres 2.5 apart on x exceed the reach of 1 + 1 and are
    // separate; at exactly 2 they count as touching.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2]) return false;
    for (int j = 0; j < 3; ++j)
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >
            ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j] + eb[j])
            return false;
    for (int i = 0; i < 3; ++i) {
        // A crossing with A's axis i has no component along i, so only the other two axes enter;
        // the same holds for B's axis j.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
            const btScalar rb = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    // For two convex boxes, no gap on any of the 15 axes means they overlap.
    return true;
}

// The box is centred on the origin and the corners must already be in its frame. Touching counts
// as overlap.
bool boxOverlapsTriangle(const btVector3& half, const btVector3& v0, const btVector3& v1, const btVector3& v2) {
    // The box's faces: the triangle's bounds against the box's.
    for (int i = 0; i < 3; ++i)
        if (std::min({v0[i], v1[i], v2[i]}) > half[i] || std::max({v0[i], v1[i], v2[i]}) < -half[i]) return false;
    // The triangle's plane.
    const btVector3 e[3] = {v1 - v0, v2 - v1, v0 - v2};
    const btVector3 n = e[0].cross(e[1]);
    // All three corners project to the same value here. A triangle with no area gives a zero
    // normal, which separates nothing and leaves the decision to the other axes.
    if (apartOn(n, half, n.dot(v0), n.dot(v0), n.dot(v0))) return false;
    // The box's axes crossed with the triangle's edges.
    for (const btVector3& edge : e)
        for (int i = 0; i < 3; ++i) {
            btVector3 u(0, 0, 0);
            u[i] = 1;
            const btVector3 axis = u.cross(edge);
            // An edge parallel to this box axis gives almost no direction to test. Skipping it can
            // only lean towards reporting an overlap.
            if (axis.length2() < kParallel) continue;
            if (apartOn(axis, half, axis.dot(v0), axis.dot(v1), axis.dot(v2))) return false;
        }
    return true;
}

btCollisionAlgorithm* TriggerOverlaps::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                            const btCollisionObjectWrapper* a,
                                                                            const btCollisionObjectWrapper* b) {
    if (!isTrigger(a) && !isTrigger(b)) return usual->CreateCollisionAlgorithm(ci, a, b);
    // Taken from the dispatcher's pool because the dispatcher later frees the algorithm there;
    // hence the placement new.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
    return new (mem) TriggerOverlapAlgorithm(ci, a, b);
}

TriggerOverlaps::TriggerOverlaps(btCollisionConfiguration& config, btCollisionDispatcher& dispatcher) {
    const struct {
        // A reference, so that the address registered below is the member's own and not that of a
        // copy in this local table.
        CreateFunc& func;
        int a, b;
    } pairs[] = {{boxBox_, BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                 {boxMesh_, BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE},
                 {meshBox_, TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}};
    for (const auto& p : pairs) {
        // The usual creator is read from the configuration, so it is Bullet's own and not one of
        // these, which would call itself for ever. Both orders of box and mesh are listed because
        // the dispatcher looks them up separately.
        p.func.usual = config.getCollisionAlgorithmCreateFunc(p.a, p.b);
        dispatcher.registerCollisionCreateFunc(p.a, p.b, &p.func);
    }
}

}  // namespace tillmark

#pragma once
// Triggers only need to know whether they overlap something, not where and how
// deep: a tool's box dragged over the ground mesh would otherwise have every
// triangle under it worked through the full contact solver each step, and a
// field's trigger box a full box-box manifold with the vehicle in it. For the
// box-box and box-mesh pairs in which either side is a trigger, these tests
// answer yes or no (separating axes, the mesh's triangles until the first
// hit) and leave one contact point in the pair's manifold when they overlap,
// which is all the contact reports read. Other pairs keep Bullet's algorithms.
#include <btBulletCollisionCommon.h>

namespace tillmark {

// Boxes given by centre, axes (the basis' columns) and half extents.
bool boxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB);
// A box against one triangle, the triangle's corners in the box's frame.
bool boxOverlapsTriangle(const btVector3& half, const btVector3& v0, const btVector3& v1, const btVector3& v2);

// Puts the trigger tests in front of the configuration's own algorithms for
// box-box and box-mesh pairs. Keep it alive as long as the dispatcher.
class TriggerOverlaps {
public:
    TriggerOverlaps(btCollisionConfiguration& config, btCollisionDispatcher& dispatcher);
    TriggerOverlaps(const TriggerOverlaps&) = delete;
    TriggerOverlaps& operator=(const TriggerOverlaps&) = delete;

private:
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* usual = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override;
    };
    CreateFunc boxBox_, boxMesh_, meshBox_;
};

}  // namespace tillmark

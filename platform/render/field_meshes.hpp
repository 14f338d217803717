#pragma once
// The meshes of fields and crops, built in code beside the others (mesh.cpp).
#include <string>

#include "platform/render/mesh_toolkit.hpp"

namespace tillmark {

// Ploughed soil: a ridge this high every this many metres across x.
inline constexpr float kFurrowHeight = 0.16f;
inline constexpr float kFurrowSpacing = 0.5f;

// Few, big cells: a software renderer pays for every thin far-off triangle.
int gridCells(float metres);
// True when `name` is a field or crop mesh and it was added to `b`, at the
// size it is to have.
bool buildFieldMesh(const std::string& name, Vec3 size, MeshBuilder& b);
bool isFieldMesh(const std::string& name);

}  // namespace tillmark

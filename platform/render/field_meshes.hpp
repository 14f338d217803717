#pragma once
// The meshes of fields and crops, built in code beside the others (mesh.cpp).
#include <string>

#include "platform/render/mesh_toolkit.hpp"

namespace tillmark {

// Few, big cells: a software renderer pays for every thin far-off triangle.
int gridCells(float metres);
// True when `name` is a field or crop mesh and it was added to `b`, at the
// size it is to have.
bool buildFieldMesh(const std::string& name, Vec3 size, MeshBuilder& b);
bool isFieldMesh(const std::string& name);

}  // namespace tillmark

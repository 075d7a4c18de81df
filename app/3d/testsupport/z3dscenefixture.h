// A small scene for the 3D tests: a unit cube at the origin, a half-size child cube beside it and a root
// object of one triangle.
#pragma once

#include <cstdint>
#include <vector>

#include "app/3d/z3dscene.h"

class UCVOffscreen;

struct Z3DSceneFixture {
  TZ3DScene scene;
  TZ3DObject *cube = nullptr;
  TZ3DObject *childCube = nullptr;
  TZ3DObject *triangle = nullptr;

  Z3DSceneFixture();
};

// A face of three vertex indices whose stored and world face normals are normal.
TZ3DFace Z3DTriangle(int a, int b, int c, const TZ3DVector &normal);

// Twelve outward-facing triangles of the cube from low to high, with face normals, finished as the
// reader finishes an object.
void AddCubeMesh(TZ3DObject &o, double low, double high);

// Every pixel of a 32-bit image, row by row; none for an image nothing was drawn into.
std::vector<uint32_t> Z3DImagePixels(UCVOffscreen *image);

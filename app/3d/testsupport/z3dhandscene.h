// A 3D scene for the preview tests whose screen points are placed by hand.
#pragma once

#include <array>
#include <initializer_list>

#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3dscene.h"

// A scene of one object whose screen points are set by hand: every face visible and front-facing, every
// vertex normal the given one.
struct HandScene {
  TZ3DScene scene;
  TZ3DObject *object;

  HandScene(std::initializer_list<UCPoint> points, std::initializer_list<std::array<int, 3>> faces,
            TZ3DVector normal = {0, 0, 1}) {
    object = scene.AddObject();
    for (const UCPoint &p : points) {
      object->AddVertex({static_cast<double>(p.x), static_cast<double>(p.y), 0});
      object->screenVertices.push_back({p, 0.5});
    }
    for (const auto &f : faces) {
      TZ3DFace face = Z3DTriangle(f[0], f[1], f[2], normal);
      for (TZ3DVector &n : face.worldVertexNormals) n = normal;
      object->AddFace(face);
    }
    object->FinishLoad();
    object->faceVisible.assign(object->faces.size(), 1);
    object->faceBackFacing.assign(object->faces.size(), 0);
    object->vertexVisible.assign(object->localVertices.size(), 1);
  }
};

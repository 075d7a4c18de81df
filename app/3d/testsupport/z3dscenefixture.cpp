#include "app/3d/testsupport/z3dscenefixture.h"

#include <cstring>

#include "common/image/ucvoffscreen.h"

TZ3DFace Z3DTriangle(int a, int b, int c, const TZ3DVector &normal) {
  TZ3DFace f;
  f.index0 = a;
  f.index1 = b;
  f.index2 = c;
  f.faceNormal = f.worldFaceNormal = normal;
  return f;
}

void AddCubeMesh(TZ3DObject &o, double l, double h) {
  // Vertex k has x high when bit 0 is set, y with bit 1, z with bit 2.
  for (int k = 0; k < 8; ++k) o.AddVertex({k & 1 ? h : l, k & 2 ? h : l, k & 4 ? h : l});
  // Each side as two triangles, counter-clockwise seen from outside.
  const struct {
    int a, b, c, d;
    TZ3DVector n;
  } sides[6] = {{0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},  {0, 1, 5, 4, {0, -1, 0}},
                {2, 6, 7, 3, {0, 1, 0}},  {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}};
  for (const auto &s : sides) {
    o.AddFace(Z3DTriangle(s.a, s.b, s.c, s.n));
    o.AddFace(Z3DTriangle(s.a, s.c, s.d, s.n));
  }
  o.FinishLoad();
}

Z3DSceneFixture::Z3DSceneFixture() {
  cube = scene.AddObject();
  cube->SetName("cube");
  AddCubeMesh(*cube, -1, 1);

  childCube = scene.AddObject();
  childCube->SetName("child cube");
  AddCubeMesh(*childCube, -0.5, 0.5);
  childCube->parentIndex = 0;
  childCube->SetTranslation({3, 0, 0});

  triangle = scene.AddObject();
  triangle->SetName("triangle");
  triangle->AddVertex({0, 0, 0});
  triangle->AddVertex({1, 0, 0});
  triangle->AddVertex({0, 1, 0});
  triangle->AddFace(Z3DTriangle(0, 1, 2, {0, 0, 1}));
  triangle->FinishLoad();
  triangle->SetTranslation({-3, 0, 0});

  // As the tree builder links a loaded scene: the initial pose first, then the parent link.
  for (TZ3DObject *o : scene.objects) {
    o->StoreInitialPose();
    if (o->parentIndex >= 0) {
      o->parent = scene.objects[static_cast<size_t>(o->parentIndex)];
      o->parent->AddChild(o);
    }
  }
}

std::vector<uint32_t> Z3DImagePixels(UCVOffscreen *image) {
  std::vector<uint32_t> out;
  if (!image || image->IsExtentEmpty()) return out;
  image->Lock(-1, -1, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      uint32_t v = 0;
      // A block never drawn has no memory: it reads as nothing drawn.
      if (const void *at = image->GetCurrentAddress()) std::memcpy(&v, at, 4);
      out.push_back(v);
    }
  image->Unlock();
  return out;
}

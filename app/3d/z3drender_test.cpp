#include "app/3d/z3drender.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <initializer_list>
#include <string>

#include "app/3d/lock3d.h"
#include "app/3d/raster.h"
#include "app/3d/testsupport/z3dhandscene.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"
#include "common/color/uclookuptable.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

const RasterState &S() { return RasterGetState(); }

uint8_t *At(int32_t x, int32_t y) { return S().pixels + y * S().pitch + x * (S().bits / 8); }
float DepthAt(int32_t x, int32_t y) { return S().depth[y * S().width + x]; }

// The target as a picture, 8-bit targets as grey levels.
QImage TargetPicture() {
  QImage out(S().width, S().height, QImage::Format_RGB32);
  for (int32_t y = 0; y < S().height; ++y)
    for (int32_t x = 0; x < S().width; ++x) {
      const uint8_t *p = At(x, y);
      out.setPixel(x, y, S().bits == 8 ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]));
    }
  return out;
}

const UCLookUpTable kNoTable;

struct Renderer {
  C3DPreviewRender r;
  Renderer(int32_t bits, int32_t w, int32_t h) {
    r.SetDepth(bits);
    r.EnsureSize(w, h);
  }
};

TEST(Z3DRender, EnsureSizeKeepsALargerTargetAndReplacesASmallerOne) {
  Init3DPreviewLock();
  const struct {
    int32_t w, h, wantW, wantH;
  } cases[] = {{100, 50, 200, 80}, {300, 50, 300, 50}, {200, 80, 200, 80}, {0, 100, 0, 100},
               {10, RASTER_MAX_HEIGHT + 1, 0, 0}};  // a target the rasterizer refuses: none
  for (const auto &c : cases) {
    C3DPreviewRender r;
    r.SetDepth(24);
    r.SetSize(200, 80);
    r.EnsureSize(c.w, c.h);
    EXPECT_EQ(r.width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.wantH) << c.w << "x" << c.h;
    if (r.width > 0 && r.height > 0) {
      EXPECT_EQ(S().width, c.wantW);
      EXPECT_EQ(S().height, c.wantH);
    }
  }
  // The asked depth is kept even when the rasterizer refuses it.
  C3DPreviewRender r;
  r.SetDepth(24);
  r.SetDepth(12);
  EXPECT_EQ(r.depthBits, 12);
  EXPECT_EQ(S().bits, 24);
}

TEST(Z3DRender, ShadeFromLight) {
  const struct {
    double intensity;
    uint32_t want;
  } cases[] = {{-0.01, 0xFF3F3F3F}, {0, 0xFF3F3F3F}, {1, 0xFFFFFFFF}, {0.5, 0xFF9F9F9F}, {1.5, 0xFF5E5E5E}};
  for (const auto &c : cases) EXPECT_EQ(ShadeFromLight(c.intensity), c.want) << c.intensity;
}

TEST(Z3DRender, TextureFlipsApplyInOrder) {
  const struct {
    int mirrorU, mirrorV, rotate;
    double u, v;
  } cases[] = {{1, 1, 1, -0.5, 0.25}, {1, 0, 0, -0.25, 0.5}, {0, 1, 0, 0.25, -0.5}, {0, 0, 1, 0.5, -0.25},
               {0, 0, 0, 0.25, 0.5}};
  for (const auto &c : cases) {
    TZ3DObject o;
    o.textureMirrorU = c.mirrorU;
    o.textureMirrorV = c.mirrorV;
    o.textureRotate = c.rotate;
    double u = 0.25, v = 0.5;
    o.ApplyTextureFlips(u, v);
    EXPECT_EQ(u, c.u) << c.mirrorU << c.mirrorV << c.rotate;
    EXPECT_EQ(v, c.v) << c.mirrorU << c.mirrorV << c.rotate;
  }
}

TEST(Z3DRender, EdgesPairFacesAndKeepBorders) {
  TZ3DObject cube;
  AddCubeMesh(cube, -1, 1);
  cube.BuildEdges();
  ASSERT_EQ(cube.edges.size(), 18u);
  for (const TZ3DEdge &e : cube.edges) {
    EXPECT_GE(e.face1, 0);
    EXPECT_NE(e.face0, e.face1);
    EXPECT_LT(e.vertex0, e.vertex1);
  }
  // Built once: a second call keeps the list.
  cube.edges.pop_back();
  cube.BuildEdges();
  EXPECT_EQ(cube.edges.size(), 17u);

  Z3DSceneFixture f;
  f.scene.BuildAllEdges();
  ASSERT_EQ(f.triangle->edges.size(), 3u);
  for (const TZ3DEdge &e : f.triangle->edges) EXPECT_EQ(e.face1, -1);
  EXPECT_EQ(f.childCube->edges.size(), 18u);

  // Three faces on one side: the first two pair, the third is a border edge.
  TZ3DObject fan;
  for (int k = 0; k < 5; ++k) fan.AddVertex({static_cast<double>(k), 0, 0});
  fan.AddFace(Z3DTriangle(0, 1, 2, {0, 0, 1}));
  fan.AddFace(Z3DTriangle(1, 0, 3, {0, 0, 1}));
  fan.AddFace(Z3DTriangle(0, 1, 4, {0, 0, 1}));
  fan.FinishLoad();
  fan.BuildEdges();
  int shared = 0, border01 = 0;
  for (const TZ3DEdge &e : fan.edges) {
    if (e.vertex0 != 0 || e.vertex1 != 1) continue;
    if (e.face1 >= 0) {
      ++shared;
      EXPECT_EQ(e.face0, 0);
      EXPECT_EQ(e.face1, 1);
    } else {
      ++border01;
      EXPECT_EQ(e.face0, 2);
    }
  }
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(border01, 1);
}

TEST(Z3DRender, DrawableFaceFollowsDoubleSidedAndInsideOut) {
  const struct {
    int doubleSided, insideOut, back, drawn, reversed;
  } cases[] = {{0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 1, 1, 1},
               {0, 1, 0, 0, 1}, {0, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 0, 1, 0}};
  for (const auto &c : cases) {
    HandScene h({{0, 0}, {4, 0}, {0, 4}}, {{0, 1, 2}});
    TZ3DObject &o = *h.object;
    o.doubleSided = c.doubleSided;
    o.insideOut = c.insideOut;
    o.faceBackFacing[0] = c.back;
    TZ3DFace out;
    EXPECT_EQ(o.GetDrawableFace(out, 0), c.drawn) << c.doubleSided << c.insideOut << c.back;
    EXPECT_EQ(out.index0, c.reversed ? 2 : 0) << c.doubleSided << c.insideOut << c.back;
    EXPECT_EQ(out.worldVertexNormals[0].z, c.reversed ? -1 : 1) << c.doubleSided << c.insideOut << c.back;
  }
}

TEST(Z3DRender, FacesAreShadedFromTheLightAndShiftedByTheRectangle) {
  Init3DPreviewLock();
  // Two triangles making a square from (10, 10) to (20, 20) in screen pixels.
  HandScene h({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {{0, 1, 2}, {0, 2, 3}});
  const struct {
    int32_t mode;
    TZ3DVector light;
    uint8_t want;
  } cases[] = {{PREVIEW_DRAW_SHADED, {0, 0, 1}, 0xFF},
               {PREVIEW_DRAW_SHADED, {0, 0, -1}, 0x3F},
               {PREVIEW_DRAW_SHADED, {0, 1, 0}, 0x3F},
               {PREVIEW_DRAW_WHITE, {0, 0, -1}, 0xFF}};
  for (const auto &c : cases) {
    Renderer r(24, 16, 16);
    r.r.DrawScene(h.scene, UCRect(8, 8, 24, 24), c.light, c.mode, 0, kNoTable, 0);
    // The square's inside, shifted by (-8, -8); the background stays white at the cleared depth.
    EXPECT_EQ(*At(6, 6), c.want) << c.mode;
    EXPECT_LT(DepthAt(6, 6), 1.0f) << c.mode;
    EXPECT_EQ(*At(0, 0), 0xFF);
    EXPECT_EQ(DepthAt(0, 0), 1.0f);
    EXPECT_EQ(DepthAt(15, 15), 1.0f);
  }
}

TEST(Z3DRender, OnlyFacesMeetingTheRectangleAreDrawn) {
  Init3DPreviewLock();
  // The second square lies right of the rectangle but inside the larger target kept from before.
  HandScene h({{0, 0}, {6, 0}, {6, 6}, {0, 6}, {20, 0}, {26, 0}, {26, 6}, {20, 6}},
              {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
  Renderer r(24, 32, 8);
  r.r.EnsureSize(10, 8);
  ASSERT_EQ(S().width, 32);
  r.r.DrawScene(h.scene, UCRect(0, 0, 10, 8), {0, 0, 1}, PREVIEW_DRAW_SHADED, 0, kNoTable, 0);
  EXPECT_LT(DepthAt(3, 3), 1.0f);
  EXPECT_EQ(DepthAt(23, 3), 1.0f);
}

TEST(Z3DRender, HelperObjectsAreNotDrawn) {
  Init3DPreviewLock();
  for (int kind = 0; kind < 3; ++kind) {
    HandScene h({{0, 0}, {6, 0}, {6, 6}}, {{0, 1, 2}});
    (kind == 0 ? h.object->auxiliary : kind == 1 ? h.object->axisMarker : h.object->fromRuler) = 1;
    Renderer r(24, 8, 8);
    r.r.DrawScene(h.scene, UCRect(0, 0, 8, 8), {0, 0, 1}, PREVIEW_DRAW_SHADED, 1, kNoTable, 0);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(DepthAt(x, y), 1.0f) << kind << " " << x << "," << y;
  }
}

TEST(Z3DRender, ToneTableChangesFacesButNotOutlines) {
  Init3DPreviewLock();
  HandScene h({{2, 2}, {14, 2}, {2, 14}}, {{0, 1, 2}});
  UCLookUpTable table;
  table.Create(1);
  for (int i = 0; i < 256; ++i) table.Get32BitTable()[i] = static_cast<uint8_t>(255 - i / 2);
  for (int32_t bits : {8, 24}) {
    Renderer r(bits, 16, 16);
    r.r.DrawScene(h.scene, UCRect(0, 0, 16, 16), {0, 0, 1}, PREVIEW_DRAW_SHADED, 1, table, 0);
    EXPECT_EQ(*At(15, 15), 255 - 255 / 2) << bits;  // background
    EXPECT_EQ(*At(5, 5), 255 - 255 / 2) << bits;     // a white face
    EXPECT_EQ(*At(8, 2), 0) << bits;                 // its border edge, drawn after the table
    EXPECT_EQ(*At(2, 8), 0) << bits;
  }
}

TEST(Z3DRender, TexturedFacesTakeTheirMaterial) {
  Init3DPreviewLock();
  HandScene h({{0, 0}, {16, 0}, {16, 16}, {0, 16}}, {{0, 1, 2}, {0, 2, 3}});
  TZ3DTexture &t = h.object->AddMaterial()->texture;
  std::vector<uint8_t> texels(2 * 2 * 4, 0);
  for (int k = 0; k < 4; ++k) {
    texels[k * 4 + 0] = 0x20;  // blue
    texels[k * 4 + 1] = 0x40;
    texels[k * 4 + 2] = 0x60;
    texels[k * 4 + 3] = 0xFF;
  }
  t.width = t.height = 2;
  t.rowBytes = 8;
  t.bitsPerPixel = 32;
  t.pixels = texels.data();
  h.object->faces[0].materialIndex = 0;
  h.object->faces[1].materialIndex = 5;  // beyond the list: drawn as untextured
  Renderer r(24, 16, 16);
  r.r.DrawScene(h.scene, UCRect(0, 0, 16, 16), {0, 0, 1}, PREVIEW_DRAW_WHITE, 0, kNoTable, 0);
  t.pixels = nullptr;
  EXPECT_EQ(At(12, 3)[0], 0x20);
  EXPECT_EQ(At(12, 3)[1], 0x40);
  EXPECT_EQ(At(12, 3)[2], 0x60);
  EXPECT_EQ(At(3, 12)[0], 0xFF);
  EXPECT_LT(DepthAt(3, 12), 1.0f);
}

// The fixture scene seen from the default camera, with a visible ground grid.
struct RenderedFixture {
  Z3DSceneFixture f;
  TZ3DVector light;
  RenderedFixture() {
    TZ3DPreviewSettings settings;
    settings.lightAngles = {30, -30, 0};
    settings.GetLightDirection(&light);
    TZ3DGrid &g = f.scene.grids[2];
    g.visible = 1;
    g.size = 8;
    g.divisions = 4;
    g.Rebuild();
    g.projectionDirty = 1;
    // Vertex normals along their faces' normals, so that shading shows the sides apart.
    for (TZ3DObject *o : f.scene.objects)
      for (TZ3DFace &face : o->faces)
        for (TZ3DVector &n : face.vertexNormals) n = face.faceNormal;
    f.scene.SetEyeOffset({0, 0, 11});
    f.scene.Update(96, 64, 1, 1);
  }
};

TEST(Z3DRender, FixtureSceneMatchesItsPictures) {
  Init3DPreviewLock();
  const struct {
    int32_t bits, mode, outline, grids;
    const char *golden;
  } cases[] = {
      {24, PREVIEW_DRAW_SHADED, 0, 0, "render3d_shaded_24.png"},
      {24, PREVIEW_DRAW_SHADED, 1, 1, "render3d_shaded_outline1_grid_24.png"},
      {24, PREVIEW_DRAW_WHITE, 5, 0, "render3d_white_outline5_24.png"},
      {24, PREVIEW_DRAW_WHITE, 1, 1, "render3d_white_outline1_grid_24.png"},
      {8, PREVIEW_DRAW_SHADED, 1, 1, "render3d_shaded_outline1_grid_8.png"},
      {8, PREVIEW_DRAW_SHADED, 5, 0, "render3d_shaded_outline5_8.png"},
      {8, PREVIEW_DRAW_WHITE, 0, 1, "render3d_white_grid_8.png"},
  };
  for (const auto &c : cases) {
    RenderedFixture s;
    Renderer r(c.bits, 96, 64);
    r.r.DrawScene(s.f.scene, UCRect(0, 0, 96, 64), s.light, c.mode, c.outline, kNoTable, c.grids);
    qvExpectGoldenImage(TargetPicture(), c.golden);
  }
  // Faces of a dirty part are the pixels the whole frame has there.
  RenderedFixture s;
  QImage whole, part;
  {
    Renderer r(24, 96, 64);
    r.r.DrawScene(s.f.scene, UCRect(0, 0, 96, 64), s.light, PREVIEW_DRAW_SHADED, 0, kNoTable, 0);
    whole = TargetPicture().copy(30, 20, 40, 30);
  }
  {
    Renderer r(24, 40, 30);
    r.r.DrawScene(s.f.scene, UCRect(30, 20, 70, 50), s.light, PREVIEW_DRAW_SHADED, 0, kNoTable, 0);
    part = TargetPicture();
  }
  EXPECT_EQ(part, whole);
}

}  // namespace

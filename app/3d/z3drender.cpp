#include "app/3d/z3drender.h"

#include <algorithm>

#include "app/3d/lock3d.h"
#include "app/3d/raster.h"
#include "app/3d/thickline.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"
#include "common/color/uclookuptable.h"
#include "common/thread/uccriticalsection.h"

namespace {

bool rasterReady = false;

void EnterPreviewLock() {
  if (UCCriticalSection *lock = Get3DPreviewLock()) lock->EnterSection();
}
void LeavePreviewLock() {
  if (UCCriticalSection *lock = Get3DPreviewLock()) lock->LeaveSection();
}

double Dot(const TZ3DVector &a, const TZ3DVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct ShiftedPoint {
  int32_t x, y;
  float z;
};

ShiftedPoint Shift(const TZ3DScreenPoint &p, const UCRect &rect) {
  return {p.point.x - rect.left, p.point.y - rect.top, static_cast<float>(p.depth)};
}

bool SkipObject(const TZ3DObject &o) { return o.auxiliary || o.axisMarker || o.fromRuler; }

// A material index outside the list draws the face as if it had none.
const TZ3DMaterial *FaceMaterial(const TZ3DObject &o, const TZ3DFace &f) {
  if (f.materialIndex < 0 || static_cast<size_t>(f.materialIndex) >= o.materials.size()) return nullptr;
  return o.materials[static_cast<size_t>(f.materialIndex)];
}

void DrawFaces(TZ3DObject &o, const UCRect &rect, const TZ3DVector &light, int32_t mode) {
  const bool textured = o.textureEnabled && !o.materials.empty();
  if (textured) RasterSetTexelTable(o.brightness || o.contrast ? o.toneTable : nullptr);
  TZ3DFace face;
  for (size_t i = 0; i < o.faces.size(); ++i) {
    if (!o.faceVisible[i] || !o.GetDrawableFace(face, static_cast<int32_t>(i))) continue;
    const TZ3DScreenPoint *sp[3] = {&o.screenVertices[static_cast<size_t>(face.index0)],
                                    &o.screenVertices[static_cast<size_t>(face.index1)],
                                    &o.screenVertices[static_cast<size_t>(face.index2)]};
    UCRect bounds(sp[0]->point.x, sp[0]->point.y, sp[0]->point.x, sp[0]->point.y);
    for (int k = 1; k < 3; ++k) {
      bounds.left = std::min(bounds.left, sp[k]->point.x);
      bounds.top = std::min(bounds.top, sp[k]->point.y);
      bounds.right = std::max(bounds.right, sp[k]->point.x);
      bounds.bottom = std::max(bounds.bottom, sp[k]->point.y);
    }
    if (!bounds.IsIntersectRect(&rect)) continue;
    const ShiftedPoint p[3] = {Shift(*sp[0], rect), Shift(*sp[1], rect), Shift(*sp[2], rect)};
    uint32_t c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = mode == PREVIEW_DRAW_WHITE ? 0xFFFFFFFFu : ShadeFromLight(Dot(face.worldVertexNormals[k], light));
    const TZ3DMaterial *material = textured ? FaceMaterial(o, face) : nullptr;
    if (!material) {
      RasterDrawShadedTriangle(p[0].x, p[0].y, p[0].z, c[0], p[1].x, p[1].y, p[1].z, c[1], p[2].x, p[2].y, p[2].z,
                               c[2]);
      continue;
    }
    const TZ3DTexture &t = material->texture;
    RasterSetTexture(t.pixels, t.width, t.height, t.rowBytes, t.bitsPerPixel);
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = face.texCoords[k].u;
      v[k] = face.texCoords[k].v;
      o.ApplyTextureFlips(u[k], v[k]);
    }
    RasterDrawTexturedTriangle(p[0].x, p[0].y, p[0].z, c[0], static_cast<float>(u[0]), static_cast<float>(v[0]),
                               p[1].x, p[1].y, p[1].z, c[1], static_cast<float>(u[1]), static_cast<float>(v[1]),
                               p[2].x, p[2].y, p[2].z, c[2], static_cast<float>(u[2]), static_cast<float>(v[2]));
  }
}

void ApplyToneTable(const uint8_t *table, const UCRect &rect) {
  BITMAPINFO *header = nullptr;
  uint8_t *pixels = nullptr;
  if (!RasterGetBitmap(&header, &pixels) || !pixels) return;
  const RasterState &s = RasterGetState();
  const int32_t rows = std::min(rect.Height(), s.height);
  const int32_t rowBytes = std::min(rect.Width(), s.width) * (s.bits / 8);
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t *row = pixels + static_cast<size_t>(y) * static_cast<size_t>(s.pitch);
    for (int32_t x = 0; x < rowBytes; ++x) row[x] = table[row[x]];
  }
}

void DrawOutlines(TZ3DScene &scene, const UCRect &rect, int32_t outlineWidth) {
  scene.BuildAllEdges();
  RasterSetColor(0);
  for (TZ3DObject *o : scene.objects) {
    if (SkipObject(*o)) continue;
    for (const TZ3DEdge &e : o->edges) {
      int32_t side = 0;
      if (!o->IsSilhouetteEdge(e, &side)) continue;
      const ShiftedPoint a = Shift(o->screenVertices[static_cast<size_t>(side ? e.vertex1 : e.vertex0)], rect);
      const ShiftedPoint b = Shift(o->screenVertices[static_cast<size_t>(side ? e.vertex0 : e.vertex1)], rect);
      DrawThickLine(a.x, a.y, a.z, b.x, b.y, b.z, outlineWidth);
    }
  }
}

void DrawGrids(const TZ3DScene &scene, const UCRect &rect) {
  RasterSetColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
  for (const TZ3DGrid &g : scene.grids) {
    if (!g.visible || g.lineCount <= 0) continue;
    for (int32_t i = 0; i < g.lineCount; ++i) {
      int32_t first = 0, second = 0;
      if (!g.GetLine(i, &first, &second)) continue;
      const ShiftedPoint a = Shift(g.screenPoints[static_cast<size_t>(first)], rect);
      const ShiftedPoint b = Shift(g.screenPoints[static_cast<size_t>(second)], rect);
      RasterDrawLine(a.x, a.y, a.z, b.x, b.y, b.z);
    }
  }
}

}  // namespace

uint32_t ShadeFromLight(double intensity) {
  if (intensity < 0) return 0xFF3F3F3Fu;
  const uint32_t g = static_cast<uint32_t>(TruncateToInt((intensity * 0.75 + 0.25) * 255)) & 0xFFu;
  return 0xFF000000u | g * 0x010101u;
}

C3DPreviewRender::C3DPreviewRender() {
  EnterPreviewLock();
  if (!rasterReady) {
    RasterInit();
    rasterReady = true;
  }
}

C3DPreviewRender::~C3DPreviewRender() {
  if (width > 0 && height > 0) RasterFreeTarget();
  width = height = 0;
  LeavePreviewLock();
}

void C3DPreviewRender::SetDepth(int32_t bits) {
  EnterPreviewLock();
  RasterSetDepth(bits);
  depthBits = bits;
  LeavePreviewLock();
}

void C3DPreviewRender::SetSize(int32_t w, int32_t h) { EnsureSize(w, h); }

void C3DPreviewRender::EnsureSize(int32_t w, int32_t h) {
  if (width >= w && height >= h) return;
  if (width > 0 && height > 0) RasterFreeTarget();
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  if (width > 0 && height > 0 && !RasterCreateTarget(width, height)) width = height = 0;
}

void C3DPreviewRender::DrawScene(TZ3DScene &scene, const UCRect &rect, const TZ3DVector &light, int32_t mode,
                                 int32_t outlineWidth, const UCLookUpTable &toneTable, int32_t drawGrids) {
  RasterSetColor(0x00FFFFFF);
  RasterClear();
  if (mode == PREVIEW_DRAW_WHITE) RasterSetColorRGBA(1, 1, 1, 1);
  TZ3DVector l = scene.inverseViewMatrix.TransformDirection(light);
  l.Normalize();
  for (TZ3DObject *o : scene.objects)
    if (!SkipObject(*o)) DrawFaces(*o, rect, l, mode);
  if (toneTable.IsValid()) ApplyToneTable(toneTable.Get32BitTable(), rect);
  if (outlineWidth > 0) DrawOutlines(scene, rect, outlineWidth);
  if (drawGrids) DrawGrids(scene, rect);
}

namespace {

// Tiles no smaller than this are split no further when their target cannot be made.
constexpr int32_t kSmallestTile = 256;

}  // namespace

int RenderPreviewRect(TZ3DScene &scene, const TZ3DPreviewSettings &settings, const UCRect &work,
                      int32_t outlineWidth, int32_t showGrids, UCVOffscreen &image) {
  if (work.Width() <= 0 || work.Height() <= 0) return 1;
  C3DPreviewRender render;
  const bool colour = (settings.renderFlags & Z3D_RENDER_COLOR) != 0;
  render.SetDepth(colour ? 24 : 8);
  TZ3DVector light;
  settings.GetLightDirection(&light);
  UCLookUpTable table;
  int32_t mode = PREVIEW_DRAW_WHITE;
  if (settings.renderFlags & Z3D_RENDER_SHADED) {
    mode = PREVIEW_DRAW_SHADED;
    if (settings.renderFlags & Z3D_RENDER_TONE_STEPS)
      settings.BuildToneTable(table);
    else
      table.Create(1);
  } else {
    table.Create(1);
  }
  const int32_t outline = settings.renderFlags & Z3D_RENDER_OUTLINES ? outlineWidth : 0;

  int32_t tileW = std::min(work.Width(), RASTER_MAX_WIDTH), tileH = std::min(work.Height(), RASTER_MAX_HEIGHT);
  for (int32_t top = work.top; top < work.bottom;) {
    const int32_t rowH = tileH;
    for (int32_t left = work.left; left < work.right;) {
      const UCRect tile(left, top, std::min(left + tileW, work.right), std::min(top + rowH, work.bottom));
      render.SetSize(tile.Width(), tile.Height());
      if (render.width <= 0) {
        if (tileW <= kSmallestTile && tileH <= kSmallestTile) return 0;
        // Smaller tiles from here on; this row goes on with the narrower ones.
        if (tileW >= tileH)
          tileW = std::max(kSmallestTile, tileW / 2);
        else
          tileH = std::max(kSmallestTile, tileH / 2);
        if (tileH < rowH) break;
        continue;
      }
      render.DrawScene(scene, tile, light, mode, outline, table, showGrids);
      if (colour)
        render.CopyColorToOffscreen(image, tile.left, tile.top, 0, 0, tile.Width(), tile.Height(),
                                    settings.baseColor, 0xFFFFFFFF);
      else
        render.CopyGrayToOffscreen(image, tile.left, tile.top, 0, 0, tile.Width(), tile.Height(),
                                   settings.baseColor, 0xFFFFFFFF);
      left = tile.right;
    }
    // A row cut short by a smaller tile height starts again at the same top with the new height.
    if (tileH < rowH) continue;
    top += rowH;
  }
  return 1;
}

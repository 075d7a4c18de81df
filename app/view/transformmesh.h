// The mesh of a free transform in mode 9: a grid of control points over the begin rectangle that warps
// the content through a smooth surface, with its own undo and redo, its drawing and its hit test.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class CTransform;
class QVBitmap;
class UCVOffscreen;

// The grid sizes the mesh page offers.
struct TRANSFORM_MESH_GRID_SIZE {
  int32_t largest = 10;
  int32_t smallest = 2;
  int32_t standard = 4;
};
const TRANSFORM_MESH_GRID_SIZE &qvGetTransformMeshGridSize();

// One forward-mapping render through the mesh.
struct TRANSFORM_MESH_RENDER_REQUEST {
  UCVOffscreen *destination = nullptr;
  UCVOffscreen *source = nullptr;
  int32_t columns = 0, rows = 0;
  const UCPoint *points = nullptr;
  // Page pixels.
  UCRect begin;
  // Page pixels per image pixel; destination pixel = page pixel / scale - offset.
  int32_t scale = 1;
  UCPoint offset;
  // A source pixel's page place is scale * (offset + pixel - sourceOrigin).
  UCPoint sourceOrigin;
  // Mask pixel = page pixel - maskOrigin; pixels whose mask value is 0 stay.
  UCVOffscreen *mask = nullptr;
  UCPoint maskOrigin;
  int32_t merge = 0;
  UCRect *changed = nullptr;
  // Null or -1 renders at once; else the block to go on from.
  int32_t *blockIndex = nullptr;
  // 1 while a coarse pass is still to run.
  int32_t *passFlag = nullptr;
  int32_t distortion = 0;
};

class CCommandTransformMeshData;

class CTransformMesh {
 public:
  struct TRANSFORM_MESH_ITEM {
    int32_t columns = 0, rows = 0, modified = 0;
    UCTArray<UCPoint> points;
  };

  struct RENDER_STATE {
    UCVOffscreen *destination = nullptr;
    UCVOffscreen *source = nullptr;
    UCTArray<UCPoint> points;
    int32_t busy = 0;
    int32_t columns = 0, rows = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t scale = 1;
    UCPoint offset;
    UCVOffscreen *mask = nullptr;
    UCPoint sourceOrigin;
    int32_t distortion = 0;
    int32_t blockIndex = 0;
    int32_t passFlag = 0;
  };

  explicit CTransformMesh(CTransform *owner);
  virtual ~CTransformMesh();
  CTransformMesh(const CTransformMesh &) = delete;
  CTransformMesh &operator=(const CTransformMesh &) = delete;

  void SetGrid(int columns, int rows);
  int HitTest(const UCPoint &windowPoint) const;
  // The same test on a page point.
  int HitTestPage(const UCPoint &pagePoint, int tolerance) const;
  void MoveAll(int dx, int dy);
  void MovePoint(int index, int dx, int dy);
  void GetBounds(UCRect &out);
  void PushHistory();
  void RestoreItem(const TRANSFORM_MESH_ITEM &item);
  void Undo();
  void Redo();
  // The grid, keep-in-place as the option, and per point its move from the even grid as a share of the
  // begin rectangle's width and height.
  void FillCommandData(CCommandTransformMeshData &data) const;
  void BeginRender(UCVOffscreen *destination, UCVOffscreen *source, int scale, const UCPoint &offset,
                   UCVOffscreen *mask, const UCPoint &sourceOrigin, int distortion);
  int ContinueRender();
  void Render(TRANSFORM_MESH_RENDER_REQUEST &request) const;
  void Draw(QVBitmap *displayBitmap, QVBitmap &bitmap) const;

  // The surface at grid parameters (u, v) of an extended grid (rows + 2) x (columns + 2).
  static void ExtendMeshGrid(const UCPoint *points, int columns, int rows, UCTArray<UCPoint> &extended);
  static UCPointD EvalMeshSpline(const UCTArray<UCPoint> &extended, int columns, int rows, double u, double v);

  int GetColumns() const { return columns; }
  int GetRows() const { return rows; }
  const UCTArray<UCPoint> &GetPoints() const { return points; }
  int IsActive() const { return active; }
  int IsModified() const { return modified; }
  int GetUndoCount() const { return undoList.GetSize(); }
  int GetRedoCount() const { return redoList.GetSize(); }
  const RENDER_STATE &GetRenderState() const { return render; }

 private:
  void ClearItems(UCTArray<TRANSFORM_MESH_ITEM *> &list);
  void Redraw() const;

  CTransform *owner;
  int32_t columns;
  int32_t rows;
  UCTArray<UCPoint> points;
  RENDER_STATE render;
  int32_t active = 0;
  int32_t modified = 0;
  UCRect bounds;
  UCTArray<TRANSFORM_MESH_ITEM *> undoList;
  UCTArray<TRANSFORM_MESH_ITEM *> redoList;
};

// The lazy steps that carry an object from its own space to view pixels, and the projection of the
// grids. Each step runs only when its dirty bit is set and clears the bit before it recomputes.
#include "app/3d/z3dobject.h"
#include "app/3d/z3dscene.h"

namespace {

// Tests and clears a bit in one go. Whoever takes a bit must finish the step, because later calls
// will regard its result as current.
bool Take(uint32_t &flags, uint32_t bit) {
  const bool was = flags & bit;
  flags &= ~bit;
  return was;
}

// Projected y grows upward and pixel y downward, hence the subtraction: with the centre at
// (400,300), a projected (10,20) becomes pixel (410,280).
TZ3DScreenPoint ToPixel(const TZ3DVector &projected, int32_t centerX, int32_t centerY) {
  TZ3DScreenPoint s;
  s.point = UCPoint(TruncateToInt(projected.x) + centerX, centerY - TruncateToInt(projected.y));
  s.depth = projected.z;
  return s;
}

// The smallest rectangle holding the points, started from the first; right and bottom are the largest
// coordinates themselves.
template <class Points>
UCRect Bounds(const Points &points, size_t count) {
  // Needs at least one point, as the first is read unchecked. Points (3,5) and (7,2) give left 3,
  // top 2, right 7, bottom 5.
  UCRect r(points[0].point.x, points[0].point.y, points[0].point.x, points[0].point.y);
  for (size_t k = 1; k < count; ++k) {
    const UCPoint &p = points[k].point;
    if (p.x < r.left) r.left = p.x;
    if (p.x > r.right) r.right = p.x;
    if (p.y < r.top) r.top = p.y;
    if (p.y > r.bottom) r.bottom = p.y;
  }
  return r;
}

}  // namespace

void TZ3DObject::UpdateWorldGeometry() {
  if (!Take(dirtyFlags, Z3D_DIRTY_WORLD_VERTICES)) return;
  // Whichever of this and UpdateWorldCorners runs first updates the matrix; the other finds the
  // bit clear and uses worldMatrix as it stands.
  if (Take(dirtyFlags, Z3D_DIRTY_WORLD_MATRIX)) UpdateWorldMatrix();
  worldVertices.resize(localVertices.size());
  for (size_t i = 0; i < localVertices.size(); ++i) worldVertices[i] = worldMatrix.TransformPoint(localVertices[i]);
  // The face normals have no bit of their own and are refreshed along with the vertices.
  for (TZ3DFace &f : faces) f.TransformNormals(worldMatrix);
}

void TZ3DObject::UpdateWorldCorners() {
  if (!Take(dirtyFlags, Z3D_DIRTY_WORLD_CORNERS)) return;
  if (Take(dirtyFlags, Z3D_DIRTY_WORLD_MATRIX)) UpdateWorldMatrix();
  const TZ3DVector &l = localBox.low, &h = localBox.high;
  // Goes round the low z side and then round the high z side in the same order, so corners k and k
  // + 4 differ only in z.
  const TZ3DVector corners[8] = {{l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, l.y, l.z},
                                 {l.x, l.y, h.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z}};
  for (int k = 0; k < 8; ++k) worldCorners[k] = worldMatrix.TransformPoint(corners[k]);
  // The translation row is where the object's own (0,0,0) lands.
  worldOrigin = {worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
}

// Pushes each world vertex along its vertex normal, so worldVertices must be current. A distance
// of 0 only switches the shell off and leaves the old shell vertices in place.
void TZ3DObject::ComputeShell(double distance) {
  if (distance == 0) {
    shellEnabled = 0;
    return;
  }
  shellEnabled = faceLimit < 0 ? 1 : 0;
  shellVertices.resize(worldVertices.size());
  for (size_t i = 0; i < worldVertices.size(); ++i) {
    // A vertex without a normal gets a zero vector, and its shell point coincides with it.
    const TZ3DVector n = i < vertexNormals.size() ? vertexNormals[i] : TZ3DVector{};
    shellVertices[i] = worldVertices[i] + n * distance;
  }
}

// These lists are cut to the exact size as well as grown: AllVerticesVisible walks the whole of
// vertexVisible, where an entry left from a removed vertex would still count.
void TZ3DObject::PrepareProjectionLists() {
  projectedVertices.resize(worldVertices.size());
  vertexVisible.resize(worldVertices.size());
  faceVisible.resize(faces.size());
  projectedShell.resize(worldVertices.size());
  shellFaceVisible.resize(faces.size());
}

void TZ3DObject::PrepareScreenVertices() {
  // The list may stay longer than the object needs, so its size is no vertex count.
  if (screenVertices.size() < worldVertices.size()) screenVertices.resize(worldVertices.size());
}

void TZ3DObject::ComputeBackFacing() {
  if (faceBackFacing.size() < faces.size()) faceBackFacing.resize(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    // A face with a hidden vertex has no usable projected outline and counts as not back-facing.
    if (!faceVisible[i]) {
      faceBackFacing[i] = 0;
      continue;
    }
    const TZ3DFace &f = faces[i];
    const TZ3DVector &p0 = projectedVertices[static_cast<size_t>(f.index0)];
    const TZ3DVector &p1 = projectedVertices[static_cast<size_t>(f.index1)];
    const TZ3DVector &p2 = projectedVertices[static_cast<size_t>(f.index2)];
    // Twice the signed area in projected space, where y still points up; with pixel coordinates
    // the sign would be reversed. (0,0), (1,0), (0,1) gives -1, a front face, and swapping the
    // last two gives 1. An area of 0 counts as front.
    const double value = (p0.y - p1.y) * (p1.x - p2.x) - (p1.y - p2.y) * (p0.x - p1.x);
    faceBackFacing[i] = value > 0 ? 1 : 0;
  }
}

// Reads the flags left by ComputeBackFacing and the vertex projection, so both must have run since
// the last change.
int TZ3DObject::IsSilhouetteEdge(const TZ3DEdge &edge, int32_t *side) const {
  const auto back = [&](int32_t face) { return faceBackFacing[static_cast<size_t>(face)] != 0; };
  bool qualifies = false;
  int32_t s = 0;
  // A negative face1 marks a border edge with a single face. It counts if the object is
  // double-sided or if that face shows the side that is drawn, which insideOut reverses.
  if (edge.face1 < 0) {
    qualifies = doubleSided || (insideOut ? back(edge.face0) : !back(edge.face0));
  } else if (back(edge.face0)) {
    // An inner edge counts only where one face is front and the other back; side then tells which
    // of the two is the back one.
    qualifies = !back(edge.face1);
  } else {
    qualifies = back(edge.face1);
    s = 1;
  }
  if (!qualifies) return 0;
  // Written before the visibility test, and left untouched for an edge that does not qualify, so
  // callers should look at the return value first.
  if (side) *side = s;
  return vertexVisible[static_cast<size_t>(edge.vertex0)] && vertexVisible[static_cast<size_t>(edge.vertex1)] ? 1 : 0;
}

int TZ3DObject::AllVerticesVisible() const {
  // An object with one vertex or none answers 0 even though nothing is hidden.
  if (worldVertices.size() <= 1) return 0;
  for (int32_t v : vertexVisible)
    if (!v) return 0;
  return 1;
}

// Vertices and box corners are independent halves. A half that is not requested keeps its dirty
// bit and is done when a later call asks for it.
void TZ3DScene::ProjectObject(TZ3DObject &o, int vertexRequest, int boxRequest) {
  const bool vertices = vertexRequest && Take(o.dirtyFlags, Z3D_DIRTY_PROJECTED_VERTICES);
  const bool corners = boxRequest && Take(o.dirtyFlags, Z3D_DIRTY_PROJECTED_CORNERS);
  if (!vertices && !corners) return;
  const TZ3DProjection camera = GetProjection();

  if (vertices) {
    o.UpdateWorldGeometry();
    if (o.scale.x > 0) o.ComputeShell(shellDistance);
    // Must follow UpdateWorldGeometry, because the lists take their sizes from worldVertices.
    o.PrepareProjectionLists();
    for (size_t i = 0; i < o.worldVertices.size(); ++i)
      o.vertexVisible[i] =
          TZ3DProjection::ProjectWithView(o.worldVertices[i], camera, nullptr, &o.projectedVertices[i]);
    for (size_t i = 0; i < o.faces.size(); ++i) {
      const TZ3DFace &f = o.faces[i];
      // A face needs all three vertices visible; one that is partly behind the camera is dropped
      // whole, not clipped.
      o.faceVisible[i] = o.vertexVisible[static_cast<size_t>(f.index0)] &&
                         o.vertexVisible[static_cast<size_t>(f.index1)] &&
                         o.vertexVisible[static_cast<size_t>(f.index2)];
    }
    if (o.shellEnabled) {
      std::vector<int32_t> shellVisible(o.shellVertices.size());
      for (size_t i = 0; i < o.shellVertices.size(); ++i)
        shellVisible[i] = TZ3DProjection::Project(o.shellVertices[i], camera, &o.projectedShell[i]);
      for (size_t i = 0; i < o.faces.size(); ++i) {
        const TZ3DFace &f = o.faces[i];
        o.shellFaceVisible[i] = shellVisible[static_cast<size_t>(f.index0)] &&
                                shellVisible[static_cast<size_t>(f.index1)] &&
                                shellVisible[static_cast<size_t>(f.index2)];
      }
    }
  }

  if (corners) {
    o.UpdateWorldCorners();
    o.allCornersVisible = 1;
    for (int k = 0; k < 8; ++k) {
      o.cornerVisible[k] = TZ3DProjection::Project(o.worldCorners[k], camera, &o.projectedCorners[k]);
      if (!o.cornerVisible[k]) o.allCornersVisible = 0;
    }
    o.originVisible = TZ3DProjection::Project(o.worldOrigin, camera, &o.projectedOrigin);
    if (o.axisMarker && o.originVisible) {
      for (int k = 0; k < 6; ++k) {
        // Subtracting the origin removes the translation, and normalising then removes the scale,
        // which leaves a pure direction.
        TZ3DVector d = o.GetWorldMatrix().TransformPoint(Z3D_AXIS_DIRECTIONS[k]) - o.worldOrigin;
        d.Normalize();
        TZ3DVector image;
        // The direction is projected as a point of its own and then added to the projected origin,
        // so the marker's size does not depend on where the object stands.
        TZ3DProjection::Project(d, camera, &image);
        o.projectedAxes[k] = o.projectedOrigin + image;
      }
    }
  }
}

void TZ3DScene::MapObjectToScreen(TZ3DObject &o, int vertexRequest, int boxRequest) {
  const bool vertices = vertexRequest && Take(o.dirtyFlags, Z3D_DIRTY_SCREEN_VERTICES);
  const bool corners = boxRequest && Take(o.dirtyFlags, Z3D_DIRTY_SCREEN_CORNERS);
  if (!vertices && !corners) return;
  // Passes on only the halves taken here, and ProjectObject skips those already current. A
  // projected bit set without its screen bit would never get this far, so the two must be set
  // together.
  ProjectObject(o, vertices, corners);

  if (vertices) {
    o.PrepareScreenVertices();
    // Counts by projectedVertices, since screenVertices can be longer.
    for (size_t i = 0; i < o.projectedVertices.size(); ++i)
      o.screenVertices[i] = ToPixel(o.projectedVertices[i], centerX, centerY);
    o.ComputeBackFacing();
  }
  if (corners) {
    for (int k = 0; k < 8; ++k) o.screenCorners[k] = ToPixel(o.projectedCorners[k], centerX, centerY);
    o.screenRect = Bounds(o.screenCorners, 8);
    // The margin puts the corner pixels strictly inside and gives the rectangle a size even if all
    // eight corners share one pixel.
    o.screenRect.InflateRect(1, 1);
    o.screenOrigin = ToPixel(o.projectedOrigin, centerX, centerY);
    // Keeps the fraction that ToPixel drops.
    o.screenOriginExact[0] = centerX + o.projectedOrigin.x;
    o.screenOriginExact[1] = centerY - o.projectedOrigin.y;
    o.screenOriginExact[2] = o.projectedOrigin.z;
    if (o.axisMarker)
      for (int k = 0; k < 6; ++k) o.screenAxes[k] = ToPixel(o.projectedAxes[k], centerX, centerY);
  }
}

void TZ3DScene::ProjectGrids() {
  const TZ3DProjection camera = GetProjection();
  for (TZ3DGrid &g : grids) {
    // A hidden grid keeps its dirty flag, so it is projected once it is shown.
    if (!g.visible || !g.projectionDirty) continue;
    g.projectionDirty = 0;
    for (size_t i = 0; i < g.points.size(); ++i) {
      TZ3DVector projected;
      g.pointVisible[i] = TZ3DProjection::Project(g.points[i], camera, &projected);
      // A point that failed to project also gets a pixel and enters the bounds; pointVisible tells
      // them apart.
      g.screenPoints[i] = ToPixel(projected, centerX, centerY);
    }
    if (!g.points.empty()) g.screenRect = Bounds(g.screenPoints, g.screenPoints.size());
  }
}

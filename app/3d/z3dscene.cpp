/*
 * Turns the camera settings of a scene (angles, field of view, eye offset, view size) into
 * matrices, a centre and a focal length, and uses them to convert between pixels, view space and
 * world space. SetViewport derives these values and the conversions read them, so it has to run
 * first. SetEyeOffset, FitDistanceToZoom and SetZoomLevel only mark the camera dirty; the matrices
 * follow at the next SetViewport or Update.
 */
#include "app/3d/z3dscene.h"

#include <cmath>

#include "app/3d/z3dtext.h"

TZ3DScene::TZ3DScene() {
  for (int k = 0; k < 3; ++k) {
    TZ3DGrid &g = grids[k];
    g.plane = k;
    g.Rebuild();
    g.size = 100;
    g.Rebuild();
    g.divisions = 20;
    g.Rebuild();
  }
}

TZ3DScene::~TZ3DScene() { DeleteObjects(); }

int TZ3DScene::SetViewport(int32_t width, int32_t height) {
  // Only the size and cameraDirty are checked, so code that writes a field such as cameraAngles
  // directly must set cameraDirty as well.
  if (!cameraDirty && width == viewWidth && height == viewHeight) return 0;
  viewWidth = width;
  viewHeight = height;
  cameraDirty = 0;
  const int32_t hw = width / 2, hh = height / 2, m = hw < hh ? hw : hh;
  centerX = hw + TruncateToInt(m * (frameOffset.x + shift.x));
  centerY = hh + TruncateToInt(m * (frameOffset.y + shift.y));

  const double t = std::tan(fieldOfView * Z3D_DEG_TO_RAD / 2);
  // At 800 x 600 and 45 degrees, m is 300 and the focal length 300 / tan(22.5 degrees) = 724.26.
  // The orthographic value is also divided by the eye distance, which gives both modes the same
  // scale at that depth.
  focalLength = orthographic ? (m / eyeOffset.z) / t : m / t;
  invFocalLength = 1 / focalLength;

  const double a = cameraAngles.x * Z3D_DEG_TO_RAD, e = cameraAngles.y * Z3D_DEG_TO_RAD;
  const double ca = std::cos(a), sa = std::sin(a), ce = std::cos(e), se = std::sin(e);
  double(&v)[4][4] = viewMatrix.m;
  v[0][0] = ca, v[0][1] = se * sa, v[0][2] = ce * sa;
  v[1][0] = 0, v[1][1] = ce, v[1][2] = -se;
  v[2][0] = sa, v[2][1] = -ca * se, v[2][2] = -ca * ce;
  if (cameraAngles.z != 0) viewMatrix.Rotate(0, 0, cameraAngles.z * Z3D_DEG_TO_RAD, 0);
  if (orthographic)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        if (std::fabs(v[r][c]) < 1e-7) v[r][c] = 0;
  // The inverse is taken before the translation row is written below, so it serves for directions
  // only; ViewToWorld subtracts the translation itself.
  viewMatrix.InvertRigid(inverseViewMatrix);

  const double(&inv)[4][4] = inverseViewMatrix.m;
  // This is the world direction of view +z, from the eye toward the target. With zero angles it is
  // (0, 0, -1), which puts the eye at (0, 0, 50) for a target at the origin.
  const TZ3DVector back{inv[2][0], inv[2][1], inv[2][2]};
  // Older data give no target, so it is derived from the eye offset; clearing legacyVersion sends
  // later calls to the other branch.
  if (legacyVersion != 0 && legacyVersion < 0x300) {
    eyePosition = GetEyePosition();
    target = eyePosition + back * eyeOffset.z;
    legacyVersion = 0;
  } else {
    eyePosition = target - back * eyeOffset.z;
    if (!keepEyeOffset) {
      const TZ3DVector seen = viewMatrix.TransformDirection(eyePosition);
      eyeOffset.x = seen.x;
      eyeOffset.y = seen.y;
    }
    keepEyeOffset = 0;
  }
  // The translation moves the eye to the view-space origin, so it needs the final rotation and eye
  // position.
  const TZ3DVector eyeInView = viewMatrix.TransformDirection(eyePosition);
  v[3][0] = -eyeInView.x;
  v[3][1] = -eyeInView.y;
  v[3][2] = -eyeInView.z;

  for (TZ3DObject *o : objects) o->dirtyFlags |= 0xF0;
  return 1;
}

TZ3DVector TZ3DScene::GetEyePosition() const {
  const TZ3DVector r = inverseViewMatrix.TransformDirection(eyeOffset);
  return r * -1;
}

void TZ3DScene::UpdateVanishingPoints() {
  for (int k = 0; k < 6; ++k) {
    TZ3DVector image;
    if (ProjectDirection(Z3D_AXIS_DIRECTIONS[k], &image)) {
      vanishingVisible[k] = 1;
      vanishingPoints[k] = UCPointD(centerX + image.x, centerY - image.y);
    } else {
      // The old point stays in vanishingPoints, so readers must check vanishingVisible first.
      vanishingVisible[k] = 0;
    }
  }
}

int TZ3DScene::ProjectDirection(const TZ3DVector &d, TZ3DVector *image) const {
  const TZ3DVector seen = viewMatrix.TransformDirection(d);
  if (!(seen.z > 1e-10)) return 0;
  *image = {seen.x / seen.z * focalLength, seen.y / seen.z * focalLength, 1};
  return 1;
}

TZ3DVector TZ3DScene::ScreenToView(double x, double y, double depth) const {
  const double dx = x - centerX, dy = -(y - centerY);
  if (orthographic) return {dx * invFocalLength, dy * invFocalLength, depth * 20000};
  // This inverts depth = 1 - near / z: depth 0 is the near plane, 0.5 is twice as far, and depth
  // must stay below 1.
  const double z = nearDistance / (1 - depth);
  return {dx * z * invFocalLength, dy * z * invFocalLength, z};
}

TZ3DVector TZ3DScene::ViewToWorld(const TZ3DVector &v) const {
  const TZ3DVector t{viewMatrix.m[3][0], viewMatrix.m[3][1], viewMatrix.m[3][2]};
  return inverseViewMatrix.TransformDirection(v - t);
}

TZ3DVector TZ3DScene::ScreenToWorld(double x, double y, double depth) const {
  return ViewToWorld(ScreenToView(x, y, depth));
}

void TZ3DScene::SetEyeOffset(const TZ3DVector &v) {
  eyeOffset = v;
  nearDistance = v.z * Z3D_NEAR_FACTOR;
  cameraDirty = 1;
}

void TZ3DScene::FitDistanceToZoom() {
  // The distance times tan(fieldOfView / 2) stays constant for a given zoom: zoom 0.5 gives 50 at
  // 45 degrees and about 20.7 at 90.
  const double distance = (zoom * 100) / (std::tan(fieldOfView * Z3D_DEG_TO_RAD / 2) / std::tan(Z3D_PI_8));
  eyeOffset.z = distance;
  nearDistance = distance * Z3D_NEAR_FACTOR;
  cameraDirty = 1;
}

double TZ3DScene::GetViewHalfHeight() const { return std::tan(fieldOfView * Z3D_DEG_TO_RAD / 2) * nearDistance; }

double TZ3DScene::GetZoomLevel() const { return 100 * std::log10(zoom); }

void TZ3DScene::SetZoomLevel(double level) {
  // SetViewport does not read zoom; FitDistanceToZoom has to follow for the eye to move.
  zoom = std::pow(10.0, level / 100);
  cameraDirty = 1;
}

int32_t TZ3DScene::IndexOfObject(const TZ3DObject *object) const {
  if (object == nullptr) return -1;
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i] == object) return static_cast<int32_t>(i);
  return -2;
}

TZ3DObject *TZ3DScene::AddObject() {
  objects.push_back(nullptr);
  objects.back() = new TZ3DObject;
  return objects.back();
}

void TZ3DScene::AddNameEntry(const char *text, int32_t value) {
  TZ3DNameEntry entry;
  Z3DCopyText(entry.text, sizeof entry.text, 259, text);
  entry.value = value;
  nameTable.push_back(entry);
}

void TZ3DScene::ComputeBox() {
  box.SetEmpty();
  for (TZ3DObject *o : objects) {
    if (!o->localBox.IsValid()) continue;
    const TZ3DMatrix &m = o->GetWorldMatrix();
    const TZ3DVector &l = o->localBox.low, &h = o->localBox.high;
    // The bits of k choose low or high per axis, so 5 is high x, low y, high z. All eight corners
    // are needed because a rotation can make any of them the extreme one.
    for (int k = 0; k < 8; ++k) box.Extend(m.TransformPoint({k & 1 ? h.x : l.x, k & 2 ? h.y : l.y, k & 4 ? h.z : l.z}));
  }
}

void TZ3DScene::DeleteObjects() {
  for (TZ3DObject *o : objects) delete o;
  objects.clear();
  nameTable.clear();
}

TZ3DProjection TZ3DScene::GetProjection() const {
  TZ3DProjection p;
  p.viewMatrix = viewMatrix;
  p.focalLength = focalLength;
  p.nearDistance = nearDistance;
  p.orthographic = orthographic;
  // This must match the 20000 in ScreenToView, or orthographic depths would not convert back.
  p.farDepth = 20000;
  return p;
}

int TZ3DScene::Update(int32_t width, int32_t height, int vertexRequest, int boxRequest) {
  // The camera comes first, because the vanishing points, grids and objects below are all
  // projected with it.
  const int changed = SetViewport(width, height);
  if (changed) {
    UpdateVanishingPoints();
    for (TZ3DGrid &g : grids) g.projectionDirty = 1;
  }
  ProjectGrids();
  if (vertexRequest || boxRequest)
    for (TZ3DObject *o : objects) MapObjectToScreen(*o, vertexRequest, boxRequest);
  return changed;
}

void TZ3DScene::BuildAllEdges() {
  for (TZ3DObject *o : objects) o->BuildEdges();
}

/*
 * Paints the transform's frame into a window bitmap: four edges, eight square handles and a cross
 * at the reference point, or hands over to the mesh in mesh mode. Page coordinates are turned into
 * window pixels first. With a display bitmap, lines take a colour computed from what lies under
 * them; without one they are drawn in the plain guide colour.
 */
#include <cmath>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvblendrenderer.h"
#include "core/render/qvpixelblender.h"

namespace {

// The colour the person sees under the frame (a display pixel that is not opaque shows over the white
// paper) exclusive-or'ed with the complement of the guide colour, opaque: the guide colour itself on white
// paper, and a colour unlike the content anywhere else.
template <int SourceBits, int TargetBits>
class QVPixelBlenderSrcInvert : public QVPixelBlender {
 public:
  // Red sits in the low byte here, as in the guide colour. The result depends on the display pixel
  // alone, not on the target, so a pixel crossed by two lines is not inverted back.
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    const uint32_t alpha = SourceBits == 32 ? source[3] : 0xFFu;
    const auto seen = [alpha](uint32_t c) { return (c * alpha + 0xFFu * (0xFFu - alpha) + 127u) / 0xFFu; };
    const uint32_t px = seen(source[2]) | seen(source[1]) << 8 | seen(source[0]) << 16;
    return 0xFF000000u | ((px ^ ~colour) & 0x00FFFFFFu);
  }
};

constexpr int kHandleHalf = 6;

}  // namespace

void CTransform::DrawFrame(QVBitmap *displayBitmap, QVBitmap &bitmap) {
  if (!view) return;
  // Comes before the handles switch, so turning the handles off does not hide the mesh.
  if (mode == TRANSFORM_MODE_MESH) {
    if (mesh) mesh->Draw(displayBitmap, bitmap);
    return;
  }
  if (!handlesEnabled) return;
  UCPoint w[4];
  for (int i = 0; i < 4; ++i) {
    UCPointD p;
    view->PageToWindowPointD(p, corners[i].x, corners[i].y);
    w[i] = UCPoint(int(std::trunc(p.x)), int(std::trunc(p.y)));
  }
  UCPointD cd;
  view->PageToWindowPointD(cd, centre.x, centre.y);
  const UCPoint c(int(std::trunc(cd.x)), int(std::trunc(cd.y)));

  CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  const uint32_t colour = prefs ? prefs->m_pageTransformGuideColor : 0xFF0000FFu;
  const int width = prefs ? prefs->m_pageTransformGuideWidth : 2;

  // Declared before the renderer, which is given its address and uses it for each segment.
  QVPixelBlenderSrcInvert<32, 32> invert;
  QVBitmapBlendRenderer renderer(bitmap, &invert);
  auto segment = [&](int x0, int y0, int x1, int y1) {
    if (displayBitmap)
      renderer.DrawSegment(*displayBitmap, x0, y0, x1, y1, width, colour);
    else
      bitmap.DrawSegment(x0, y0, x1, y1, width, colour, 0);
  };
  for (int i = 0; i < 4; ++i) segment(w[i].x, w[i].y, w[(i + 1) & 3].x, w[(i + 1) & 3].y);

  UCPoint handles[8];
  for (int i = 0; i < 4; ++i) {
    handles[i] = w[i];
    const UCPoint &a = w[i], &b = w[(i + 1) & 3];
    handles[4 + i] = UCPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1);
  }
  for (const UCPoint &h : handles) {
    const int l = h.x - kHandleHalf, t = h.y - kHandleHalf, r = h.x + kHandleHalf, b = h.y + kHandleHalf;
    segment(l, t, r, t);
    segment(r, t, r, b);
    segment(r, b, l, b);
    segment(l, b, l, t);
    // Drawn straight in white after the outline, covering the frame lines that run through the
    // box. For a handle at x = 100 and width 2 the fill runs from 96 to 105.
    bitmap.RectFill(UCRect(l + width, t + width, r - width + 1, b - width + 1), 0xFFFFFFFFu, 0);
  }
  segment(c.x, c.y - kHandleHalf, c.x, c.y + kHandleHalf);
  segment(c.x - kHandleHalf, c.y, c.x + kHandleHalf, c.y);
}

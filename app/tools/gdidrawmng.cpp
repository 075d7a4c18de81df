/*
 * Draws cursor outlines straight onto a window with an inverting mix, so drawing the same outline
 * again at the same place removes it. CGdiCursorDraw keeps the last point and whether it is drawn,
 * and both must match the screen, since Update and Hide erase by drawing there once more. Update
 * enters the drawer in the page view's CGdiDrawMng and Hide takes it out; PaintAll restores the
 * listed drawers after a repaint.
 */
#include "app/tools/gdidrawmng.h"

#include <optional>

#include "app/view/pageview.h"
#include "common/dialog/ucwtheme.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwindow.h"

namespace {
constexpr int kInvert = 7;

// The inverting mix for a scope, given back also when the drawing throws.
struct InvertMix {
  UCGdi *gdi;
  explicit InvertMix(UCGdi *g) : gdi(g) { gdi->PushROP(kInvert); }
  ~InvertMix() { gdi->PopROP(); }
  InvertMix(const InvertMix &) = delete;
  InvertMix &operator=(const InvertMix &) = delete;
};

CGdiDrawMng *managerOf(UCWindow *window) {
  auto *view = dynamic_cast<CPageView *>(window);
  return view ? view->GetGdiDrawMng() : nullptr;
}
}  // namespace

// Version 6.1 on the NT platform gives 1, while 5.1 and 6.0 give 0.
int GdiCompositedOrderFromVersion(uint32_t platformId, uint32_t major, uint32_t minor) {
  return platformId == VER_PLATFORM_WIN32_NT && major > 5 && minor != 0 ? 1 : 0;
}

namespace {
int compositedOrderAtStart() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return 0;
  return GdiCompositedOrderFromVersion(v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
}
}  // namespace

int CGdiCursorDraw::s_compositedOrder = compositedOrderAtStart();

// Composition can be switched while the program runs, so it is asked for at each use and not
// stored with the start-up flag.
int CGdiCursorDraw::UseCompositedOrder() { return s_compositedOrder && ucwIsEnableAeroGlass() == 1; }

void CGdiDraw::PushClip(UCGdi *gdi, const tagRECT *rect) {
  UCRect area;
  if (auto *view = dynamic_cast<CPageView *>(m_window))
    view->GetViewRect(area, 1);
  else if (rect)
    area = *rect;
  else
    return;
  // Only the repainted part may be drawn again: outside it the old outline still stands, and a
  // second inversion would erase it.
  if (rect) area.IntersectRect(rect);
  m_clip.CreateRectRgn(area);
  gdi->PushRgn(m_clip);
}

void CGdiDraw::PopClip(UCGdi *gdi) {
  // PushClip pushes nothing for a window that is not a page view when it gets no rectangle. The
  // region then stays invalid, and popping would take off someone else's clip.
  if (!m_clip.IsValid()) return;
  gdi->PopRgn();
  m_clip.Destroy();
}

void CGdiDraw::Paint(UCGdi *gdi, const tagRECT *rect) {
  if (rect && (rect->right <= rect->left || rect->bottom <= rect->top)) return;
  if (!CanDraw() || !IsDrawn()) return;
  std::optional<UCAutoGDI> own;
  if (!gdi) {
    if (!m_window) return;
    own.emplace(m_window);
    gdi = *own;
    if (!gdi) return;
  }
  try {
    PushClip(gdi, rect);
    Redraw(gdi, rect);
  } catch (...) {
  }
  PopClip(gdi);
}

CGdiCursorDraw::~CGdiCursorDraw() { Hide(); }

int CGdiCursorDraw::Redraw(UCGdi *gdi, const tagRECT *) {
  if (!CanDraw() || !IsDrawn()) return 0;
  InvertMix mix(gdi);
  DrawAt(gdi, m_last.x, m_last.y, 0);
  return 0;
}

void CGdiCursorDraw::MoveTo(UCGdi *gdi, int x, int y) {
  if (UseCompositedOrder()) {
    const int wasDrawn = m_drawn;
    const UCPoint old = m_last;
    DrawAt(gdi, x, y, 0);
    if (wasDrawn) DrawAt(gdi, old.x, old.y, 1);
  } else {
    if (m_drawn) {
      DrawAt(gdi, m_last.x, m_last.y, 1);
      // Cleared before the new outline is drawn, so if that throws, the erased one is not taken
      // for still visible.
      m_drawn = 0;
    }
    DrawAt(gdi, x, y, 0);
  }
  m_last = UCPoint(x, y);
  m_drawn = 1;
}

int CGdiCursorDraw::DrawAt(UCGdi *gdi, int x, int y, int erase) {
  m_erase = erase;
  if (!m_draw) return 0;
  m_draw(gdi, x, y, this);
  return 1;
}

void CGdiCursorDraw::Update(UCWindow *window, int x, int y) {
  if (!m_draw) return;
  if (!IsShownAt(x, y)) {
    Hide();
    return;
  }
  if (window != m_window) {
    Hide();
    if (CGdiDrawMng *mng = managerOf(window)) mng->Add(this);
    m_window = window;
  } else if (!NeedsRedraw(x, y)) {
    // Drawing again at the same point would invert the outline away.
    return;
  }
  if (!m_window) return;
  UCAutoGDI gdi(m_window);
  if (!static_cast<UCGdi *>(gdi)) return;
  try {
    PushClip(gdi, nullptr);
    InvertMix mix(gdi);
    MoveTo(gdi, x, y);
  } catch (...) {
  }
  PopClip(gdi);
}

void CGdiCursorDraw::Hide() {
  if (!CanDraw() || !IsDrawn()) return;
  UCAutoGDI gdi(m_window);
  if (static_cast<UCGdi *>(gdi)) {
    try {
      PushClip(gdi, nullptr);
      {
        InvertMix mix(gdi);
        DrawAt(gdi, m_last.x, m_last.y, 1);
      }
    } catch (...) {
    }
    PopClip(gdi);
  }
  m_drawn = 0;
  if (CGdiDrawMng *mng = managerOf(m_window)) mng->Remove(this);
  // With no window kept, the next Update sees a change of window and enters the drawer in a list
  // again.
  m_window = nullptr;
}

int CGdiCursorDraw::GetLastPosition(UCPoint &out) const {
  if (m_drawn) out = m_last;
  return m_drawn;
}

CGdiDrawMng::~CGdiDrawMng() {
  // Drawers are not owned and may outlive the view; without a window CanDraw fails, so a later
  // Hide does nothing.
  for (int i = 0; i < m_drawers.GetSize(); ++i) m_drawers[i]->SetWindow(nullptr);
}

void CGdiDrawMng::Add(CGdiDraw *drawer) {
  if (drawer) m_drawers.Add(drawer);
}

void CGdiDrawMng::Remove(CGdiDraw *drawer) {
  for (int i = 0; i < m_drawers.GetSize(); ++i)
    if (m_drawers[i] == drawer) {
      m_drawers.RemoveAt(i);
      return;
    }
}

void CGdiDrawMng::PaintAll(UCGdi *gdi, const tagRECT *rect) {
  for (int i = 0; i < m_drawers.GetSize(); ++i) m_drawers[i]->Paint(gdi, rect);
}

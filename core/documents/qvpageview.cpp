/*
 * Keeps a view's snap mode word and its current tool word up to date. The plain target setters all
 * go through SwitchSnap, while the ruler setters only pair a snap bit with a ruler kind and pass
 * both to the virtual SetSnapRuler. The ruler queries combine a bit with a search of the page's
 * layer array, so their answer can change with the page while the word stays the same.
 */
#include "core/documents/qvpageview.h"

#include "core/documents/qvpagedocument.h"

namespace {
// Switching a target on drops the ruler-object targets except symmetry.
constexpr uint32_t kRulerObjectBits = QVSNAP_RULER_VANISH | QVSNAP_RULER_CONCENTRATE | QVSNAP_RULER_PARALLEL |
                                      QVSNAP_RULER_FREEEMIT | QVSNAP_RULER_CIRCLES;
}  // namespace

QVPageView::~QVPageView() = default;

int QVPageView::GetReverseH() { return 0; }
int QVPageView::GetReverseV() { return 0; }

void QVPageView::SwitchSnap(uint32_t bit, int on) {
  if (on) {
    // The mask holds neither symmetry nor the plain targets, so those add up: 0x460 with the grid
    // bit switched on becomes 0x404.
    m_snapMode = (m_snapMode & ~kRulerObjectBits) | bit;
    m_snap = 1;
  } else {
    // Only this bit goes. m_snap stays as it is even when no target is left, and ruler bits
    // dropped by an earlier switch-on do not come back.
    m_snapMode &= ~bit;
  }
}

void QVPageView::SetSnapTombow(int on) { SwitchSnap(QVSNAP_TOMBOW, on); }
void QVPageView::SetSnapGuide(int on) { SwitchSnap(QVSNAP_GUIDE, on); }
void QVPageView::SetSnapGrid(int on) { SwitchSnap(QVSNAP_GRID, on); }
void QVPageView::SetSnapRulerLayer(int on) { SwitchSnap(QVSNAP_RULER_LAYER, on); }
void QVPageView::SetSnapPixelEdge(int on) { SwitchSnap(QVSNAP_PIXEL_EDGE, on); }

int QVPageView::IsTargetRuler(int kind) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return 0;
  return page->GetLayerArray()->GetRulerObject(kind, 1, 1, 1, 0) != nullptr;
}

int QVPageView::IsSnapRulerKind(uint32_t bit, int kind) {
  // Testing the bit first spares the layer search while the target is off.
  if (!(m_snapMode & bit)) return 0;
  return IsTargetRuler(kind);
}

// The kind numbers do not follow the order of the bits, and each must equal the one its setter
// below passes.
int QVPageView::IsSnapRulerVanish() { return IsSnapRulerKind(QVSNAP_RULER_VANISH, 6); }
int QVPageView::IsSnapRulerConcentrate() { return IsSnapRulerKind(QVSNAP_RULER_CONCENTRATE, 4); }
int QVPageView::IsSnapRulerParallel() { return IsSnapRulerKind(QVSNAP_RULER_PARALLEL, 5); }
int QVPageView::IsSnapRulerFreeEmit() { return IsSnapRulerKind(QVSNAP_RULER_FREEEMIT, 7); }
int QVPageView::IsSnapRulerCircles() { return IsSnapRulerKind(QVSNAP_RULER_CIRCLES, 8); }
int QVPageView::IsSnapRulerSymmetry() { return IsSnapRulerKind(QVSNAP_RULER_SYMMETRY, 9); }

void QVPageView::SetSnapRulerVanish(int a, int b) { SetSnapRuler(QVSNAP_RULER_VANISH, 6, a, b); }
void QVPageView::SetSnapRulerConcentrate(int a, int b) { SetSnapRuler(QVSNAP_RULER_CONCENTRATE, 4, a, b); }
void QVPageView::SetSnapRulerParallel(int a, int b) { SetSnapRuler(QVSNAP_RULER_PARALLEL, 5, a, b); }
void QVPageView::SetSnapRulerFreeEmit(int a, int b) { SetSnapRuler(QVSNAP_RULER_FREEEMIT, 7, a, b); }
void QVPageView::SetSnapRulerCircles(int a, int b) { SetSnapRuler(QVSNAP_RULER_CIRCLES, 8, a, b); }
void QVPageView::SetSnapRulerSymmetry(int a, int b) { SetSnapRuler(QVSNAP_RULER_SYMMETRY, 9, a, b); }

int QVPageView::SetCurrentTool(uint32_t tool) {
  const uint32_t old = m_currentTool;
  // Each flag is true when exactly one of the old and new tools is that tool. A change between two
  // other tools leaves both false and the old word stored, so m_currentTool can lag behind the
  // tool passed in.
  const bool slob = (old == QVTOOL_SELECT_OBJECT) != (tool == QVTOOL_SELECT_OBJECT);
  const bool vmyl = (old == QVTOOL_MOVE_LAYER) != (tool == QVTOOL_MOVE_LAYER);
  if (!slob && !vmyl) return 0;
  m_currentTool = tool;
  return 1;
}

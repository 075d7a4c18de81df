// A page at scale 1 holding one balloon: a rectangle frame from (200, 200) to (600, 500) page pixels
// with the text "abc" in it and tails given by page points, bound to the view's text-frame control.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/canvas/testsupport/rulerpage.h"
#include "app/canvas/textframecontrol.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/wingdi.h"

namespace balloonpage {

using rulerpage::RulerPage;

// A frame or tail through page points at 600 dpi, its widths in millimetres as files keep them.
template <class Points>
QVRulerObject *Polyline(const Points &page, int closed, int tail) {
  QVRulerObject *r = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : page) r->AddVertex(UCPointD(p.x * 16, p.y * 16));
  r->SetClosed(closed);
  r->SetTail(tail);
  r->SetLineWidth(UCLength(0.5, 2, 600));
  if (tail) r->SetTailWidth(UCLength(3, 2, 600));
  r->SetDrawMode(3);
  return r;
}
inline QVRulerObject *Polyline(std::initializer_list<UCPointD> page, int closed, int tail) {
  return Polyline<std::initializer_list<UCPointD>>(page, closed, tail);
}

struct BalloonPage : RulerPage {
  UCWFontList fonts;
  QVTextFrameV4Layer *balloon = nullptr;
  CTextFrameControl *control = nullptr;

  explicit BalloonPage(std::vector<std::vector<UCPointD>> tails = {}, const char *text = "abc") {
    // Texts measure with the fixture face, whatever fonts the machine has.
    if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
    WinDriverFontFamily family{"QvFixture", ANSI_CHARSET, false, FW_NORMAL};
    winDriverSetFontFamilies(&family, 1, false);
    fonts.Enumerate(UCWFontList::kWithVertical);
    QVMain::GetMain()->m_fontList = &fonts;
    AddLayer(QVKIND_RULER);  // frame images live in the virtual memory
    balloon = new QVTextFrameV4Layer;
    balloon->SetLayerID(QVLayer::NextLayerID());
    balloon->SetPageDocument(t.page);
    balloon->Create("balloon", 1, 0);
    balloon->SetDrawable(1);
    balloon->AddRulerObject(Polyline({{200, 200}, {600, 200}, {600, 500}, {200, 500}}, 1, 0));
    for (const auto &tail : tails) {
      QVRulerObject *r = QVRuler::CreateRulerObject(0);
      for (const UCPointD &p : tail) r->AddVertex(UCPointD(p.x * 16, p.y * 16));
      r->SetClosed(0);
      r->SetTail(1);
      r->SetTailWidth(UCLength(40, 0, 600));
      r->SetLineWidth(UCLength(5, 0, 600));
      r->SetDrawMode(3);
      balloon->AddRulerObject(r);
    }
    if (text) Text()->SetString(text, "QvFixture", 12);
    CenterText();
    balloon->RefreshRulerImage();
    t.page->GetLayerArray()->SimpleInsert(balloon, -1);
    t.page->GetLayerArray()->SetCurrentLayer(balloon, 0, 1);
    Bind();
  }
  ~BalloonPage() {
    QVMain::GetMain()->m_fontList = nullptr;
    winDriverClearFontFamilies();
  }
  BalloonPage(const BalloonPage &) = delete;
  BalloonPage &operator=(const BalloonPage &) = delete;
  QVTextLayer *Text() const { return balloon->GetFrameTextLayer(); }
  void CenterText() {
    QVTextLayer *text = Text();
    const UCRect a = text->GetTextAreaForPage(0);
    const double k = t.page->GetOffsetResolution() / t.page->GetBaseResolution();
    text->OffsetOffset(UCPoint(static_cast<int>((400 - (a.left + a.right) / 2.0) * k),
                               static_cast<int>((350 - (a.top + a.bottom) / 2.0) * k)));
  }
  // What the page view does when the balloon becomes current.
  void Bind() {
    t.view.UpdateLayerControls(0);
    control = static_cast<CTextFrameControl *>(t.view.GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME));
  }
  // Page pixels of a ruler vertex.
  UCPointD Vertex(int ruler, int i) const { return Page(balloon->GetRulerObject(ruler)->GetPoint(i)); }
  UCRectD FrameBox() const {
    UCRect e;
    balloon->GetExtentRectExcludeTail(e);
    return UCRectD(e.left, e.top, e.right, e.bottom);
  }
  // A press, drags through the points and a release, as the page view hands them on.
  int Drag(std::initializer_list<UCPoint> points) {
    const UCPoint *p = points.begin();
    if (!control->OnPress(*p, view())) return 0;
    for (const UCPoint &q : points)
      if (&q != p) control->OnDrag(q, view());
    control->OnRelease(*(points.end() - 1), view());
    return 1;
  }
  static UCPoint At(const UCPointD &p) { return UCPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }
};

}  // namespace balloonpage

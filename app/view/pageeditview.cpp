#include "app/view/pageeditview.h"

#include <algorithm>
#include <cstdint>

CPageEditView::CPageEditView() = default;

CPageEditView::~CPageEditView() = default;

void CPageEditView::Update(int hint, void *param) {
  // A page that changed size is fitted again before it renders.
  if (docHandler && FitPage()) {
    CPageView::OnSize(0, 0);
    InvalidateDocRect(nullptr);
  }
  CPageView::Update(hint, param);
}

void CPageEditView::OnSize(int width, int height) {
  FitPage();
  CPageView::OnSize(width, height);
  FitPage();
  InvalidateAll();
}

int CPageEditView::FitPage() {
  UCRect v;
  GetViewRect(v, 1);
  UCSize page;
  GetPageSize(page);
  if (!m_hWnd || v.Width() <= 0 || v.Height() <= 0 || page.cx <= 0 || page.cy <= 0) return 0;
  const int64_t fit = std::min(int64_t{v.Width()} * 4096 / page.cx, int64_t{v.Height()} * 4096 / page.cy);
  const int s = static_cast<int>(std::clamp<int64_t>(fit, 32, 32768));
  int changed = 0;
  if (s != scale) {
    scale = s;
    renderScale = quantiseRenderScale ? QuantiseRenderScale(s) : s;
    RecalcLayout();
    changed = 1;
  }
  const int bars[2] = {0, 1};
  for (int bar : bars) {
    HWND h = GetDlgItem(m_hWnd, bar);
    if (!h) continue;
    const int length = bar == 0 ? v.Width() : v.Height();
    const int canvas = bar == 0 ? GetCanvasWidth() : GetCanvasHeight();
    const int centred = (bar == 0 ? pageOffset.x + extentSize.cx / 2 : pageOffset.y + extentSize.cy / 2) - length / 2;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, canvas - 1);
    info.nPage = static_cast<UINT>(length);
    info.nPos = std::max(0, centred);
    const int before = bar == 0 ? GetHScrollPos() : GetVScrollPos();
    SetScrollInfo(h, SB_CTL, &info, TRUE);
    if ((bar == 0 ? GetHScrollPos() : GetVScrollPos()) != before) changed = 1;
  }
  return changed;
}

#include "app/controls/bitmapbutton.h"

#include <cstring>
#include <vector>

#include "app/windows/basewindow.h"
#include "common/dialog/ucwtheme.h"
#include "common/window/ucgdi.h"
#include "common/window/ucpict.h"
#include "common/window/ucwenv.h"

namespace {

// A new 32-bit image of the part of a bitmap.
bool copyPart(UCBitmap &to, HBITMAP from, int x, int y, int w, int h) {
  to.Create(nullptr, w, h, 32, 1);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(to));
  CopyControlImage(dc, RECT{0, 0, w, h}, from, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return true;
}

}  // namespace

int LoadButtonImage(UCBitmap &out, const CResourceID &id, const RECT *part, int icon, int32_t &width,
                    int32_t &height) {
  const HINSTANCE module = id.GetModuleHandle();
  HBITMAP whole = icon ? ucwCreateBitmapFromIconResource(module, id.GetID()) : ulLoadPictResource(module, id.GetID());
  if (!whole) return 0;
  if (icon || !part) {
    out.Attach(whole, 1);
    width = out.GetWidth();
    height = out.GetHeight();
    return 1;
  }
  const int w = part->right - part->left, h = part->bottom - part->top;
  int ok = 0;
  if (w > 0 && h > 0) {
    try {
      ok = copyPart(out, whole, part->left, part->top, w, h) ? 1 : 0;
    } catch (...) {
      ok = 0;
    }
  }
  DeleteObject(whole);
  if (!ok) {
    out.Destroy();
    return 0;
  }
  width = w;
  height = h;
  return 1;
}

namespace {

void loadText(UCString &out, uint32_t flags, uint32_t byId, uint32_t inlineFlag, uint32_t id, uint32_t index,
              const char *text) {
  if (flags & byId) {
    UCString loaded;
    loaded.LoadStringA(id, index);
    if (!loaded.IsEmpty()) {
      out = loaded;
      return;
    }
  }
  if (flags & inlineFlag) out = text;
}

// A 32-bit copy of a bitmap, or an empty one. A 32-bit image is copied with its fourth byte, the alpha
// of an icon, which a copy through the screen would lose (and an alpha image then draws nothing).
void copyImage(UCBitmap &to, const UCBitmap &from) {
  to.Destroy();
  if (!from.IsValid()) return;
  const int w = from.GetWidth(), h = from.GetHeight();
  if (from.GetBitCount() == 32 && w > 0 && h > 0) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    const bool read = GetDIBits(screen, from, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS) == h;
    if (read) {
      to.Create(nullptr, w, h, 32, 1);
      if (!SetDIBits(screen, to, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS)) to.Destroy();
    }
    ReleaseDC(nullptr, screen);
    if (to.IsValid()) return;
  }
  copyPart(to, from, 0, 0, w, h);
}

}  // namespace

int CBitmapButtonRes::LoadImages(const RESOURCEDESC &d) {
  const int icon = (d.flags & BBR_ICON) ? 1 : 0;
  if (d.flags & BBR_NORMAL) {
    if (!LoadButtonImage(*this, d.normal, (d.flags & BBR_NORMAL_RECT) ? d.normalRect : nullptr, icon, m_width,
                         m_height))
      return 0;
    m_alpha = icon;
  }
  if ((d.flags & BBR_HOT) &&
      !LoadButtonImage(m_hot, d.hot, (d.flags & BBR_HOT_RECT) ? d.hotRect : nullptr, icon, m_width, m_height))
    return 0;
  if ((d.flags & BBR_PRESSED) && !LoadButtonImage(m_pressed, d.pressed,
                                                  (d.flags & BBR_PRESSED_RECT) ? d.pressedRect : nullptr, 0,
                                                  m_width, m_height))
    return 0;
  if ((d.flags & BBR_CHECKED) && !LoadButtonImage(m_checked, d.checked,
                                                  (d.flags & BBR_CHECKED_RECT) ? d.checkedRect : nullptr, 0,
                                                  m_width, m_height))
    return 0;
  loadText(m_caption, d.flags, BBR_CAPTION_ID, BBR_CAPTION, d.captionId, d.captionIndex, d.caption);
  loadText(m_label, d.flags, BBR_LABEL_ID, BBR_LABEL, d.labelId, d.labelIndex, d.label);
  if (d.flags & BBR_USER) m_user = d.user;
  return 1;
}

int CBitmapButtonRes::Load(const CResourceID &id) {
  Destroy();
  m_hot.Destroy();
  m_disabled.Destroy();
  m_pressed.Destroy();
  m_checked.Destroy();
  if (!LoadButtonImage(*this, id, nullptr, 1, m_width, m_height)) return 0;
  m_alpha = 1;
  return 1;
}

void CBitmapButtonRes::SetBitmap(HBITMAP bitmap) {
  m_disabled.Destroy();
  UCBitmap source(bitmap);
  copyImage(*this, source);
  source.Detach();
  m_width = GetWidth();
  m_height = GetHeight();
  m_alpha = 0;
}

void CBitmapButtonRes::Copy(const CBitmapButtonRes &o) {
  m_disabled.Destroy();
  m_caption = o.m_caption;
  m_label = o.m_label;
  m_mask = o.m_mask;
  m_width = o.m_width;
  m_height = o.m_height;
  m_user = o.m_user;
  m_alpha = o.m_alpha;
  copyImage(*this, o);
  copyImage(m_hot, o.m_hot);
  copyImage(m_pressed, o.m_pressed);
  copyImage(m_checked, o.m_checked);
}

HBITMAP CBitmapButtonRes::GetDisabledBitmap() {
  if (!m_disabled.IsValid() && IsValid())
    if (HBITMAP made = MakeDisabledBitmap(*this, m_alpha, m_mask)) m_disabled.Attach(made, 1);
  return m_disabled;
}

uint32_t CBitmapButton::WithOrientation(uint32_t flags) {
  if (flags && !(flags & (BB_HORIZONTAL | BB_VERTICAL))) flags |= BB_HORIZONTAL;
  return flags;
}

CBitmapButton::CBitmapButton(uint32_t flags) : CBaseControl(0), m_flags(WithOrientation(flags)) {}

CBitmapButton::~CBitmapButton() { DeleteEntries(); }

void CBitmapButton::DeleteEntries() {
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    if (m_entries[i]->owned) delete m_entries[i]->set;
    delete m_entries[i];
  }
  m_entries.SetSize(0);
}

int CBitmapButton::IsAttached() const {
  return CBaseControl::IsAttached() && (m_entries.GetSize() > 0 || (m_flags & BB_ARROW)) ? 1 : 0;
}

void CBitmapButton::Destroy() {
  CBaseControl::Destroy();
  DeleteEntries();
}

void CBitmapButton::SetButtonFlags(uint32_t flags) {
  flags = WithOrientation(flags);
  if (flags == m_flags) return;
  m_flags = flags;
  Update();
}

int CBitmapButton::AddResource(const RESOURCEDESC &desc) {
  auto *entry = new RESOURCEINFO{nullptr, 0};
  if (desc.flags & BBR_SHARED) {
    if (!desc.shared) {
      delete entry;
      return 0;
    }
    entry->set = desc.shared;
    entry->owned = (desc.flags & BBR_OWN_SHARED) ? 1 : 0;
  } else {
    auto *set = new CBitmapButtonRes;
    if (!set->LoadImages(desc)) {
      delete set;
      delete entry;
      return 0;
    }
    entry->set = set;
    entry->owned = 1;
  }
  m_entries.Add(entry);
  if (desc.flags & BBR_CURRENT) m_current = m_entries.GetSize() - 1;
  Update();
  return 1;
}

void CBitmapButton::SetCurrent(int index, int redraw) {
  if (index < 0 || index >= m_entries.GetSize()) return;
  m_current = index;
  if (redraw) Update();
}

void CBitmapButton::SetCheck(int checked, int redraw) {
  m_checked = checked ? 1 : 0;
  if (redraw) Update();
}

void CBitmapButton::Draw(UCGdi *gdi, const RECT *clip) {
  if (!IsVisible()) return;
  Render();
  Present(gdi, clip);
  m_composition.Destroy();
}

void CBitmapButton::Update() { Draw(nullptr, nullptr); }

void CBitmapButton::Render() {
  if (!PrepareControlImage(m_composition, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_composition);
  if (!gdi) return;
  const RECT r{0, 0, m_rect.Width(), m_rect.Height()};
  const int enabled = IsEnabled();
  FillControlBackground(gdi, r, this, enabled && (m_pressed || (m_checked && !m_hot)));
  if (!(m_flags & BB_FLAT) && enabled) DrawButtonFrame(gdi, r, m_pressed, m_checked, m_hot);
  if (m_flags & BB_ARROW) {
    DrawArrow(gdi, r);
    return;
  }
  RECT caption{};
  DrawImage(gdi, r, &caption);
  DrawCaption(gdi, caption);
  if (m_flags & BB_MARKER) DrawArrow(gdi, r);
}

void CBitmapButton::Present(UCGdi *gdi, const RECT *rect) {
  if (!IsAttached() || !m_composition.IsValid()) return;
  UCGdi *own = nullptr;
  if (!gdi) gdi = own = m_owner->GetGDI();
  if (!gdi) return;
  const RECT r = rect ? *rect : static_cast<const RECT &>(m_rect);
  gdi->LockPort();
  if (IsVisible()) {
    CopyControlImage(*gdi, r, m_composition, r.left - m_rect.left, r.top - m_rect.top);
  } else {
    FillControlBackground(gdi, r, this, 0);
  }
  gdi->UnlockPort();
  if (own) m_owner->ReleaseGDI(own);
}

int CBitmapButton::DrawImage(UCGdi *gdi, const RECT &content, RECT *caption) {
  if (m_entries.GetSize() == 0) return 0;
  const int index = m_current >= 0 && m_current < m_entries.GetSize() ? m_current : 0;
  CBitmapButtonRes &set = *m_entries[index]->set;
  const int enabled = IsEnabled();
  HBITMAP image = nullptr;
  bool made = false;
  if (enabled) {
    if (m_checked && set.m_checked.IsValid())
      image = set.m_checked;
    else if (m_pressed && set.m_pressed.IsValid())
      image = set.m_pressed;
    else if (m_hot && set.m_hot.IsValid())
      image = set.m_hot;
    else
      image = set;
  } else {
    image = set.GetDisabledBitmap();
    made = true;
  }
  // A state without a picture still shows its caption, over the whole button.
  if (!image) {
    if (caption) *caption = content;
    return 0;
  }
  const int w = set.m_width, h = set.m_height;
  const int cw = content.right - content.left, ch = content.bottom - content.top;
  const bool hasCaption = !set.m_caption.IsEmpty();
  RECT img{}, cap{};
  if (m_flags & BB_HORIZONTAL) {
    img.left = hasCaption ? content.left + 3 : content.left + (cw - w) / 2;
    img.top = content.top + (ch - h) / 2;
    if (hasCaption) cap = RECT{content.left + w + 3, content.top, content.right, content.bottom};
  } else {
    img.left = content.left + (cw - w) / 2;
    img.top = hasCaption ? content.top + 3 : content.top + (ch - h) / 2;
    if (hasCaption) cap = RECT{content.left, content.top + h + 3, content.right, content.bottom};
  }
  img.right = img.left + w;
  img.bottom = img.top + h;
  if ((m_pressed && !set.m_pressed.IsValid()) || (m_checked && !set.m_checked.IsValid())) {
    OffsetRect(&img, 1, 1);
    OffsetRect(&cap, 1, 1);
  }
  if (caption) *caption = cap;
  HDC from = CreateCompatibleDC(*gdi);
  HGDIOBJ old = SelectObject(from, image);
  if (!set.m_alpha) {
    ucwTransparentBlt(*gdi, img.left, img.top, w, h, from, 0, 0, w, h, set.m_mask);
  } else if (made) {
    BitBlt(*gdi, img.left, img.top, w, h, from, 0, 0, SRCCOPY);
  } else {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(*gdi, img.left, img.top, w, h, from, 0, 0, w, h, blend);
  }
  SelectObject(from, old);
  DeleteDC(from);
  return 1;
}

void CBitmapButton::DrawCaption(UCGdi *gdi, const RECT &r) {
  if (m_entries.GetSize() == 0) return;
  const int index = m_current >= 0 && m_current < m_entries.GetSize() ? m_current : 0;
  const UCString &text = m_entries[index]->set->m_caption;
  if (text.IsEmpty()) return;
  HDC dc = *gdi;
  HGDIOBJ oldFont = SelectObject(dc, GetSharedUIFont(0));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  const int top = r.top + (r.bottom - r.top) / 2 - size.cy / 2;
  int left;
  if (m_flags & BB_CAPTION_LEFT)
    left = r.left + 3;
  else if (m_flags & BB_CAPTION_RIGHT)
    left = r.right - 3 - size.cx;
  else
    left = r.left + (r.right - r.left) / 2 - size.cx / 2;
  const int enabled = IsEnabled();
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(enabled && m_hot ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<const char *>(text)),
             static_cast<WPARAM>(text.GetLength()), left, top, size.cx, size.cy,
             DST_TEXT | (enabled ? 0u : static_cast<UINT>(DSS_DISABLED)));
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
}

void CBitmapButton::DrawArrow(UCGdi *gdi, const RECT &content) {
  RECT r = content;
  if (m_pressed || m_checked) OffsetRect(&r, 1, 1);
  const COLORREF colour = IsEnabled() ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
  if (m_flags & BB_MARKER) {
    const POINT tri[3] = {{r.right - 3, r.bottom - 5}, {r.right - 3, r.bottom - 3}, {r.right - 5, r.bottom - 3}};
    gdi->PolygonFill(tri, 3, 1, colour, colour, 1);
    return;
  }
  const int x = r.left + (r.right - r.left) / 2 - 2, y = r.top + (r.bottom - r.top) / 2 - 4;
  const POINT arrow[4] = {{x, y}, {x + 3, y + 3}, {x + 3, y + 4}, {x, y + 7}};
  gdi->PolygonFill(arrow, 4, 1, colour, colour, 1);
}

void CBitmapButton::OnMouseMove(POINT) {
  if (m_hot) return;
  m_hot = 1;
  if (IsEnabled()) Update();
}

void CBitmapButton::OnMouseLeave() {
  if (!m_hot) return;
  m_hot = 0;
  if (IsEnabled()) Update();
}

int CBitmapButton::OnLButtonDown(POINT pt, int doubleClick) {
  if (!IsVisible() || !IsEnabled() || !m_rect.PtInRect(pt)) return 1;
  if (doubleClick && (m_flags & BB_DOUBLECLICK)) {
    if (OnDoubleClick()) PostNotify(1);
    return 1;
  }
  m_hot = m_pressed = 1;
  Update();
  m_owner->UpdateWindow();
  int inside = 1;
  POINT last = pt;
  bool timing = false, fired = false, ended = false;
  DWORD start = 0;
  while (IsPrimaryButtonDown()) {
    POINT p;
    m_owner->GetCursorPos(&p, 1);
    if (p.x != last.x || p.y != last.y) {
      last = p;
      const int in = m_rect.PtInRect(p) ? 1 : 0;
      if (in != inside) {
        inside = in;
        m_hot = m_pressed = in;
        Update();
        m_owner->UpdateWindow();
      }
    }
    if (!inside || fired) {
      timing = false;
    } else if (!timing) {
      timing = true;
      start = GetTickCount();
    } else if (GetTickCount() - start > 500) {
      fired = true;
      if (OnLongPress()) {
        ended = true;
        break;
      }
    }
  }
  if ((m_flags & BB_TOGGLE) && (m_flags & BB_RADIO)) {
    if (!m_checked && inside && !ended) m_checked = 1;
  } else if ((m_flags & BB_TOGGLE) && inside) {
    m_checked = m_checked ? 0 : 1;
  }
  m_pressed = 0;
  Update();
  m_owner->UpdateWindow();
  m_hot = inside;
  if (inside && !ended && OnClick()) PostNotify(0);
  return 1;
}

#include "app/controls/shareduiresources.h"

#include "app/controls/basecontrol.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvunknownlayer.h"

namespace {

const int32_t kNumberedIds[LAYER_NUMBERED_BITMAPS] = {
    649, 0, 651, 0, 654, 0, 653, 0, 650, 0, 661, 0, 655, 0, 657, 0, 659, 0,
    715, 662, 676, 687, 667, 666, 1232, 1233, 1231, 716, 717, 718, 719, 705, 1746,
};

const int32_t kKindIconIds[LAYER_KIND_ICONS] = {
    696, 674, 713, 707, 684, 791, 680, 711, 703, 699, 702, 700, 701, 681, 685, 683,
    712, 706, 714, 819, 689, 698, 1107, 679, 677, 709, 708, 789, 790, 693, 694, 695,
    697, 671, 672, 673, 675, 710, 721, 722, 720, 777, 778, 776, 1179, 1181, 1180, 696,
};

const int32_t kButtonIds[45] = {
    20027, 20028, 20006, 20007, 20062, 20061, 20060, 20013, 20014, 20009, 20010, 20012, 20011, 20063, 20038,
    20144, 20145, 20039, 20040, 20148, 20031, 1184,  20033, 20034, 20035, 20407, 20032, 20036, 20041, 20050,
    20049, 20042, 20043, 20044, 20045, 20046, 20047, 20048, 20037, 20029, 20151, 20152, 20153, 20154, 20150,
};

struct FontRow {
  const char *face;
  int size, style;
};
const FontRow kFonts[UI_FONT_COUNT] = {
    {"MS UI Gothic", 9, 0}, {"MS UI Gothic", 9, 1}, {"MS UI Gothic", 8, 0}, {"MS UI Gothic", 9, 4}, {"MS PGothic", 9, 0},
};

CLayerIconQueries *&installedQueries() {
  static CLayerIconQueries *queries = nullptr;
  return queries;
}

constexpr COLORREF kMagenta = 0xFF00FF;

int PlaceholderIndex(uint32_t standsFor) {
  switch (standsFor) {
    case 0x1001: return 5;
    case 0x2001: return 6;
    case 0x4001: return 7;
    case 0x4000001: return 10;
    case 0x8000001: return 11;
    case 0x10000001: return 12;
    default: return 40;
  }
}

int IndexByKindWord(uint32_t kind) {
  switch (kind) {
    case 256: return 16;
    case 1024: return 14;
    case 1025: return 3;
    case 2048: return 15;
    case 2049: return 17;
    case 4097: return 5;
    case 8193: return 6;
    case 32769: return 22;
    case 0x100001: return 20;
    case 0x200001: return 21;
    case 0x400001: return 13;
    case 0x1000001: return 8;
    case 0x2000001: return 9;
    case 0x4000001: return 10;
    case 0x8000001: return 11;
    case 0x10000001: return 12;
    case 0x20000001: return 8;
    default: return 40;
  }
}

}  // namespace

void DrawCentredBitmap(UCGdi *gdi, const RECT &rect, HBITMAP bitmap) {
  if (!gdi || !bitmap) return;
  UCBitmap b;
  b.Attach(bitmap, 0);
  const int w = b.GetWidth(), h = b.GetHeight();
  b.Detach();
  const int x = rect.left + (rect.right - rect.left - w) / 2, y = rect.top + (rect.bottom - rect.top - h) / 2;
  HDC from = CreateCompatibleDC(*gdi);
  HGDIOBJ old = SelectObject(from, bitmap);
  TransparentBlt(*gdi, x, y, w, h, from, 0, 0, w, h, kMagenta);
  SelectObject(from, old);
  DeleteDC(from);
}

// ---- CLayerIconSet --------------------------------------------------------------------------------

CLayerIconSet::CLayerIconSet() = default;
CLayerIconSet::~CLayerIconSet() = default;

CLayerIconQueries *CLayerIconSet::SetQueries(CLayerIconQueries *queries) {
  CLayerIconQueries *previous = installedQueries();
  installedQueries() = queries;
  return previous;
}

CLayerIconQueries &CLayerIconSet::Queries() {
  static CLayerIconQueries defaults;
  return installedQueries() ? *installedQueries() : defaults;
}

int CLayerIconSet::Load() {
  for (int n = 0; n < LAYER_NUMBERED_BITMAPS; ++n) {
    if (!kNumberedIds[n]) continue;
    CResourceID id(kNumberedIds[n], 1);
    m_bitmaps[n].LoadImageA(static_cast<UINT>(id.GetID()), id.GetModuleHandle(), 1);
  }
  m_kindIcons.clear();
  for (int i = 0; i < LAYER_KIND_ICONS; ++i) {
    auto icon = std::make_unique<UCBitmap>();
    CResourceID id = GetKindIconID(i);
    icon->LoadImageA(static_cast<UINT>(id.GetID()), id.GetModuleHandle(), 1);
    m_kindIcons.push_back(std::move(icon));
  }
  for (int k = 0; k <= 8; ++k)
    if (m_bitmaps[2 * k].IsValid())
      if (HBITMAP grey = MakeDisabledBitmap(m_bitmaps[2 * k], 0, kMagenta)) m_bitmaps[2 * k + 1].Attach(grey, 1);
  return 1;
}

CResourceID CLayerIconSet::GetKindIconID(int index) {
  return CResourceID(index >= 0 && index < LAYER_KIND_ICONS ? kKindIconIds[index] : 696, 1);
}

HBITMAP CLayerIconSet::GetKindIcon(int index) const {
  if (index < 0 || index >= static_cast<int>(m_kindIcons.size())) return nullptr;
  return *m_kindIcons[static_cast<size_t>(index)];
}

int CLayerIconSet::GetKindIconIndex(QVLayer *layer) {
  if (!layer) return 40;
  CLayerIconQueries &q = Queries();
  const uint32_t kind = layer->GetLayerType();
  if (layer->GetLayerClass() == 1) {
    switch (q.GetPlugInType(layer)) {
      case 1: return 41;
      case 2: return 43;
      case 3: return 42;
      default: break;
    }
  }
  if (kind == 0x2000) {
    auto *alias = dynamic_cast<QVAliasLayer *>(layer);
    QVPageDocument *page = layer->GetPageDocument();
    bool found = alias && page && page->GetLayerArray()->FindAliasLayer(&alias->GetOrgLayerID());
    return found ? 38 : 39;
  }
  if (kind == 0x1000) {
    auto *unknown = dynamic_cast<QVUnknownLayer *>(layer);
    return PlaceholderIndex(unknown ? unknown->GetOrgLayerType() : 0);
  }
  if (kind == 257) return 2;
  if (kind == 5) {
    const int bits = layer->GetBitCount();
    const int base = layer->GetPrintability() == 1 ? 29 : 33;
    return base + (bits == 1 ? 0 : bits == 2 ? 1 : bits == 8 ? 2 : 3);
  }
  if (kind == 513 || kind == 0x80001) return layer->GetBitCount() == 32 ? 19 : 18;
  if (kind == 16385) return q.HasTextLayer(layer) ? 7 : 37;
  if (kind == 0x800001) return q.GetTextWordCount(layer) ? 7 : 37;
  if (kind == 0x20001) return layer->IsOpen() ? 25 : 26;
  if (kind == 0x40000001) return layer->IsOpen() ? 27 : 28;
  if (layer->IsNormalFolderLayer()) {
    if (layer->IsClippingMask()) return layer->IsOpen() ? 45 : 46;
    if (layer->IsUsePreview()) return layer->IsOpen() ? 4 : 5;
    return layer->IsOpen() ? 23 : 24;
  }
  return IndexByKindWord(kind);
}

void CLayerIconSet::DrawLockIcon(HWND, UCGdi *gdi, const RECT &rect, QVLayer *layer) const {
  if (!gdi || !layer) return;
  gdi->LockPort();
  DrawCentredBitmap(gdi, rect, m_bitmaps[layer->IsLocked() ? 27 : 28]);
  gdi->UnlockPort();
}

void CLayerIconSet::DrawMarkIcon(HWND, UCGdi *gdi, const RECT &rect) const {
  if (!gdi) return;
  gdi->LockPort();
  DrawCentredBitmap(gdi, rect, m_bitmaps[32]);
  gdi->UnlockPort();
}

// ---- CSharedUIResources ---------------------------------------------------------------------------

bool CSharedUIResources::SetButtonImage(int index, const CBitmapButtonRes::RESOURCEDESC &desc) {
  if (index < 0 || index >= static_cast<int>(m_buttonImages.size())) return false;
  auto set = std::make_unique<CBitmapButtonRes>();
  if (!set->LoadImages(desc)) {
    m_buttonImages[static_cast<size_t>(index)].reset();
    return false;
  }
  m_buttonImages[static_cast<size_t>(index)] = std::move(set);
  return true;
}

void CSharedUIResources::SetFont(int index, const char *face, int style, int size) {
  if (index < 0 || index >= static_cast<int>(m_fonts.size())) return;
  auto font = std::make_unique<UCFont>();
  HDC screen = GetDC(nullptr);
  font->CreateDialogUIFont(screen, face, 0, size, style);
  ReleaseDC(nullptr, screen);
  m_fonts[static_cast<size_t>(index)] = std::move(font);
}

bool CSharedUIResources::Load() {
  m_buttonImages.clear();
  m_buttonImages.resize(UI_BUTTON_IMAGE_COUNT);
  for (int i = 0; i < 45; ++i) {
    CBitmapButtonRes::RESOURCEDESC desc;
    desc.flags = BBR_ICON | BBR_NORMAL;
    desc.normal = CResourceID(kButtonIds[i], 1);
    if (!SetButtonImage(i, desc)) return false;
  }
  static const RECT kHalves[2] = {{0, 0, 12, 20}, {12, 0, 24, 20}};
  for (int i = 0; i < 2; ++i) {
    CBitmapButtonRes::RESOURCEDESC desc;
    desc.flags = BBR_NORMAL_RECT | BBR_NORMAL;
    desc.normal = CResourceID(1091, 1);
    desc.normalRect = &kHalves[i];
    if (!SetButtonImage(45 + i, desc)) return false;
  }
  m_fonts.clear();
  m_fonts.resize(UI_FONT_COUNT);
  for (int i = 0; i < UI_FONT_COUNT; ++i) SetFont(i, kFonts[i].face, kFonts[i].style, kFonts[i].size);
  m_iconSet = std::make_unique<CLayerIconSet>();
  return m_iconSet->Load() != 0;
}

void CSharedUIResources::FreeButtonImages() { m_buttonImages.clear(); }

void CSharedUIResources::Free() {
  FreeButtonImages();
  m_fonts.clear();
  m_iconSet.reset();
}

CBitmapButtonRes *CSharedUIResources::GetButtonImage(int index) const {
  return index >= 0 && index < static_cast<int>(m_buttonImages.size()) ? m_buttonImages[static_cast<size_t>(index)].get()
                                                                         : nullptr;
}

UCFont *CSharedUIResources::GetFont(int index) const {
  return index >= 0 && index < static_cast<int>(m_fonts.size()) ? m_fonts[static_cast<size_t>(index)].get() : nullptr;
}

void CSharedUIResources::DrawLayerIcon(HWND, UCGdi *gdi, const RECT &rect, QVLayer *layer,
                                       COLORREF background) const {
  if (!gdi || !layer || !m_iconSet) return;
  CLayerIconQueries &q = CLayerIconSet::Queries();
  gdi->LockPort();
  if (layer->GetLayerClass() == 1)
    if (HBITMAP icon = q.GetModuleIcon(layer)) {
      gdi->RectFill(rect, background);
      DrawCentredBitmap(gdi, rect, icon);
      gdi->UnlockPort();
      return;
    }
  HBITMAP picture = nullptr;
  if (QVLayerUtility::GetLayerTypeToKind(layer) == LAYERKIND_GROUP && q.GetGroupAttribute(layer))
    picture = m_iconSet->GetBitmap(31);
  else if (layer->GetLayerType() != 1)
    picture = m_iconSet->GetKindIcon(CLayerIconSet::GetKindIconIndex(layer));
  if (picture) {
    if (QVLayerUtility::GetLayerTypeToKind(layer) == 259 && q.GetToneKindWord(layer) == 2) background = 0x7F7F7F;
    gdi->RectFill(rect, background);
    DrawCentredBitmap(gdi, rect, picture);
    gdi->FrameRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1, 1, 0xC8C8C8);
  }
  gdi->UnlockPort();
}

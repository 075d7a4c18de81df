/*
 * Opens one popup, shared by small buttons, in which the pen-driven values of the current tool
 * parameter are edited. A fixed table ties each value to the parameter block that holds it and to
 * the flag that says whether the tool offers it. When a button receives a parameter it works out
 * the offered values, sets its own look and passes the list and its tab number to the popup. On a
 * rebuild the popup turns that list into views, which get raw pointers into the parameter's
 * blocks. The parameter must therefore outlive the open popup.
 */
#include "app/palettes/brushcontrolpalette.h"

#include <memory>

#include "app/palettes/brushcontrolview.h"
#include "app/tools/brushparam.h"
#include "app/tools/tooltable.h"
#include "common/window/ucwenv.h"

namespace {

enum Block { kGeneral, kColor, kStroke, kShape, kAirbrush };

struct KindRow {
  uint32_t code;
  UINT titleId;
  Block block;
  uint32_t available;
};

// Rows follow the BRUSHCONTROL_ constants, so an index serves both as constant and as row number.
// The title ids must also run on from 16000 without a gap, because CBrushControlButton::Create
// computes 16000 plus the index instead of reading this table.
constexpr KindRow kKinds[BRUSHCONTROL_KIND_COUNT] = {
    {ToolFourCC("SIZE"), 16000, kGeneral, 0x10000}, {ToolFourCC("OPCY"), 16001, kColor, 0x10000},
    {ToolFourCC("HARD"), 16002, kGeneral, 0x40000}, {ToolFourCC("INTR"), 16003, kStroke, 0x10000},
    {ToolFourCC("RATE"), 16004, kShape, 0x10000},   {ToolFourCC("ORIN"), 16005, kShape, 0x20000},
    {ToolFourCC("SPRY"), 16006, kAirbrush, 0x10000}, {ToolFourCC("DNSY"), 16007, kAirbrush, 0x20000},
};

const CCommonParamBase *blockOf(const BRUSHCONTROLBLOCKS &b, Block block) {
  switch (block) {
    case kGeneral: return b.general;
    case kColor: return b.color;
    case kStroke: return b.stroke;
    case kShape: return b.shape;
    case kAirbrush: return b.airbrush;
  }
  return nullptr;
}

int indexOfKind(uint32_t code) {
  for (int i = 0; i < BRUSHCONTROL_KIND_COUNT; ++i)
    if (kKinds[i].code == code) return i;
  return -1;
}

// A block alone is not enough: its flags must also carry the bit of this kind. Size and hardness
// share the general block, so flags of 0x10000 there offer size but not hardness, which needs
// 0x40000.
bool available(const BRUSHCONTROLBLOCKS &b, int index) {
  const CCommonParamBase *block = blockOf(b, kKinds[index].block);
  return block && (block->GetFlags() & kKinds[index].available);
}

// What a view offers for a kind: which inputs, the minimum edit, the no-input entry; by the tool.
struct Offer {
  uint32_t sources;
  int showMinimum;
  int offerNone;
};

// Tools not named here, and the id 0 that CreateView passes when there is no kind info, take the
// general brush values. For opacity, a pen gets {0, 1, 1}: no sources, the minimum edit shown and
// a list with just the no-input entry.
Offer offerFor(int index, uint32_t tool) {
  const bool pen = tool == ToolFourCC("PEN "), pencil = tool == ToolFourCC("PNCL"),
             magic = tool == ToolFourCC("MAGI"), eraser = tool == ToolFourCC("ERAS");
  const bool lineTool = pen || pencil || magic || eraser;
  switch (index) {
    case BRUSHCONTROL_SIZE:
      if (pen) return {0x10000, 0, 0};
      if (pencil) return {0x10000, 0, 1};
      if (magic) return {0x220000, 0, 1};
      if (eraser) return {0x230000, 0, 1};
      return {0x2B0000, 1, 1};
    case BRUSHCONTROL_OPACITY:
      if (pencil) return {0x10000, 0, 0};
      if (pen || magic || eraser) return {0, 1, 1};
      return {0x2B0000, 1, 1};
    case BRUSHCONTROL_HARDNESS: return {0x2B0000, 1, 1};
    case BRUSHCONTROL_INTERVAL: return {0x280000, 1, 1};
    case BRUSHCONTROL_HEADRATE: return lineTool ? Offer{0x220000, 0, 1} : Offer{0x230000, 1, 1};
    case BRUSHCONTROL_ORIENTATION:
      if (tool == ToolFourCC("CSBR")) return {0xF40000, 1, 1};
      return {0x740000, lineTool ? 0 : 1, 1};
    default: return {0x210000, 1, 1};
  }
}

// The one popup of the buttons, and how many buttons there are.
struct SharedPopup {
  CBrushControlPalette *popup = nullptr;
  int32_t buttons = 0;
};
SharedPopup &shared() {
  static SharedPopup s;
  return s;
}

}  // namespace

uint32_t BrushControlKindCode(int index) {
  return index >= 0 && index < BRUSHCONTROL_KIND_COUNT ? kKinds[index].code : 0;
}

// The result holds addresses inside the parameter, not copies, so edits through it change the
// parameter itself and it is valid only as long as the parameter. Clearing it first makes a failed
// call, including one with a null parameter, leave every pointer null.
bool FindBrushControlBlocks(CToolParam *param, BRUSHCONTROLBLOCKS &out) {
  out = BRUSHCONTROLBLOCKS{};
  if (auto *raster = dynamic_cast<CRasterbrushToolParam *>(param)) {
    out = BRUSHCONTROLBLOCKS{&raster->m_general,  &raster->m_shape,         &raster->m_interval, &raster->m_color,
                             &raster->m_airbrush, &raster->m_pressureCurve, &raster->m_tiltCurve};
    return true;
  }
  if (auto *pen = dynamic_cast<CPenToolParamBase *>(param)) {
    out = BRUSHCONTROLBLOCKS{&pen->m_general,       nullptr,          nullptr, &pen->m_color, nullptr,
                             &pen->m_pressureCurve, &pen->m_tiltCurve};
    out.shape = &pen->m_shape;
    return true;
  }
  return false;
}

CBrushControlParam *GetBrushControlCurve(const BRUSHCONTROLBLOCKS &b, int index) {
  switch (index) {
    case BRUSHCONTROL_SIZE: return b.general ? &b.general->m_sizeControl : nullptr;
    case BRUSHCONTROL_OPACITY: return b.color ? &b.color->m_opacityControl : nullptr;
    case BRUSHCONTROL_HARDNESS: return b.general ? &b.general->m_hardnessControl : nullptr;
    case BRUSHCONTROL_INTERVAL: return b.stroke ? &b.stroke->m_intervalControl : nullptr;
    case BRUSHCONTROL_HEADRATE: return b.shape ? &b.shape->m_rateControl : nullptr;
    case BRUSHCONTROL_ORIENTATION: return b.shape ? &b.shape->m_orientationControl : nullptr;
    case BRUSHCONTROL_SPRAY: return b.airbrush ? &b.airbrush->m_sprayControl : nullptr;
    case BRUSHCONTROL_DENSITY: return b.airbrush ? &b.airbrush->m_densityControl : nullptr;
  }
  return nullptr;
}

// ---- CBrushControlPalette

CBrushControlPalette::CBrushControlPalette() : CPaneContainerPopup(0, nullptr) {
  SetKeepOpen(1);
  m_activeTab = 0;
  m_container.SetViewMode(2);
}

CBrushControlPalette::~CBrushControlPalette() {
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CBrushControlPalette::ResetControls() {
  CPaneContainerPopup::ResetControls();
  RebuildPanes();
}

BOOL CBrushControlPalette::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_NCHITTEST && hwnd == m_hWnd) {
    // The popup keeps the size of its panes: its sizing border only frames it.
    result = DefWindowProc(msg, wParam, lParam);
    // The eight sizing codes are consecutive, HTLEFT 10 to HTBOTTOMRIGHT 17, so one range test
    // catches them. A press on the right edge, 11, is reported as HTBORDER, with which Windows
    // does not start sizing.
    if (result >= HTLEFT && result <= HTBOTTOMRIGHT) result = HTBORDER;
    return TRUE;
  }
  return CPaneContainerPopup::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// Returns null, with nothing added, for an unknown code, a missing block or a failed Create. Until
// AddPane has succeeded the unique_ptr owns the view, so an early return or an exception deletes
// it.
CWBrushControlViewBase *CBrushControlPalette::CreateView(uint32_t kind) {
  const int index = indexOfKind(kind);
  if (index < 0 || !blockOf(m_blocks, kKinds[index].block)) return nullptr;
  std::unique_ptr<CWBrushControlViewBase> view;
  switch (index) {
    case BRUSHCONTROL_SIZE: {
      auto v = std::make_unique<CWBrushSizeControlView>();
      v->m_block = m_blocks.general;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_OPACITY: {
      auto v = std::make_unique<CWBrushOpacityControlView>();
      v->m_block = m_blocks.color;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_HARDNESS: {
      auto v = std::make_unique<CWBrushHardnessControlView>();
      v->m_block = m_blocks.general;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_INTERVAL: {
      auto v = std::make_unique<CWBrushIntervalControlView>();
      v->m_block = m_blocks.stroke;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_HEADRATE: {
      auto v = std::make_unique<CWBrushHeadRateControlView>();
      v->m_block = m_blocks.shape;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_ORIENTATION: {
      auto v = std::make_unique<CWBrushOrientControlView>();
      v->m_block = m_blocks.shape;
      view = std::move(v);
      break;
    }
    case BRUSHCONTROL_SPRAY: {
      auto v = std::make_unique<CWBrushSprayControlView>();
      v->m_block = m_blocks.airbrush;
      view = std::move(v);
      break;
    }
    default: {
      auto v = std::make_unique<CWBrushDensityControlView>();
      v->m_block = m_blocks.airbrush;
      view = std::move(v);
      break;
    }
  }
  const TOOLKINDINFO *info = m_param ? m_param->GetKindInfo() : nullptr;
  const Offer offer = offerFor(index, info ? info->id : 0);
  // Block, parameter and curve are handed over before Create, so they are in place whenever the
  // new dialog fills its controls from them.
  view->Init(offer.showMinimum, m_param, CBrushControlParam(offer.sources), offer.offerNone,
             GetBrushControlCurve(m_blocks, index));
  if (!view->Create(m_hWnd)) return nullptr;
  ::PANEINFO desc{};
  desc.kind = kind;
  desc.style = 3;
  UCString title;
  title.LoadStringA(kKinds[index].titleId);
  std::snprintf(desc.title, sizeof desc.title, "%s", static_cast<const char *>(title));
  try {
    m_container.AddPane(view.get(), desc);
  } catch (...) {
    view->Destroy();
    throw;
  }
  return view.release();
}

// Runs on every reset of the controls. The old views hold pointers into the blocks they were made
// for, so they are destroyed before m_blocks is looked up anew. An unsupported parameter leaves
// the popup with no panes.
void CBrushControlPalette::RebuildPanes() {
  // Takes the focus out of the panes first, so that no edit is destroyed while it holds the
  // keyboard focus.
  if (HWND main = ucwGetMainWnd()) ::SetFocus(main);
  m_container.DestroyAllPanes();
  if (FindBrushControlBlocks(m_param, m_blocks)) {
    // The shared curves are loaded before the views are created, since a view draws its graph from
    // them and would otherwise show the previous parameter's points. Both pointers are set
    // whenever the lookup succeeds.
    SetSharedCurve(CBrushControlParam::kPressure, m_blocks.pressure->points, m_blocks.pressure->count);
    SetSharedCurve(CBrushControlParam::kTilt, m_blocks.tilt->points, m_blocks.tilt->count);
    for (int i = 0; i < m_kinds.GetSize(); ++i)
      if (CWBrushControlViewBase *view = CreateView(m_kinds[i])) {
        view->SetCurveTarget(CBrushControlParam::kPressure, m_blocks.pressure->points, &m_blocks.pressure->count);
        view->SetCurveTarget(CBrushControlParam::kTilt, m_blocks.tilt->points, &m_blocks.tilt->count);
      }
  }
  m_container.SelectTab(m_activeTab);
  ApplyLayout();
  UCString title;
  title.LoadStringA(16020);
  SetTitleText(title);
  Update(0, nullptr);
}

int CBrushControlPaletteObject::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(
      parent, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME | WS_THICKFRAME,
      WS_EX_TOOLWINDOW, 0, nullptr, given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
      given ? rect->right - rect->left : CW_USEDEFAULT, given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

// ---- CBrushControlButton

CBrushControlButton::CBrushControlButton(uint32_t flags) : CBitmapButton(flags) {
  ++shared().buttons;
  SetButtonFlags(0x10000020u);
}

CBrushControlButton::~CBrushControlButton() {
  SharedPopup &s = shared();
  // Closes the popup even when another button opened it, so it cannot stay open for a button that
  // is gone.
  if (s.popup && s.popup->IsOpen()) s.popup->Close();
  if (--s.buttons <= 0) {
    s.buttons = 0;
    delete s.popup;
    s.popup = nullptr;
  }
}

CBrushControlPalette *CBrushControlButton::GetSharedPopup() {
  SharedPopup &s = shared();
  if (!s.popup) s.popup = new CBrushControlPaletteObject;
  return s.popup;
}

CBrushControlPalette *CBrushControlButton::PeekSharedPopup() { return shared().popup; }

// The kind index must be set before this call, because the caption is loaded from it: index 3
// gives string 16003, the interval title.
void CBrushControlButton::Create(CBaseWindow *owner, int id, const RECT &rect) {
  CBitmapButton::Create(owner, id, rect);
  UCString caption;
  caption.LoadStringA(16000u + static_cast<UINT>(m_kindIndex));
  caption += ":";
  const auto add = [&](uint32_t flags, int normal, int hot) {
    RESOURCEDESC d;
    d.flags = flags;
    std::snprintf(d.caption, sizeof d.caption, "%s", static_cast<const char *>(caption));
    if (normal) {
      d.normal = CResourceID(normal, 1);
      d.hot = CResourceID(hot, 1);
    }
    AddResource(d);
  };
  // SetToolParam picks among these by number: 0 is caption only, for a value the tool does not
  // offer, 1 an offered value without a source, 2 one with a source. The order of the calls must
  // match.
  add(BBR_CAPTION, 0, 0);
  add(0x10015u, 20153, 20154);
  add(0x10015u, 20151, 20152);
}

// Calling this with an unchanged parameter still has a use: the offered kinds, tip and image are
// worked out again, while the popup is closed only when the pointer differs.
void CBrushControlButton::SetToolParam(CToolParam *param) {
  CBrushControlPalette *popup = GetSharedPopup();
  if (param != m_param) {
    m_param = param;
    popup->SetToolParam(param);
    if (popup->IsOpen()) popup->Close();
  }
  BRUSHCONTROLBLOCKS blocks;
  if (!FindBrushControlBlocks(param, blocks)) return;
  UCTArray<uint32_t> kinds;
  const int oldImage = GetCurrent();
  const uint32_t oldFlags = GetButtonFlags();
  uint32_t flags = oldFlags;
  // Goes through the whole table although the button shows one kind, because the popup needs the
  // full list and the tab number depends on the kinds before it.
  for (int i = 0; i < BRUSHCONTROL_KIND_COUNT; ++i) {
    const bool offered = available(blocks, i);
    if (offered) kinds.Add(kKinds[i].code);
    if (i != m_kindIndex) continue;
    if (offered) {
      // The tab number counts offered kinds only. If size, opacity and interval are offered but
      // hardness is not, interval has kind index 3 and tab 2.
      m_tabIndex = kinds.GetSize() - 1;
      const CBrushControlParam *curve = GetBrushControlCurve(blocks, i);
      UCString name, format, tip;
      GetControlName(name, curve ? curve->m_flags : 0);
      format.LoadStringA(16021);
      tip.Format(format, static_cast<const char *>(name));
      SetToolTipText(tip, 0, nullptr);
      m_enabled = 1;
      // Source bits lie from 0x10000 up, so a smaller value means no source is chosen, whatever
      // the low bits hold.
      SetCurrent(curve && curve->m_flags >= 0x10000 ? 2 : 1, 0);
      flags = (flags | BB_CAPTION_LEFT) & ~BB_CAPTION_RIGHT;
    } else {
      m_tabIndex = -1;
      SetToolTipText("", 0, nullptr);
      m_enabled = 0;
      SetCurrent(0, 0);
      flags = (flags | BB_CAPTION_RIGHT) & ~BB_CAPTION_LEFT;
    }
  }
  if (!(flags & (BB_HORIZONTAL | BB_VERTICAL))) flags |= BB_HORIZONTAL;
  SetButtonFlags(flags);
  if (GetCurrent() != oldImage || flags != oldFlags) Update();
  popup->SetKinds(kinds);
  popup->SetActiveTabIndex(m_tabIndex);
}

void CBrushControlButton::TogglePopup() {
  CBrushControlPalette *popup = GetSharedPopup();
  if (popup->IsOpen()) {
    popup->Close();
    return;
  }
  // Another button may have been the last to set these on the shared popup, so this button's own
  // are set again before it opens.
  popup->SetToolParam(m_param);
  popup->SetActiveTabIndex(m_tabIndex);
  try {
    popup->Popup(this, SW_SHOW);
  } catch (...) {
    // Opening only ever closes the popup again; the user sees no error for it.
    if (popup->IsOpen()) popup->Close();
  }
}

int CBrushControlButton::OnLButtonDown(POINT pt, int doubleClick) {
  if (!m_enabled) return 1;
  return CBitmapButton::OnLButtonDown(pt, doubleClick);
}

void CBrushControlButton::OnMouseMove(POINT pt) {
  if (m_enabled) CBitmapButton::OnMouseMove(pt);
}

void CBrushControlButton::OnMouseLeave() {
  if (!m_enabled || !m_hot) return;
  m_hot = 0;
  Update();
}

int CBrushControlButton::OnClick() {
  TogglePopup();
  return 0;
}

int CBrushControlButton::OnLongPress() {
  TogglePopup();
  return 1;
}

/*
 * Lets the user name a tool variant and pick its icon, and for the custom brush its kind. Opening
 * the dialog fills the controls from the members; the icon buttons then change the members at
 * once, while the name and kind are read back only in ControlsToData. Two pictures compete for the
 * preview: m_preview, the tool's icon drawn over a colour, and m_image, a loaded picture. Painting
 * prefers m_preview while it is valid, so showing a loaded picture means destroying m_preview
 * first. The custom brush dialog adds its list on top and leaves the rest to the base class.
 */
#include "app/dialogs/toolvariantdlg.h"

#include <algorithm>
#include <new>

#include "app/dialogs/fpidialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "app/controls/offscreenbitmap.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/qvfpimanager.h"
#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kNameLimit = 80;
constexpr int kIconSide = 48;
// The 48-pixel icon plus one pixel on each side for the sunken edge.
constexpr int kPreviewSide = 50;
constexpr COLORREF kTransparent = 0xFF00FF;
constexpr const char *kSeparatorRow = "------------------------------------";

UCString text(unsigned id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// Prefers the tool the manager registers for the variant's kind and falls back to the variant's
// own m_tool. Null when neither is there, and the caller then draws the background alone.
HICON toolIcon(const CToolParam *variant) {
  if (!variant) return nullptr;
  CResourceID icon;
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  const TOOLKINDINFO *kind = variant->GetKindInfo();
  if (CTool *tool = tools && kind ? tools->FindTool(kind->id) : nullptr)
    tool->GetIconID(icon);
  else if (variant->m_tool)
    icon = variant->m_tool->GetIconID();
  else
    return nullptr;
  return LoadIconA(icon.GetModuleHandle(), icon.GetName());
}

// What a failed picture says: its own alert, the memory one, or the last system error when there is one.
void showLoadError(HWND owner, const UCException *error, int outOfMemory) {
  // The alert is raised on a copy because the error arrives as const.
  if (error) {
    UCException copy = *error;
    copy.doAlert(owner);
    return;
  }
  UCAlert alert;
  if (outOfMemory) {
    alert.SetAlertID(UC_ALERT_SYSTEM_ERROR, 8);
  } else {
    const DWORD last = GetLastError();
    // With no system error recorded there is nothing to tell, so no box appears.
    if (!last) return;
    alert.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(last));
  }
  alert.doAlert(owner);
}

}  // namespace

void DrawVariantToolIcon(UCBitmap &bitmap, HWND window, const CToolParam *variant, uint32_t colour) {
  // Starts from an empty bitmap, so if creation fails the bitmap stays invalid and callers can
  // test for that.
  bitmap.Destroy();
  bitmap.Create(window, kIconSide, kIconSide, 24, 1);
  if (!bitmap.IsValid()) return;
  UCGdi *gdi = bitmap.GetGDI(window);
  if (!gdi) return;
  // Only an all-zero value means no colour. Picked black arrives as 0xFF000000, which is not zero,
  // and fills with real black instead of the transparent magenta.
  gdi->RectFill(0, 0, kIconSide, kIconSide, colour ? (colour & 0xFFFFFF) : kTransparent);
  if (HICON icon = toolIcon(variant)) {
    // The system icon size, capped at the picture's side, or 32 if the system reports none. A
    // 32-pixel icon lands at offset 8; a 64-pixel one is drawn at 48 from offset 0.
    const int side = GetSystemMetrics(SM_CXICON) > 0 ? std::min(GetSystemMetrics(SM_CXICON), kIconSide) : 32;
    gdi->DrawIcon((kIconSide - side) / 2, (kIconSide - side) / 2, side, side, icon);
  }
  bitmap.ReleaseGDI(gdi);
}

CWToolVariantDlg::CWToolVariantDlg(const UCFilePath &newFolder, CToolParam *variant)
    : m_faceColor(GetSysColor(COLOR_BTNFACE)), m_newFolder(newFolder), m_variant(variant) {
  SetModule(qvResGetModule());
}

// Leaves m_newFolder empty, which is how the rest of the class knows that an existing variant is
// being changed.
CWToolVariantDlg::CWToolVariantDlg(CToolParam *variant) : m_faceColor(GetSysColor(COLOR_BTNFACE)), m_variant(variant) {
  SetModule(qvResGetModule());
}

CWToolVariantDlg::~CWToolVariantDlg() {
  UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
}

void CWToolVariantDlg::AttachControls() {
  AttachControl(TOOLVARIANT_NAME, m_nameEdit);
  AttachControl(TOOLVARIANT_PREVIEW, m_previewStatic);
  AttachControl(TOOLVARIANT_COLOR, m_colorButton);
  AttachControl(TOOLVARIANT_IMAGE, m_imageButton);
}

int CWToolVariantDlg::DataToControls() {
  SetWindowTextA(m_hWnd, text(m_newFolder.IsEmpty() ? 4975 : 4974).GetStr());
  // A changed variant shows its picture when it has one.
  bool shown = false;
  if (m_newFolder.IsEmpty() && m_variant && !m_variant->m_thumbnailPath.IsEmpty()) {
    // A thumbnail that cannot be read must not keep the dialog from opening; the tool's icon takes
    // its place.
    try {
      m_image = LoadPreviewImage(m_variant->m_thumbnailPath, kIconSide, kIconSide, 0, 0, 1, nullptr);
      shown = m_image != nullptr;
    } catch (...) {
      shown = false;
    }
  }
  // Skipped when the thumbnail loaded: a valid m_preview would hide it in PaintPreview.
  if (!shown) DrawVariantToolIcon(m_preview, m_hWnd, m_variant, m_iconColor);

  m_colorButton.SetStyle(UCWFB_COLOR, 0);
  m_colorButton.SetColor(m_iconColor ? (m_iconColor & 0xFFFFFF) : m_faceColor, 0);
  m_colorButton.SetToolTip(text(15107).GetStr(), 0, m_hWnd);
  m_imageButton.SetStyle(UCWFB_IMAGELEFT, 0);
  m_imageButton.LoadIcon(20006, 0, qvResGetModule());
  m_imageButton.SetToolTip(text(15106).GetStr(), 0, m_hWnd);

  // The template's size is overridden in pixels, so the frame fits the icon whatever the dialog
  // font. The position is kept, converted from screen to dialog coordinates as MoveWindow expects
  // for a child.
  RECT place{};
  ::GetWindowRect(m_previewStatic, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&place), 2);
  ::MoveWindow(m_previewStatic, place.left, place.top, kPreviewSide, kPreviewSide, TRUE);
  // The callers judge the name.
  m_nameEdit.SetValidateEnabled(0);
  // This limits what the user can type or paste; it does not shorten a name set by the program.
  SendMessageA(m_nameEdit, EM_LIMITTEXT, kNameLimit, 0);
  m_nameEdit.SetText(m_name.GetStr());
  CenterWindow();
  return 1;
}

// Reads only the name. The colour, picture path and change flag were already stored by the button
// handlers, so they hold the user's choices even after a cancel.
int CWToolVariantDlg::ControlsToData() {
  m_nameEdit.GetText(m_name);
  return 1;
}

void CWToolVariantDlg::OnColorPicked() {
  // The high byte marks the colour as picked, which tells black (0xFF000000) from no colour (0).
  m_iconColor = (m_colorButton.GetColor() & 0xFFFFFF) | 0xFF000000u;
  DrawVariantToolIcon(m_preview, m_hWnd, m_variant, m_iconColor);
  // The loaded picture stays but is no longer shown: the colour icon is.
  m_imagePath = UCFilePath();
  m_iconChanged = 1;
  ::InvalidateRect(m_previewStatic, nullptr, TRUE);
}

void CWToolVariantDlg::OnLoadImage() {
  CWFPIDialog files(1, m_hWnd, 600);
  if (files.DoModal() != IDOK) return;
  UCFilePath path;
  files.GetFilePath(path, 0);
  UCVOffscreen *image = nullptr;
  try {
    UCWaitCursor wait;
    // Clears any older error code, so that one reported after a failed load comes from the load
    // itself.
    SetLastError(0);
    image = LoadPreviewImage(path, kIconSide, kIconSide, 0, 0, 1, nullptr);
  } catch (UCException &error) {
    showLoadError(m_hWnd, &error, 0);
    return;
  } catch (std::bad_alloc &) {
    showLoadError(m_hWnd, nullptr, 1);
    return;
  } catch (...) {
    showLoadError(m_hWnd, nullptr, 0);
    return;
  }
  // A load can also fail by returning null without throwing; the message then depends on the last
  // system error.
  if (!image) {
    showLoadError(m_hWnd, nullptr, 0);
    return;
  }
  // Nothing is replaced until the new picture is in hand, so a failed load leaves the old preview
  // standing. Destroying m_preview is what brings m_image into view.
  m_preview.Destroy();
  UCVOffscreen::DeleteOffscreen(m_image);
  m_image = image;
  m_imagePath = path;
  ::InvalidateRect(m_previewStatic, nullptr, TRUE);
}

void CWToolVariantDlg::OnClearIcon() {
  UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
  // Colour 0 gives the magenta background, which painting leaves out, so the bare tool icon shows
  // on white.
  DrawVariantToolIcon(m_preview, m_hWnd, m_variant, 0);
  m_imagePath = UCFilePath();
  m_iconChanged = 1;
  m_iconColor = 0;
  m_colorButton.SetColor(m_faceColor, 1);
  ::InvalidateRect(m_previewStatic, nullptr, TRUE);
}

void CWToolVariantDlg::PaintPreview(const DRAWITEMSTRUCT &item) {
  RECT client = item.rcItem;
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  // The frame and picture are composed off screen and copied in one go, which avoids flicker.
  UCBitmap off;
  off.Create(m_hWnd, w, h, 24, 1);
  UCGdi *gdi = off.IsValid() ? off.GetGDI(m_hWnd) : nullptr;
  if (!gdi) return;
  gdi->RectFill(0, 0, w, h, 0xFFFFFF);
  RECT edge{0, 0, w, h};
  DrawEdge(*gdi, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
  DrawEdge(*gdi, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  if (m_preview.IsValid()) {
    const int pw = m_preview.GetWidth(), ph = m_preview.GetHeight();
    // Centres the picture: 48 pixels in a 50-pixel frame start at 1, just inside the edge.
    gdi->TransparentDrawPicture((w - pw) / 2, (h - ph) / 2, pw, ph, m_preview, kTransparent);
  } else if (m_image) {
    const int iw = m_image->GetWidth(), ih = m_image->GetHeight();
    DrawOffscreenScaled(gdi, m_hWnd, m_image, RECT{(w - iw) / 2, (h - ih) / 2, (w - iw) / 2 + iw, (h - ih) / 2 + ih});
  }
  UCGdi target(item.hDC);
  target.DrawGDI(client.left, client.top, w, h, gdi, 0, 0, SRCCOPY);
  // item.hDC is only lent by the draw message, so the wrapper lets go of it before it is
  // destroyed.
  target.Detach();
  off.ReleaseGDI(gdi);
}

BOOL CWToolVariantDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (msg == WM_DRAWITEM && wParam == TOOLVARIANT_PREVIEW) {
    PaintPreview(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    result = TRUE;
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Choosing the colour already shown counts too. The button shows the dialog's face colour
    // while m_iconColor is still 0, so confirming it is a real change from none to that colour.
    if (id == TOOLVARIANT_COLOR && (code == COLORSELECT_CHANGED || code == COLORSELECT_SAME)) {
      OnColorPicked();
      return TRUE;
    }
    if (id == TOOLVARIANT_IMAGE && code == BN_CLICKED) {
      OnLoadImage();
      return TRUE;
    }
    if (id == TOOLVARIANT_CLEAR && code == BN_CLICKED) {
      OnClearIcon();
      return TRUE;
    }
  }
  BOOL handled = FALSE;
  // Other notifications are offered back to the controls that sent them before the base dialog
  // sees them.
  result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  if (handled) return TRUE;
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the custom brush's

CWCustombrushVariantDlg::CWCustombrushVariantDlg(const UCFilePath &newFolder, CToolParam *variant)
    : CWToolVariantDlg(newFolder, variant), m_kinds{0, -1, 2, 1, 4, 3}, m_kind(0) {}

// An existing variant has no copied style to keep, so the list omits kind 0 and the separator and
// preselects kind 2, its first row. Callers can set m_kind before opening the dialog.
CWCustombrushVariantDlg::CWCustombrushVariantDlg(CToolParam *variant)
    : CWToolVariantDlg(variant), m_kinds{2, 1, 4, 3}, m_kind(2) {}

void CWCustombrushVariantDlg::AttachControls() {
  AttachControl(TOOLVARIANT_KIND, m_kindList);
  AttachControl(TOOLVARIANT_KIND_TEXT, m_kindText);
  CWToolVariantDlg::AttachControls();
}

int CWCustombrushVariantDlg::DataToControls() {
  int selected = -1;
  for (size_t row = 0; row < m_kinds.size(); ++row) {
    const int32_t kind = m_kinds[row];
    // Kind 0 keeps the copied variant's style; 1 to 4 are the brush styles.
    const UCString label = kind < 0 ? UCString(kSeparatorRow) : text(15550 + 2 * static_cast<unsigned>(kind));
    m_kindList.AddString(label.GetStr());
    if (selected < 0 && kind == m_kind) selected = static_cast<int>(row);
  }
  // A kind that is not in the list falls back to the first row.
  m_kindList.SetCurSel(selected < 0 ? 0 : selected);
  // Setting the selection from code sends no LBN_SELCHANGE, so the description and the OK button
  // are brought up to date by hand.
  OnKindChanged();
  return CWToolVariantDlg::DataToControls();
}

void CWCustombrushVariantDlg::OnKindChanged() {
  const int row = m_kindList.GetCurSel();
  // No selection, a row out of range and the separator all end as -1, which blanks the description
  // and disables OK. In the list for a new variant that is row 1.
  const int32_t kind = row >= 0 && row < static_cast<int>(m_kinds.size()) ? m_kinds[static_cast<size_t>(row)] : -1;
  SetWindowTextA(m_kindText, kind >= 0 ? text(15551 + 2 * static_cast<unsigned>(kind)).GetStr() : "");
  ::EnableWindow(GetDlgItem(m_hWnd, IDOK), kind >= 0 ? TRUE : FALSE);
}

int CWCustombrushVariantDlg::ControlsToData() {
  const int row = m_kindList.GetCurSel();
  // The separator's -1 is not filtered here; OnKindChanged disables OK on that row for this
  // reason. With no row selected, m_kind keeps its value.
  if (row >= 0 && row < static_cast<int>(m_kinds.size())) m_kind = m_kinds[static_cast<size_t>(row)];
  return CWToolVariantDlg::ControlsToData();
}

BOOL CWCustombrushVariantDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == TOOLVARIANT_KIND && HIWORD(wParam) == LBN_SELCHANGE) {
    OnKindChanged();
    return TRUE;
  }
  return CWToolVariantDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

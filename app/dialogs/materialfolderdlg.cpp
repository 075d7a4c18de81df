/*
 * Turns image files into 58 x 58 icon pictures and runs the dialog that names a material folder
 * and shows its picture. The caller fills in the public fields first; DataToControls then loads
 * name and picture, TakePictureFile swaps in another picture, and ControlsToData checks the name
 * and stores it. Window messages lead to DrawPicture for owner drawing and to ChoosePicture for
 * the button. The picture is held in m_picture or, for the stock one, in m_defaultBitmap, and
 * ReleasePictures empties both before either is set.
 */
#include "app/dialogs/materialfolderdlg.h"

#include <memory>

#include "app/controls/ucwfiledialog.h"
#include "app/materials/browseitem.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "common/window/ucpict.h"
#include "core/plugins/qvfpiinterface.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvimageconvert.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kIconSide = 58;
constexpr double kIconResolution = 600.0;
constexpr int kDefaultPicture = 990;
constexpr int kTextNewFolder = 4006;
constexpr int kTitleNewFolder = 10185;
constexpr int kTitleSettings = 10186;
constexpr unsigned kAlertNameTaken = 0x82800166u;
constexpr unsigned kAlertPathTooLong = 0x808001DAu;
constexpr DWORD kOpenFlags = 0x81004;

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

UCString Text(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

}  // namespace

// The caller owns the result. An image of 200 x 100 is reduced to 58 x 29 and placed at (0, 14),
// since (58 - 29) / 2 rounds down; one of 40 x 30 keeps its size and goes to (9, 14).
UCVOffscreen *MakeIconPicture(UCVOffscreen *image) {
  if (!image) return nullptr;
  const int width = image->GetWidth(), height = image->GetHeight();
  Image icon(UCVOffscreen::CreateOffscreen(24));
  if (!icon) return nullptr;
  icon->Create(ucGetVirtualMemory(), kIconSide, kIconSide, kIconResolution);
  icon->RectFill(UCRect(0, 0, kIconSide, kIconSide), 0, 0xFFFFFF);
  int w = width, h = height;
  if (width > kIconSide - 1 || height > kIconSide - 1) ulCalcThumbSize(width, height, kIconSide, kIconSide, &w, &h);
  // When the reduction leaves a side of zero, nothing is copied and the icon stays plain white.
  if (w > 0 && h > 0)
    icon->ChangeResolution((kIconSide - w) / 2, (kIconSide - h) / 2, w, h, image, 0, 0, width, height,
                           UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  return icon.release();
}

UCVOffscreen *MakeImageIcon(const UCFilePath &path) {
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *reader = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
  if (!reader) return nullptr;
  QVFPIREADREQUEST request;
  request.path = path;
  request.bitCount = 32;
  request.resolution = kIconResolution;
  Image image;
  try {
    image.reset(reader->ReadImage(request));
  } catch (...) {
    return nullptr;
  }
  if (!image) return nullptr;
  // At exactly the icon size the picture read is handed on itself; otherwise MakeIconPicture makes
  // a new one and the picture read is freed on return.
  if (image->GetWidth() == kIconSide && image->GetHeight() == kIconSide) return image.release();
  return MakeIconPicture(image.get());
}

CWMaterialFolderDlg::CWMaterialFolderDlg(uint32_t mode) : m_mode(mode) { SetModule(qvResGetModule()); }

CWMaterialFolderDlg::~CWMaterialFolderDlg() { ReleasePictures(); }

// Sets both pointers to null, so it can run again later, as in the destructor. DrawPicture looks
// at the default bitmap first, so one left behind would hide a newly chosen picture.
void CWMaterialFolderDlg::ReleasePictures() {
  UCVOffscreen::DeleteOffscreen(m_picture);
  m_picture = nullptr;
  if (m_defaultBitmap) DeleteObject(m_defaultBitmap);
  m_defaultBitmap = nullptr;
}

void CWMaterialFolderDlg::AttachControls() { AttachControl(ID_NAME, m_nameEdit); }

int CWMaterialFolderDlg::DataToControls() {
  // Taken before a proposal can fill m_name, so a proposed name does not count as the folder's own
  // in ControlsToData.
  m_currentName = m_name;
  if (m_name.IsEmpty()) {
    // With "New folder" already in the parent, the proposal becomes "New folder(1)".
    UCFilePath proposal(m_parentFolder);
    proposal.CatSubPath(Text(kTextNewFolder).GetStr());
    MakeNumberedCopyPath(proposal);
    proposal.GetFileName(m_name);
  }
  ReleasePictures();
  if (!m_picturePath.IsEmpty() && m_picturePath.IsExistence()) {
    // A file that exists but cannot be decoded leaves both pictures null, and DrawPicture then
    // shows just the white field with its edge.
    try {
      m_picture = qvJPEGToOffscreen(m_picturePath, 0, nullptr);
    } catch (...) {
      m_picture = nullptr;
    }
  } else {
    m_defaultBitmap = ulLoadPictResource(qvResGetModule(), kDefaultPicture);
  }
  m_nameEdit.SetKind(UCWEdit::KIND_FILE_NAME, 0);
  m_nameEdit.SetImeKeepOn(1);
  m_nameEdit.SetText(m_name.GetStr());
  ::SetWindowTextA(m_hWnd, Text(m_mode == MODE_NEW ? kTitleNewFolder : kTitleSettings).GetStr());
  return 1;
}

int CWMaterialFolderDlg::TakePictureFile(const UCFilePath &path) {
  UCVOffscreen *picture = nullptr;
  {
    UCWaitCursor wait;
    picture = MakeImageIcon(path);
  }
  if (!picture) return 0;
  // Only now, with the new picture in hand, is the old one given up; a failed read has returned
  // above and left picture and path as they were.
  ReleasePictures();
  m_picture = picture;
  m_picturePath = path;
  if (m_hWnd) ::InvalidateRect(FindDlgItem(ID_PICTURE), nullptr, FALSE);
  return 1;
}

void CWMaterialFolderDlg::ChoosePicture() {
  UCString filter;
  QVFPIManager *plugins = GetFilePlugIns();
  if (!plugins || !plugins->CreateFilter(filter, QVFPI_TYPE_READ, 1, '|')) return;
  UCWFileDialog dialog;
  dialog.Init(1, filter.GetStr(), kOpenFlags, nullptr, 1, m_hWnd);
  if (dialog.DoModal() != 1) return;
  UCFilePath path;
  dialog.GetFilePath(path, 0);
  TakePictureFile(path);
}

void CWMaterialFolderDlg::DrawPicture(HDC dc, const RECT &rect) const {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // Everything is composed in a memory bitmap and copied over in one step, so the control does not
  // flicker.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP canvas = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(memory, canvas);
  RECT all{0, 0, width, height};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(memory, &all, white);
  DeleteObject(white);
  // The default bitmap is centred at its own size, while m_picture is drawn across the whole
  // field.
  if (m_defaultBitmap) {
    BITMAP info{};
    GetObjectA(m_defaultBitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ was = SelectObject(source, m_defaultBitmap);
    BitBlt(memory, (width - info.bmWidth) / 2, (height - info.bmHeight) / 2, info.bmWidth, info.bmHeight, source, 0, 0,
           SRCCOPY);
    SelectObject(source, was);
    DeleteDC(source);
  } else if (m_picture) {
    UCGdi gdi(memory);
    QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, width, height, m_picture, 0, 0, m_picture->GetWidth(),
                                 m_picture->GetHeight(), 1);
  }
  DrawEdge(memory, &all, BDR_SUNKENINNER | BDR_SUNKENOUTER, BF_RECT);
  BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
  // The canvas has to be out of the DC before it is deleted: GDI does not delete a bitmap that is
  // still selected.
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
}

// Returning 0 refuses the OK with the cleaned name in the edit, and m_name is written only once
// every check has passed. Typing "a/b:c" gives "abc"; a name with nothing left after cleaning
// empties the edit without an alert.
int CWMaterialFolderDlg::ControlsToData() {
  UCString name;
  m_nameEdit.GetText(name);
  name.ConvertFileName();
  if (name.IsEmpty()) {
    m_nameEdit.SetText("");
    return 0;
  }
  UCFilePath candidate(m_parentFolder);
  try {
    candidate.CatSubPath(name.GetStr());
  } catch (UCException &) {
    // A path the file system cannot hold: the person shortens the name.
    m_nameEdit.SetText(name.GetStr());
    UCAlert alert;
    alert.SetAlertID(kAlertPathTooLong, 0);
    alert.doAlert(m_hWnd);
    return 0;
  }
  // A folder keeps its own name: only another entry of the parent refuses it.
  const bool own = m_mode == MODE_SETTINGS && !m_currentName.IsEmpty() && name == m_currentName;
  if (!own && candidate.IsExistence()) {
    m_nameEdit.SetText(name.GetStr());
    UCAlert alert;
    alert.SetAlertID(kAlertNameTaken, 0, name.GetStr());
    alert.doAlert(m_hWnd);
    return 0;
  }
  m_name = name;
  return 1;
}

BOOL CWMaterialFolderDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  if (hwnd == m_hWnd) {
    if (msg == WM_DRAWITEM && wParam == ID_PICTURE) {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      DrawPicture(item->hDC, item->rcItem);
      result = TRUE;
      return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == ID_CHOOSE && HIWORD(wParam) == BN_CLICKED) {
      ChoosePicture();
      result = 0;
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

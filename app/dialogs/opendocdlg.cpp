/*
 * Adds a preview pane to the system's open dialog. A change of selection leads to ShowFile, which
 * starts the worker on a file it can show; the answer arrives as DOCINFO_MESSAGE, OnResult writes
 * the texts and DrawPreview paints from the pointers kept there. These pointers belong to the
 * worker's run, so they are dropped before a new run starts and when the window goes. The run
 * number decides which answer still counts.
 */
#include "app/dialogs/opendocdlg.h"

#include <cstdio>

#include "app/dialogs/pagepreviewctrl.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvbitmap.h"
#include "platform/res/qvres.h"

namespace {

// A pane from a dialog template and the CDM_ messages used in OnSelChange both need the
// OFN_EXPLORER style.
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr int kPathLimit = 200;
constexpr int kTexts[] = {CWOpenDocDlg::ID_RESOLUTION, CWOpenDocDlg::ID_PAGE_SIZE, CWOpenDocDlg::ID_FINISH_SIZE,
                          CWOpenDocDlg::ID_FRAME_SIZE, CWOpenDocDlg::ID_BLEED};

// Tells whether the worker should try the file. The program's own qpg and qst files need no
// plug-in; another type passes only if a plug-in can read it, and with no plug-in manager it is
// refused. A full path of 199 characters passes, one of 200 does not.
bool readable(const UCFilePath &path) {
  if (path.IsEmpty() || !path.IsExistence() || path.IsRoot() || path.IsFolder()) return false;
  if (path.GetFullPathLength() >= kPathLimit) return false;
  if (path.IsExtensionFile("qpg") || path.IsExtensionFile("qst")) return true;
  QVFPIManager *plugins = GetFilePlugIns();
  return plugins && plugins->GetFPIModule(path, QVFPI_TYPE_READ);
}

}  // namespace

CWOpenDocDlg::CWOpenDocDlg(const char *folder, int filterIndex, UINT filterTextId, HWND owner) {
  SetModule(qvResGetModule());
  InitFromResource(1, filterTextId, kOpenFlags, folder, filterIndex, owner);
  SetTemplate(609);
}

CWOpenDocDlg::~CWOpenDocDlg() { m_worker.Stop(); }

void CWOpenDocDlg::OnInitDone() {
  if (HWND notice = GetDlgItem(m_hWnd, ID_NOTICE)) ::ShowWindow(notice, SW_HIDE);
}

// Forgets the pointers without deleting anything, since the pane does not own what they point to.
void CWOpenDocDlg::DropResults() {
  m_pageInfo = nullptr;
  m_thumbnail = nullptr;
  m_imageInfo = nullptr;
}

void CWOpenDocDlg::ClearTexts() {
  for (int id : kTexts) SetDlgItemTextA(m_hWnd, id, "");
}

void CWOpenDocDlg::OnSelChange() {
  char buffer[260] = {};
  // The pane is a child of the system's dialog, which is the window that answers this message. The
  // buffer starts zeroed, so if nothing is written the path is empty and ShowFile clears the pane.
  SendMessageA(GetParent(m_hWnd), CDM_GETFILEPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  ShowFile(UCFilePath(buffer));
}

void CWOpenDocDlg::ShowFile(const UCFilePath &path) {
  // What an earlier run gave goes with it: the new run frees it when it ends.
  DropResults();
  if (readable(path)) {
    // The old texts stay until the answer comes; a repaint in the meantime finds null pointers and
    // draws only the background.
    m_shownRun = m_worker.Start(m_hWnd, path);
    return;
  }
  m_worker.Stop();
  m_shownRun = 0;
  ClearTexts();
  if (HWND notice = GetDlgItem(m_hWnd, ID_NOTICE)) ::ShowWindow(notice, SW_HIDE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWOpenDocDlg::OnResult(uint32_t run, const DOCINFO_RESULT &result) {
  // Drops late answers: if run 5 was followed by run 6, the answer of 5 fails here before its
  // pointers are stored. 0 means that the pane waits for nothing.
  if (run == 0 || run != m_shownRun) return;
  m_pageInfo = result.pageInfo;
  m_thumbnail = result.thumbnail;
  m_imageInfo = result.imageInfo;
  HWND notice = GetDlgItem(m_hWnd, ID_NOTICE);
  if (!result.success) {
    ClearTexts();
    // The notice is for files of an unreadable version; other failures just leave the pane empty.
    if (notice) ::ShowWindow(notice, result.unreadableVersion ? SW_SHOW : SW_HIDE);
  } else if (m_imageInfo) {
    char text[64];
    std::snprintf(text, sizeof text, "%d dpi", static_cast<int>(m_imageInfo->resolution));
    SetDlgItemTextA(m_hWnd, ID_RESOLUTION, text);
    std::snprintf(text, sizeof text, "%d x %d px", m_imageInfo->width, m_imageInfo->height);
    SetDlgItemTextA(m_hWnd, ID_PAGE_SIZE, text);
    // An image has no such sizes, and those of a page shown before must not remain.
    for (int id : {ID_FINISH_SIZE, ID_FRAME_SIZE, ID_BLEED}) SetDlgItemTextA(m_hWnd, id, "");
    if (notice) ::ShowWindow(notice, SW_HIDE);
  } else if (m_pageInfo) {
    char text[64];
    std::snprintf(text, sizeof text, "%d dpi", static_cast<int>(m_pageInfo->GetBaseResolution()));
    SetDlgItemTextA(m_hWnd, ID_RESOLUTION, text);
    const int ids[] = {ID_PAGE_SIZE, ID_FINISH_SIZE, ID_FRAME_SIZE, ID_BLEED};
    // The kind passed to FormatString is also the index into ids, so the order of that array
    // matters.
    for (int kind = 0; kind < 4; ++kind) {
      UCString s;
      m_pageInfo->FormatString(s, kind);
      SetDlgItemTextA(m_hWnd, ids[kind], s.GetStr());
    }
    if (notice) ::ShowWindow(notice, SW_HIDE);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  if (HWND preview = GetDlgItem(m_hWnd, ID_PREVIEW)) ::InvalidateRect(preview, nullptr, TRUE);
}

void CWOpenDocDlg::DrawPreview(const DRAWITEMSTRUCT &item) {
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    FillRect(memory, &box, GetSysColorBrush(COLOR_BTNFACE));
    UCGdi gdi(memory);
    if (m_imageInfo) {
      if (m_thumbnail) {
        UCRect fit;
        fit.CalcDestRect(RECT{0, 0, m_thumbnail->GetWidth(), m_thumbnail->GetHeight()}, box);
        QVBitmap::DrawOffscreenToGDI(&gdi, fit.left, fit.top, fit.Width(), fit.Height(), m_thumbnail, 0, 0,
                                     m_thumbnail->GetWidth(), m_thumbnail->GetHeight(), 1);
      }
    } else if (m_pageInfo) {
      // The thumbnail may be null here; the page is drawn all the same.
      CWPagePreviewCtrl::DrawPage(gdi, *m_pageInfo, box, m_thumbnail);
    }
  });
}

BOOL CWOpenDocDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD map) {
  if (msg == DOCINFO_MESSAGE && lParam) {
    OnResult(static_cast<uint32_t>(wParam), *reinterpret_cast<const DOCINFO_RESULT *>(lParam));
    return TRUE;
  }
  if (msg == WM_DRAWITEM && wParam == ID_PREVIEW) {
    DrawPreview(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    // Tells the system that the item has been drawn.
    result = TRUE;
    return TRUE;
  }
  if (msg == WM_DESTROY) {
    // The worker was given this window's handle, so it is stopped while the window still exists,
    // and before the results are dropped. The message then goes on to the base class.
    m_worker.Stop();
    DropResults();
  }
  return UCWFileDialogImpl::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

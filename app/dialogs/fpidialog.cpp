/*
 * Feeds the preview pane of an open dialog from a worker thread. A selection change reaches
 * ShowFile, which drops the current pictures and starts a run; the worker's answer comes back as
 * FPITHUMBNAIL_MESSAGE, and OnResult takes it only if its run number is still m_shownRun.
 * DrawPreview later paints what OnResult stored. The picture pointers are borrowed from the
 * worker, so Forget has to come before each new run. Around this, the constructor and DoModal load
 * and update the remembered folder and filter.
 */
#include "app/dialogs/fpidialog.h"

#include <cstdio>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/image/ucvoffscreen.h"
#include "common/string/ucstring.h"
#include "common/window/ucgdi.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvbitmap.h"
#include "platform/res/qvres.h"

namespace {

constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER;
constexpr int kTemplate = 623;

// The text is made of pairs, a label and its pattern, each ended by '|'. The fallback serves both
// a missing manager and a CreateFilter that answers zero.
UCString ReadFilter(int typeMask) {
  UCString text;
  QVFPIManager *plugins = GetFilePlugIns();
  // Without a plug-in the dialog still opens, over every file.
  if (!plugins || !plugins->CreateFilter(text, typeMask, 1, '|')) text = "*.*|*.*|";
  return text;
}

}  // namespace

int &CWFPIDialog::PreviewFlag() {
  static int on = 1;
  return on;
}

CWFPIDialog::CWFPIDialog(int typeMask, HWND owner, double resolution, const char *fileName)
    : m_typeMask(typeMask), m_resolution(resolution) {
  SetModule(qvResGetModule());
  // Without a user environment m_initial stays null: the dialog opens with filter 1 and DoModal
  // has nothing to update.
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment())
    m_initial = std::make_unique<CInitialFolder>(CInitialFolder::OPEN_IMAGE, *app->GetUserEnvironment());
  UCString start;
  int filterIndex = 1;
  if (m_initial) {
    m_initial->GetPath().GetFullPath(start);
    filterIndex = m_initial->GetFilterIndex();
  }
  // A given name replaces only the remembered folder; the remembered filter index still applies.
  // An empty name counts as none.
  if (fileName && *fileName) start = fileName;
  Init(1, ReadFilter(typeMask).GetStr(), kOpenFlags, start.IsEmpty() ? nullptr : start.GetStr(), filterIndex, owner);
  SetTemplate(kTemplate);
}

// The remembered folder is saved by its own destructor, when it changed.
CWFPIDialog::~CWFPIDialog() { m_worker.Stop(); }

INT_PTR CWFPIDialog::DoModal() {
  const INT_PTR result = UCWFileDialogImpl::DoModal();
  // Only an accepted dialog updates the folder and filter, so a cancel leaves both as they were.
  if (result == 1 && m_initial) {
    UCFilePath folder;
    GetFolderPath(folder);
    m_initial->SetPath(folder);
    m_initial->SetFilterIndex(GetChosenType());
  }
  return result;
}

void CWFPIDialog::OnInitDone() {
  CheckDlgButton(m_hWnd, ID_SHOW_PREVIEW, PreviewFlag() ? BST_CHECKED : BST_UNCHECKED);
  RECT box{};
  if (HWND preview = GetDlgItem(m_hWnd, ID_PREVIEW)) ::GetClientRect(preview, &box);
  // The worker needs the box before the first run, because the thumbnail rectangle it answers with
  // is used unchanged as a position in the preview. If the control is missing, the box is empty.
  m_worker.SetPreviewBox(UCRect(box.left, box.top, box.right, box.bottom));
  m_worker.SetResolution(m_resolution);
}

void CWFPIDialog::OnSelChange() {
  // Zeroed, so a query that writes nothing leaves an empty path, which ShowFile treats as no file.
  // The query goes to the parent because m_hWnd is the template's pane inside the file dialog.
  char buffer[260] = {};
  SendMessageA(GetParent(m_hWnd), CDM_GETFILEPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  ShowFile(UCFilePath(buffer));
}

void CWFPIDialog::Forget() {
  m_thumbnail = nullptr;
  m_image = nullptr;
  m_colorMode = 3;
  m_thumbnailRect = UCRect();
}

void CWFPIDialog::ShowFile(const UCFilePath &path) {
  // The pictures shown so far belong to the worker's last run, which the next run frees when it posts.
  Forget();
  if (!path.IsEmpty() && path.IsExistence() && !path.IsRoot() && !path.IsFolder()) {
    // The last argument is 1 with the preview off, when only the size is wanted. The old texts
    // stay until the answer arrives.
    m_shownRun = m_worker.Start(m_hWnd, path, PreviewFlag() ? 0 : 1);
    return;
  }
  m_worker.Stop();
  // No run matches 0, so an answer already in the message queue is ignored.
  m_shownRun = 0;
  SetSizeTexts(nullptr);
  RepaintPreview();
}

void CWFPIDialog::SetSizeTexts(const FPITHUMBNAIL_RESULT *result) {
  char width[32] = "", height[32] = "";
  if (result && result->valid) {
    std::snprintf(width, sizeof width, "%d pixel", result->width);
    std::snprintf(height, sizeof height, "%d pixel", result->height);
  }
  SetDlgItemTextA(m_hWnd, ID_WIDTH, width);
  SetDlgItemTextA(m_hWnd, ID_HEIGHT, height);
}

void CWFPIDialog::RepaintPreview() {
  // No erase is asked for, since DrawPreview fills the whole box itself.
  if (HWND preview = GetDlgItem(m_hWnd, ID_PREVIEW)) ::InvalidateRect(preview, nullptr, FALSE);
}

void CWFPIDialog::OnResult(uint32_t run, const FPITHUMBNAIL_RESULT &result) {
  // An answer for a file no longer selected would show pictures its successor is about to free.
  if (run == 0 || run != m_shownRun) return;
  // If run 5 follows run 4, m_shownRun is 5 and a late answer from 4 never gets here. Only
  // pointers are copied; the worker keeps the pictures.
  m_thumbnail = result.thumbnail;
  m_image = result.image;
  m_thumbnailRect = result.thumbnailRect;
  m_colorMode = result.colorMode;
  SetSizeTexts(&result);
  RepaintPreview();
}

void CWFPIDialog::DrawPreview(const DRAWITEMSTRUCT &item) {
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    FillRect(memory, &box, GetSysColorBrush(COLOR_BTNFACE));
    if (PreviewFlag() && m_thumbnail) {
      UCGdi gdi(memory);
      QVBitmap::DrawOffscreenToGDI(&gdi, m_thumbnailRect.left, m_thumbnailRect.top, m_thumbnailRect.Width(),
                                   m_thumbnailRect.Height(), m_thumbnail, 0, 0, m_thumbnail->GetWidth(),
                                   m_thumbnail->GetHeight(), 1);
    }
    // Drawn last so that the frame lies over the edges of a picture that fills the box.
    UCDrawSunkenFrame(memory, box, true);
  });
}

BOOL CWFPIDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                       DWORD map) {
  if (msg == FPITHUMBNAIL_MESSAGE && lParam) {
    OnResult(static_cast<uint32_t>(wParam), *reinterpret_cast<const FPITHUMBNAIL_RESULT *>(lParam));
    return TRUE;
  }
  if (msg == WM_DRAWITEM && wParam == ID_PREVIEW) {
    DrawPreview(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    result = TRUE;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == ID_SHOW_PREVIEW && HIWORD(wParam) == BN_CLICKED) {
    // Set before OnSelChange, because ShowFile reads the flag to choose the kind of run. A run for
    // the size alone brings no picture, hence the fresh start.
    PreviewFlag() = IsDlgButtonChecked(m_hWnd, ID_SHOW_PREVIEW) == BST_CHECKED ? 1 : 0;
    OnSelChange();
    return TRUE;
  }
  if (msg == WM_DESTROY) {
    // The worker is stopped before its pictures are forgotten, while the window it posts to still
    // exists. The message then goes on to the base class.
    m_worker.Stop();
    Forget();
    m_shownRun = 0;
  }
  return UCWFileDialogImpl::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

/*
 * Reads a chosen file's details on a worker thread and hands them to a window by a posted message.
 * Start ends the previous run, records the window and path and launches RunThread, which lets Read
 * fill local records, then copies them into the members and posts their address. m_stop asks a run
 * to end early, and the run number tells the receiver which run a message came from.
 */
#include "app/fileio/docinfothread.h"

#include <memory>

#include "app/fileio/fpiimagereader.h"
#include "app/tools/brushrender.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/string/ucstring.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvpagedocument.h"
#include "core/plugins/qvfpimanager.h"
#include "core/render/qvimageconvert.h"

namespace {

// The first page file in the story folder's visible sub-folders.
int firstStoryPage(UCFilePath &out, const UCFilePath &story) {
  UCFilePath folder;
  story.GetFolderPath(folder);
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (!find.IsFolder() || find.IsHidden() || find.IsParentFolder()) continue;
    UCString name;
    find.GetName(name);
    if (name.GetLength() > 0 && name.GetStr()[0] == '.') continue;
    if (QVPageInfo::GetPageFileFromFolder(out, UCFilePath(find.GetFilePath()))) return 1;
  }
  return 0;
}

struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

}  // namespace

// The worker uses the members, so it must have ended before they are freed.
CDocInfoThread::~CDocInfoThread() {
  Stop();
  FreeResults();
}

std::function<void(const UCFilePath &)> &CDocInfoThread::BeforeRead() {
  static std::function<void(const UCFilePath &)> hook;
  return hook;
}

uint32_t CDocInfoThread::Start(HWND window, const UCFilePath &path) {
  Stop();
  m_window = window;
  m_path = path;
  ++m_run;
  // Cleared only after Stop has waited, or the earlier run could miss its request to end.
  // m_running is raised before the thread exists, so that a quick run's own 0 is not overwritten.
  m_stop.store(0);
  m_running.store(1);
  if (!CreateThread()) m_running.store(0);
  return m_run;
}

void CDocInfoThread::Stop() {
  if (!IsCreateThread()) return;
  if (m_running.load()) m_stop.fetch_add(1);
  WaitForSignal();
  CloseThread();
}

void CDocInfoThread::FreeResults() {
  UCVOffscreen::DeleteOffscreen(m_result.thumbnail);
  // Only the thumbnail is owned; the other pointers lead to members. Clearing the record keeps the
  // next call from deleting the same image again.
  m_result = DOCINFO_RESULT{};
}

void CDocInfoThread::Read(DOCINFO_RESULT &out, QVPageInfo &info, UCVOffscreen *&thumbnail, DOCINFO_IMAGEINFO &image) {
  if (const auto &hook = BeforeRead()) hook(m_path);
  ICFPIAbort abort(&m_stop);
  UCFilePath page;
  if (m_path.IsExtensionFile("qst")) {
    UCString name;
    m_path.GetFileName(name);
    if ((name.GetLength() > 0 && name.GetStr()[0] == '.') || !firstStoryPage(page, m_path)) return;
  } else if (m_path.IsExtensionFile("qpg")) {
    page = m_path;
  } else {
    QVFPIManager *plugins = GetFilePlugIns();
    QVFPIModule *module = plugins ? plugins->GetFPIModule(m_path, QVFPI_TYPE_READ) : nullptr;
    if (!module) return;
    std::unique_ptr<UCVOffscreen, OffscreenDeleter> read(CFPIImageReader(module).Read(m_path, 600, &abort));
    if (!read) return;
    image.width = read->GetWidth();
    image.height = read->GetHeight();
    image.resolution = read->GetResolution();
    out.imageInfo = &image;
    out.success = 1;
    return;
  }
  try {
    QVPageDocument::ReadPageInfo(info, page);
  } catch (UCException &e) {
    // Success stays 0 for either kind of failure, and the result is still posted.
    out.unreadableVersion = e.GetAlertID() == QVALERT_OTHER_BYTE_ORDER;
    return;
  }
  out.pageInfo = &info;
  out.success = 1;
  UCFilePath jpeg = page;
  jpeg.ChangeExtension("jpg");
  if (jpeg.IsExistence()) thumbnail = qvJPEGToOffscreen(jpeg, 0, &abort);
  out.thumbnail = thumbnail;
}

int CDocInfoThread::RunThread(void *) {
  DOCINFO_RESULT fresh;
  QVPageInfo info;
  UCVOffscreen *thumbnail = nullptr;
  DOCINFO_IMAGEINFO image;
  try {
    Read(fresh, info, thumbnail, image);
  } catch (...) {
    // A file no reader takes shows nothing.
    UCVOffscreen::DeleteOffscreen(thumbnail);
    thumbnail = nullptr;
    fresh = DOCINFO_RESULT{};
  }
  // A stopped run frees its own thumbnail, leaves the earlier results alone and posts nothing.
  if (m_stop.load()) {
    UCVOffscreen::DeleteOffscreen(thumbnail);
    m_running.store(0);
    return 0;
  }
  // The earlier results go only now: until this run posts, the dialog may still draw them.
  FreeResults();
  m_pageInfo = info;
  m_imageInfo = image;
  m_result = fresh;
  // Read pointed these at locals of this function, which end with it, so they are turned to the
  // members' copies.
  if (fresh.pageInfo) m_result.pageInfo = &m_pageInfo;
  if (fresh.imageInfo) m_result.imageInfo = &m_imageInfo;
  m_result.thumbnail = thumbnail;
  m_running.store(0);
  ::PostMessageA(m_window, DOCINFO_MESSAGE, m_run, reinterpret_cast<LPARAM>(&m_result));
  return 0;
}

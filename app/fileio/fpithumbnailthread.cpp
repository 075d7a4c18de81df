/*
 * Runs a plug-in read on a worker thread and posts the outcome to a window. Start ends any earlier
 * run, stores the parameters and creates the thread; RunThread has Read fill a local record, and
 * only a run that was not stopped moves that record into m_result and posts its address.
 * Cancelling goes through m_stop: Stop raises it, the reader gets it wrapped in the abort object,
 * and Read and RunThread test it between steps. The worker reads the box and resolution without a
 * lock, so they are to be set before Start.
 */
#include "app/fileio/fpithumbnailthread.h"

#include <memory>

#include "app/commands/layerrecords.h"
#include "app/fileio/fpiimagereader.h"
#include "app/tools/brushrender.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpiinterface.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/ulw/ulmath.h"

namespace {

struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, OffscreenDeleter>;

}  // namespace

CFPIThumbnailThread::~CFPIThumbnailThread() {
  // The worker writes m_result, so it must have ended before the results are freed.
  Stop();
  FreeResults();
}

std::function<void(const UCFilePath &, IUCAbort *)> &CFPIThumbnailThread::BeforeRead() {
  static std::function<void(const UCFilePath &, IUCAbort *)> hook;
  return hook;
}

uint32_t CFPIThumbnailThread::Start(HWND window, const UCFilePath &path, int mode) {
  Stop();
  m_window = window;
  m_path = path;
  m_mode = mode;
  ++m_run;
  // A stop meant for the run before never ends this one.
  m_stop.store(0);
  // Set before the thread exists: a short run may clear it before CreateThread returns, and
  // setting it later would leave it at 1.
  m_running.store(1);
  if (!CreateThread()) m_running.store(0);
  return m_run;
}

void CFPIThumbnailThread::Stop() {
  if (!IsCreateThread()) return;
  if (m_running.load()) m_stop.fetch_add(1);
  WaitForSignal();
  CloseThread();
}

void CFPIThumbnailThread::FreeResults() {
  UCVOffscreen::DeleteOffscreen(m_result.thumbnail);
  UCVOffscreen::DeleteOffscreen(m_result.image);
  m_result = FPITHUMBNAIL_RESULT{};
}

// Each early return leaves out.valid at 0, and RunThread still posts that record unless the run
// was stopped.
void CFPIThumbnailThread::Read(FPITHUMBNAIL_RESULT &out, IUCAbort *abort) {
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *module = plugins ? plugins->GetFPIModule(m_path, 0) : nullptr;
  if (!module) return;
  if (const auto &hook = BeforeRead()) hook(m_path, abort);
  CFPIImageReader reader(module);
  if (m_mode) {
    _FILEPLUGINRECORD record{};
    if (!reader.GetFileInfo(m_path, &record, reinterpret_cast<intptr_t>(abort))) return;
    out.width = record.width;
    out.height = record.height;
    out.valid = 1;
    return;
  }
  READFILE_INFO request;
  request.path = m_path;
  request.resolution = m_resolution;
  request.bitCount = 0;
  request.progress = 0;
  request.abort = reinterpret_cast<intptr_t>(abort);
  Image image(reader.Read(request));
  if (!image || m_stop.load()) return;
  const int boxWidth = m_box.Width(), boxHeight = m_box.Height();
  int tw = image->GetWidth(), th = image->GetHeight();
  // An image smaller than the box keeps its size and stands centred.
  if (tw > boxWidth || th > boxHeight) ulCalcThumbSize(image->GetWidth(), image->GetHeight(), boxWidth, boxHeight, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  Image thumbnail(UCVOffscreen::CreateOffscreen(24));
  thumbnail->Create(ucGetVirtualMemory(), tw, th, m_resolution);
  thumbnail->ChangeResolution(0, 0, tw, th, image.get(), 0, 0, image->GetWidth(), image->GetHeight(),
                              UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  out.width = image->GetWidth();
  out.height = image->GetHeight();
  out.colorMode = request.colorModeRead;
  // A 64 x 48 image in the box (10, 10)-(210, 110) gets left = 10 + (200 - 64) / 2 = 78 and top =
  // 10 + (100 - 48) / 2 = 36.
  const int left = m_box.left + (boxWidth - tw) / 2, top = m_box.top + (boxHeight - th) / 2;
  out.thumbnailRect = UCRect(left, top, left + tw, top + th);
  // Ownership passes to the record only here, so an exception before this point frees both images
  // through their holders.
  out.image = image.release();
  out.thumbnail = thumbnail.release();
  out.valid = 1;
}

int CFPIThumbnailThread::RunThread(void *) {
  FPITHUMBNAIL_RESULT fresh;
  ICFPIAbort abort(&m_stop);
  try {
    Read(fresh, &abort);
  } catch (...) {
    // A file the plug-in cannot read shows nothing.
    UCVOffscreen::DeleteOffscreen(fresh.thumbnail);
    UCVOffscreen::DeleteOffscreen(fresh.image);
    fresh = FPITHUMBNAIL_RESULT{};
  }
  // A stopped run leaves m_result as it was, so the picture of the run before stays usable.
  if (m_stop.load()) {
    UCVOffscreen::DeleteOffscreen(fresh.thumbnail);
    UCVOffscreen::DeleteOffscreen(fresh.image);
    m_running.store(0);
    return 0;
  }
  // The earlier results go only now: until this run posts, the dialog may still draw them.
  FreeResults();
  m_result = fresh;
  m_running.store(0);
  ::PostMessageA(m_window, FPITHUMBNAIL_MESSAGE, m_run, reinterpret_cast<LPARAM>(&m_result));
  return 0;
}

#include "app/tools/qvfpimanager.h"

#include <strings.h>

#include <cstdio>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulmath.h"

namespace {

class JPEGModule : public QVFPIModule {
 public:
  JPEGModule() : QVFPIModule(QVFPI_TYPE_READ, {"jpg", "jpeg"}) {}
  UCVOffscreen *ReadImage(const UCFilePath &path, double resolution, IUCAbort *abort) override {
    int error = 0;
    UCVOffscreen *image = qvJPEGToOffscreen(path, -1, abort, &error);
    if (!image) ucThrowError(error ? error : int(UC_ERR_FILE_FORMAT));
    if (resolution > 0) image->SetResolution(resolution);
    return image;
  }
};

}  // namespace

bool QVFPIModule::HasExtension(const char *extension) const {
  if (!extension) return false;
  for (const std::string &e : m_extensions)
    if (strcasecmp(e.c_str(), extension) == 0) return true;
  return false;
}

QVFPITestModule::QVFPITestModule(uint32_t type, std::vector<std::string> extensions, int width, int height)
    : QVFPIModule(type, std::move(extensions)), m_width(width), m_height(height) {}

UCVOffscreen *QVFPITestModule::ReadImage(const UCFilePath &path, double resolution, IUCAbort *) {
  ++reads;
  if (!path.IsExistence()) return nullptr;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(8);
  if (!image) ucThrowError(8);
  try {
    image->Create(ucGetVirtualMemory(), m_width, m_height, resolution > 0 ? resolution : 600);
    image->RectFill(UCRect(0, 0, m_width, m_height), 0, 0x808080);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

int QVFPITestModule::WriteImage(const UCFilePath &path, UCVOffscreen *image) {
  if (!(GetType() & QVFPI_TYPE_WRITE) || !image) return 0;
  FILE *f = fopen(static_cast<const char *>(path), "wb");
  if (!f) return 0;
  fprintf(f, "image %d x %d\n", image->GetWidth(), image->GetHeight());
  const bool ok = fclose(f) == 0;
  if (ok) ++writes;
  return ok ? 1 : 0;
}

QVFPIManager::QVFPIManager() { m_modules.emplace_back(new JPEGModule); }
QVFPIManager::~QVFPIManager() = default;

void QVFPIManager::AddModule(QVFPIModule *module) {
  if (module) m_modules.emplace_back(module);
}

int QVFPIManager::GetFPICount(uint32_t mask) const {
  int n = 0;
  for (const auto &m : m_modules) n += m->Matches(mask);
  return n;
}

QVFPIModule *QVFPIManager::GetFPIModule(int index, uint32_t mask) const {
  for (const auto &m : m_modules)
    if (m->Matches(mask) && index-- == 0) return m.get();
  return nullptr;
}

QVFPIModule *QVFPIManager::GetFPIModule(const UCFilePath &path, uint32_t mask) const {
  for (const auto &m : m_modules) {
    if (!m->Matches(mask)) continue;
    for (const std::string &e : m->GetExtensions())
      if (path.IsExtensionFile(e.c_str())) return m.get();
  }
  return nullptr;
}

QVFPIManager *GetFilePlugIns() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_fpiManager : nullptr;
}

void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight) {
  const double scale = imageWidth > imageHeight ? static_cast<double>(targetWidth) / imageWidth
                                                : static_cast<double>(targetHeight) / imageHeight;
  width = ulDouble2Int(imageWidth * scale);
  height = ulDouble2Int(imageHeight * scale);
  left = targetWidth - (targetWidth + width) / 2;
  top = targetHeight - (targetHeight + height) / 2;
}

QVImageReadAbort::QVImageReadAbort(int limitMilliseconds)
    : m_limited(limitMilliseconds > 0),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds)) {}

int QVImageReadAbort::IsAbort() {
  if (m_limited) return std::chrono::steady_clock::now() >= m_deadline ? 1 : 0;
  return m_person.CheckAbort();
}

UCVOffscreen *ReadPreviewJPEG(const UCFilePath &path) {
  try {
    if (path.IsEmpty() || path.IsExistence() != 1) return nullptr;
    QVImageReadAbort limit(QV_PREVIEW_READ_LIMIT_MS);
    return qvJPEGToOffscreen(path, -1, &limit);
  } catch (...) {
    return nullptr;
  }
}

UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepRatio, IUCAbort *abort) {
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *module = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
  if (!module) return nullptr;
  UCVOffscreen *image = module->ReadImage(path, 600, abort);
  if (!image) return nullptr;
  int tw = width ? width : image->GetWidth();
  if (maxWidth && maxWidth < tw) tw = maxWidth;
  int th = height ? height : image->GetHeight();
  if (maxHeight && maxHeight < th) th = maxHeight;
  if (tw == image->GetWidth() && th == image->GetHeight()) return image;
  UCVOffscreen *fitted = nullptr;
  try {
    fitted = UCVOffscreen::CreateOffscreen(image->GetBitCount());
    if (!fitted) ucThrowError(8);
    fitted->Create(ucGetVirtualMemory(), tw, th, image->GetResolution());
    fitted->RectFill(UCRect(0, 0, tw, th), 0, 0xffffff);
    int left = 0, top = 0, w = tw, h = th;
    if (keepRatio) PreviewFitRect(left, top, w, h, image->GetWidth(), image->GetHeight(), tw, th);
    fitted->ChangeResolution(left, top, w, h, image, 0, 0, image->GetWidth(), image->GetHeight(),
                             UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(fitted);
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  UCVOffscreen::DeleteOffscreen(image);
  return fitted;
}

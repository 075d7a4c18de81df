#include "app/tools/qvfpimanager.h"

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
  UCVOffscreen *ReadImage(const UCFilePath &path, double resolution) override {
    UCVOffscreen *image = qvJPEGToOffscreen(path, -1, nullptr);
    if (image && resolution > 0) image->SetResolution(resolution);
    return image;
  }
};

}  // namespace

QVFPIManager::QVFPIManager() : m_jpeg(new JPEGModule) {}
QVFPIManager::~QVFPIManager() { delete m_jpeg; }

QVFPIModule *QVFPIManager::GetFPIModule(const UCFilePath &path, int kind) {
  if (kind != 1) return nullptr;
  return path.IsExtensionFile("jpg") || path.IsExtensionFile("jpeg") ? m_jpeg : nullptr;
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

UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepAspect) {
  QVMain *main = QVMain::GetMain();
  QVFPIManager *plugins = main ? main->m_fpiManager : nullptr;
  QVFPIModule *module = plugins ? plugins->GetFPIModule(path, 1) : nullptr;
  if (!module) return nullptr;
  UCVOffscreen *image = module->ReadImage(path, 600);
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
    if (keepAspect) PreviewFitRect(left, top, w, h, image->GetWidth(), image->GetHeight(), tw, th);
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

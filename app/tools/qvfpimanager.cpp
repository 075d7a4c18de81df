/*
 * Turns picture files into offscreens for lists and previews. LoadPreviewImage finds a plug-in for
 * the path, reads the picture and, if the wanted size differs, draws it into a second offscreen
 * placed by PreviewFitRect; errors reach its caller. ReadPreviewJPEG bypasses the plug-ins, reads
 * under a time limit and turns every exception into null.
 */
#include "app/tools/qvfpimanager.h"

#include <strings.h>

#include <cstdio>

#include "app/fileio/fpiimagereader.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulmath.h"

void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight) {
  // The longer image side sets the scale, and a square image goes by height. 40 x 20 into 30 x 30
  // gives 0.75, so 30 x 15.
  const double scale = imageWidth > imageHeight ? static_cast<double>(targetWidth) / imageWidth
                                                : static_cast<double>(targetHeight) / imageHeight;
  width = ulDouble2Int(imageWidth * scale);
  height = ulDouble2Int(imageHeight * scale);
  // Halving the sum rounds down, so an odd spare pixel goes to the left or top: height 15 in 30
  // gives 30 - 22 = 8 above and 7 below.
  left = targetWidth - (targetWidth + width) / 2;
  top = targetHeight - (targetHeight + height) / 2;
}

QVImageReadAbort::QVImageReadAbort(int limitMilliseconds)
    : m_limited(limitMilliseconds > 0),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds)) {}

// The time runs from construction, so an object with a limit serves one read.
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
  UCVOffscreen *image = CFPIImageReader(module).Read(path, 600, abort);
  if (!image) return nullptr;
  // A width or height of 0 means the picture's own, and a maximum of 0 means no cap. For a 40 x 20
  // picture, width 100 with maximum 25 gives 25, and height 0 with maximum 10 gives 10.
  int tw = width ? width : image->GetWidth();
  if (maxWidth && maxWidth < tw) tw = maxWidth;
  int th = height ? height : image->GetHeight();
  if (maxHeight && maxHeight < th) th = maxHeight;
  // Nothing to scale: the picture that was read goes to the caller itself.
  if (tw == image->GetWidth() && th == image->GetHeight()) return image;
  UCVOffscreen *fitted = nullptr;
  try {
    fitted = UCVOffscreen::CreateOffscreen(image->GetBitCount());
    if (!fitted) ucThrowError(8);
    fitted->Create(ucGetVirtualMemory(), tw, th, image->GetResolution());
    // Paints the whole area first, since a keep-ratio picture may cover only part of it.
    fitted->RectFill(UCRect(0, 0, tw, th), 0, 0xffffff);
    int left = 0, top = 0, w = tw, h = th;
    if (keepRatio) PreviewFitRect(left, top, w, h, image->GetWidth(), image->GetHeight(), tw, th);
    fitted->ChangeResolution(left, top, w, h, image, 0, 0, image->GetWidth(), image->GetHeight(),
                             UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  } catch (...) {
    // The caller gets no pointer when this throws, so both images are released here; fitted is
    // still null if its creation failed.
    UCVOffscreen::DeleteOffscreen(fitted);
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  UCVOffscreen::DeleteOffscreen(image);
  return fitted;
}

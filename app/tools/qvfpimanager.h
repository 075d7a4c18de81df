// Pictures the program reads through the file-format plug-ins for its lists and previews, and the abort
// such reads poll.
#pragma once

#include <chrono>

#include "common/thread/ucabort.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/plugins/qvfpimanager.h"

class UCFilePath;
class UCVOffscreen;

// What an image read on the interface thread polls. Without a limit: the person's abort, as long
// operations check it. With one: only the time, for pictures read inside a paint, which must neither
// pump messages nor hold the window for long.
class QVImageReadAbort : public IUCAbort {
 public:
  explicit QVImageReadAbort(int limitMilliseconds = 0);
  int IsAbort() override;

 private:
  UCAbort m_person{0};
  int m_limited;
  std::chrono::steady_clock::time_point m_deadline;
};

// How long a picture shown only as a preview may take to read; a slower one is not shown.
inline constexpr int QV_PREVIEW_READ_LIMIT_MS = 250;

// A JPEG shown only as a preview, read on the interface thread within the preview limit: null when it is
// missing, damaged, refused or too slow.
UCVOffscreen *ReadPreviewJPEG(const UCFilePath &path);

// A picture file fitted for a list: see the preset previews. Null when nothing claims the file; errors of
// the file are raised.
UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepRatio, IUCAbort *abort);
// The rectangle a keep-ratio fit scales the image into.
void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight);

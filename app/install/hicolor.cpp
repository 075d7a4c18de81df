// Writes the program's icon and its file types' icons into a hicolor icon theme folder, from the icon
// resources: each theme size takes the image of that size, else the next larger one scaled down.
//   qvhicolor <resource list> <theme folder>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/res/tool/manifest.h"

namespace {

// The Windows resource types RT_ICON, a single image, and RT_GROUP_ICON, the directory that lists
// the images of one icon.
constexpr unsigned kTypeIcon = 3, kTypeGroupIcon = 14;

// An icon group is matched by id and name together: a numbered one has an empty name, a named one
// has id 0.
struct Target {
  unsigned id;
  const char *name;
  const char *context;
  const char *file;
};
constexpr Target kTargets[] = {
    {126, "", "apps", "quillvessel"},
    {0, "QSTFILE", "mimetypes", "application-x-quillvessel-story"},
    {0, "QPGFILE", "mimetypes", "application-x-quillvessel-page"},
};
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

unsigned Word(const std::vector<unsigned char> &b, size_t at) { return b[at] | (b[at + 1] << 8); }
// Little endian; the top byte is widened to unsigned first, as shifting it by 24 could overflow an
// int.
int32_t Dword(const std::vector<unsigned char> &b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The colour rows of a 32-bit icon image, bottom up, blue first; the mask after them is not needed.
QImage FromIconDib(const std::vector<unsigned char> &dib) {
  if (dib.size() < 40) return QImage();
  // The header's height counts the colour rows and the mask rows, so a 32 by 32 icon says 64.
  const int w = Dword(dib, 4), h = Dword(dib, 8) / 2;
  // A 32 by 32 image needs 40 + 4096 = 4136 bytes; size_t keeps the product from overflowing int.
  if (w <= 0 || h <= 0 || Word(dib, 14) != 32 || dib.size() < 40 + size_t(w) * h * 4) return QImage();
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(h - 1 - y), &dib[40 + size_t(y) * w * 4], size_t(w) * 4);
  return image;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvhicolor <resource list> <theme folder>\n");
    return 2;
  }
  qvrc::Compiled compiled;
  std::string error;
  if (!qvrc::CompileManifest(argv[1], compiled, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The map points into compiled.resources, which must not change while it is in use.
  std::map<unsigned, const qvrc::Resource *> images;
  for (const qvrc::Resource &r : compiled.resources)
    if (r.module == "qvwRes" && r.typeId == kTypeIcon) images[r.id] = &r;
  for (const Target &t : kTargets) {
    std::map<int, QImage> bySize;
    for (const qvrc::Resource &r : compiled.resources) {
      if (r.module != "qvwRes" || r.typeId != kTypeGroupIcon || r.id != t.id || r.name != t.name) continue;
      for (unsigned i = 0, n = Word(r.bytes, 4); i < n; ++i) {
        // Entries of 14 bytes follow a 6-byte header, with the image id at byte 12 of each; the
        // second entry's id is at 6 + 14 + 12 = 32.
        const auto found = images.find(Word(r.bytes, 6 + i * 14 + 12));
        if (found == images.end()) continue;
        const QImage image = FromIconDib(found->second->bytes);
        // Keyed by width, so a later image of the same width replaces the earlier one.
        if (!image.isNull()) bySize[image.width()] = image;
      }
    }
    if (bySize.empty()) {
      std::fprintf(stderr, "%s: no icon %s%s\n", argv[1], t.name, *t.name ? "" : std::to_string(t.id).c_str());
      return 1;
    }
    for (int size : kSizes) {
      // With images of 16, 32 and 48, size 24 takes the 32 and size 256, past the largest,
      // enlarges the 48.
      const auto source = bySize.lower_bound(size);
      const QImage &from = source == bySize.end() ? bySize.rbegin()->second : source->second;
      const QImage image = from.width() == size ? from
                                                : from.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QString folder = QString("%1/%2x%2/%3").arg(argv[2]).arg(size).arg(t.context);
      const QString file = folder + "/" + t.file + ".png";
      // mkpath also succeeds when the folder is already there.
      if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
      }
    }
  }
  return 0;
}

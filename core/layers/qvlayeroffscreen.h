// Reduced copies of a layer's image (mip levels) for small zooms, and the layer palette's thumbnail.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"

class QVLayer;
class QVPageInfo;
class UCArchive;
class UCGdi;
class UCVOffscreen;

class QVLayerOffscreen {
 public:
  QVLayerOffscreen() = default;
  QVLayerOffscreen(const QVLayerOffscreen &) = delete;
  QVLayerOffscreen &operator=(const QVLayerOffscreen &) = delete;
  ~QVLayerOffscreen() { Destroy(); }

  void Destroy();
  int GetCount() const { return m_levels.GetSize(); }
  // Null outside 0 to count - 1.
  UCVOffscreen *GetLowOffscrImage(int index) const;
  // Takes the image and files it by resolution; a level of the same resolution is replaced.
  void SetLowOffscreenImage(UCVOffscreen *image);
  // One section: the count, then each level as an image stream. A damaged section raises 0x2001000B
  // and keeps the levels held before.
  void Read(UCArchive &ar);
  void Write(UCArchive &ar) const;
  virtual uint64_t GetUsedMemory(int inMemoryOnly) const;
  // One level at the page's lowest resolution, when the source stands at one of the page's resolutions.
  void CreateMipmap(UCVOffscreen *source, const QVPageInfo *page);
  // Exchanges the levels of the two.
  void Swap(QVLayerOffscreen &other);

 private:
  UCTArray<UCVOffscreen *> m_levels;
};

class QVLayerThumbnail {
 public:
  QVLayerThumbnail() = default;
  // The plain fields are copied; the image stays with its owner.
  QVLayerThumbnail(const QVLayerThumbnail &src);
  QVLayerThumbnail &operator=(const QVLayerThumbnail &src);
  virtual ~QVLayerThumbnail();

  // A new image of the thumbnail's bit count at 150 pixels per inch.
  int Create(int width, int height);
  void Destroy();
  // 0 when the layer makes no thumbnails or there is no image.
  int Render(QVLayer *layer);
  void DrawGDI(UCGdi *gdi, int x, int y);
  int IsModified(int stamp) const { return stamp != m_stamp; }
  void SetModified(int stamp) { m_stamp = stamp; }

  int GetRenderedLayerID() const { return m_renderedLayerID; }
  UCVOffscreen *GetImage() const { return m_image; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitCount() const { return m_bitCount; }
  void SetBitCount(int bits) { m_bitCount = bits; }

 private:
  int m_renderedLayerID = -1;
  UCVOffscreen *m_image = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_bitCount = 32;
  int m_stamp = -1;
};

/*
 * Saves a raster layer's image, puts it back before a filter draws again, and converts page
 * positions to layer pixels. Initialize takes the copy and sets the render level; RecoverLayer
 * picks the full, half or quarter copy that fits the level, making the reduced ones on first need;
 * Finalize gives the layer its resolution back and drops the copies. The three images are owned
 * here, while the layers, the new filter and the selection are borrowed. Position results follow
 * the layer's current resolution, and so the render level.
 */
#include "core/plugins/qvfilter.h"

#include <cmath>
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvselectarea.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfilterlines.h"
#include "core/plugins/qvfiltervanishingpoint.h"

namespace {

struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using OwnedImage = std::unique_ptr<UCVOffscreen, OffscreenDeleter>;

OwnedImage NewImage(int bits, int width, int height, double resolution) {
  OwnedImage image(UCVOffscreen::CreateOffscreen(bits));
  if (image) image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Takes the pointer by reference to null it, so that Finalize followed by the destructor does not
// delete an image twice.
void Release(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}

}  // namespace

UCString qvFilterText(uint32_t id) {
  UCString text;
  qvLoadCoreText(text, id);
  return text;
}

// The caller owns the new filter.
QVFilter *QVFilter::CreateFilter(uint32_t kind) {
  switch (kind) {
    case QVFILTER_FOCUS_LINE: return new QVFilterConcentrateLine;
    case QVFILTER_VANISHING_POINT: return new QVFilterVanishingPoint;
    case QVFILTER_SPEED_LINE: return new QVFilterStreamLine;
    default: return nullptr;
  }
}

UCVOffscreen *QVFilter::CreateAndChangeResolution(UCVOffscreen *source, int kind) {
  if (!source) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  OwnedImage image = NewImage(source->GetBitCount(), w, h, source->GetResolution());
  if (!image) return nullptr;
  UCVOffscreenAutoLock from(source, 0), to(image.get(), 1);
  // An image too small to reduce is left out: a width of 3 gives 3 / 4 = 0 for kind 4, and the new
  // image is returned without a reduction in it.
  if (kind == 2 && w / 2 > 0 && h / 2 > 0) image->ChangeResolutionHalf(0, 0, w / 2, h / 2, source, 0, 0, 0);
  if (kind == 4 && w / 4 > 0 && h / 4 > 0) image->ChangeResolutionQuarter(0, 0, w / 4, h / 4, source, 0, 0, 0);
  return image.release();
}

QVFilter::~QVFilter() { DeleteImages(); }

void QVFilter::DeleteImages() {
  Release(m_savedImage);
  Release(m_halfImage);
  Release(m_quarterImage);
}

void QVFilter::Initialize(QVBitmapLayer *layer, QVBitmapLayer *currentLayer, QVFilter *newFilter,
                          const UCRect &pageRect, double pageResolution, QVSelectArea *selectArea, int renderLevel) {
  m_layer = layer;
  m_currentLayer = currentLayer;
  m_newFilter = newFilter;
  m_pageRect = pageRect;
  m_pageResolution = pageResolution;
  m_renderLevel = renderLevel;
  // Must be read before SetRenderLevel lowers the layer's resolution. For the same reason, a
  // filter left at a reduced level needs Finalize before it is initialized again: a 600 ppi layer
  // at level 1 would otherwise be remembered as 300.
  m_savedResolution = layer ? layer->GetResolution() : 0;
  m_selectArea = qvEffectiveSelection(selectArea);
  // The reduced copies go together with the saved image, since they were made from it and would
  // bring back the old picture.
  DeleteImages();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (image) {
    OwnedImage saved = NewImage(image->GetBitCount(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    if (!saved) ucThrowError(8);
    {
      UCVOffscreenAutoLock from(image, 0), to(saved.get(), 1);
      saved->CopyAll(image);
    }
    m_savedImage = saved.release();
  }
  SetRenderLevel(renderLevel);
}

void QVFilter::SetRenderLevel(int level) {
  if (!m_layer) return;
  m_renderLevel = level;
  // Works from the saved resolution, so changing levels does not add up: 600 gives 300 at level 1
  // and 150 at level 2, even straight from level 1. Other levels, 3 among them, give the full
  // value. The pixels are not touched until RecoverLayer runs.
  const double scale = level == 1 ? 0.5 : level == 2 ? 0.25 : 1.0;
  const double r = m_savedResolution * scale;
  m_layer->SetResolution(r);
  if (UCVOffscreen *image = m_layer->GetOffscreenImage()) image->SetResolution(r);
}

UCVOffscreen *QVFilter::Reduced(int kind) {
  UCVOffscreen *image = CreateAndChangeResolution(m_savedImage, kind);
  if (image) ++m_reductions;
  return image;
}

void QVFilter::RecoverLayer() {
  UCVOffscreen *image = m_layer ? m_layer->GetOffscreenImage() : nullptr;
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  // Clearing comes before the check for a saved image, as it needs none.
  if (m_clearLayer) {
    image->DestroyAllBlock();
    return;
  }
  if (!m_savedImage) return;
  UCVOffscreen *from = nullptr;
  // A layer at its saved resolution gets the full image whatever the level says. This also covers
  // levels outside 0 to 3, which SetRenderLevel scales by 1.
  if (m_savedImage->GetResolution() == m_layer->GetResolution()) {
    from = m_savedImage;
  } else if (m_renderLevel == 1) {
    if (!m_halfImage) m_halfImage = Reduced(2);
    from = m_halfImage;
  } else if (m_renderLevel == 2) {
    if (!m_quarterImage) m_quarterImage = Reduced(4);
    from = m_quarterImage;
  } else if (m_renderLevel == 0 || m_renderLevel == 3) {
    from = m_savedImage;
  }
  // When a reduced copy could not be made, the layer keeps its present content, because its blocks
  // are destroyed further down.
  if (!from) return;
  UCVOffscreenAutoLock source(from, 0);
  image->DestroyAllBlock();
  image->CopyAll(from);
}

void QVFilter::Finalize() {
  if (m_layer) {
    // Restores the resolution but not the pixels, which stay as the last run left them. The layer
    // pointer is kept as well, so positions can still be converted afterwards.
    m_layer->SetResolution(m_savedResolution);
    if (UCVOffscreen *image = m_layer->GetOffscreenImage()) image->SetResolution(m_savedResolution);
  }
  DeleteImages();
  m_selectArea = nullptr;
}

// Carries over settings between filters without touching the target's layer, selection, saved
// resolution or images, unlike CopyBase.
void QVFilter::Copy(const QVFilter &source) {
  m_pageRect = source.m_pageRect;
  m_pageResolution = source.m_pageResolution;
  m_clearLayer = source.m_clearLayer;
  m_renderLevel = source.m_renderLevel;
}

// Leaves out the three images, which each filter deletes itself, and the two counters. A filter
// built this way shares the source's layer but counts as not initialized.
void QVFilter::CopyBase(const QVFilter &source) {
  m_layer = source.m_layer;
  m_currentLayer = source.m_currentLayer;
  m_newFilter = source.m_newFilter;
  m_pageRect = source.m_pageRect;
  m_pageResolution = source.m_pageResolution;
  m_savedResolution = source.m_savedResolution;
  m_clearLayer = source.m_clearLayer;
  m_renderLevel = source.m_renderLevel;
  m_selectArea = source.m_selectArea;
  m_initOffset = source.m_initOffset;
  m_initOpen = source.m_initOpen;
  m_modify = source.m_modify;
}

QVFilter &QVFilter::operator=(const QVFilter &source) {
  if (this == &source) return *this;
  DeleteImages();
  CopyBase(source);
  return *this;
}

// Judged by the current resolution, so a 1200 ppi layer qualifies while it runs at level 1, that
// is at 600.
int QVFilter::CanOverSampling() const { return m_layer && m_layer->GetResolution() <= 720.0 ? 1 : 0; }

double QVFilter::OffsetResolution() const {
  if (!m_layer) return 0;
  const double own = m_layer->GetOffsetResolution();
  return own > 0 ? own : m_layer->GetDocumentOffsetResolution();
}

UCPoint QVFilter::PageToLayer(const UCPoint &pt) const {
  if (!m_layer || m_pageResolution <= 0) return pt;
  const double r = m_layer->GetResolution(), R = m_pageResolution, q = OffsetResolution();
  const UCPoint &o = m_layer->GetOffset();
  // Page pixels are scaled by r / R, and the offset is brought from its own resolution q to layer
  // pixels. With r = 300, R = 600, q = 1200 and offset (10, 20), the point (101, -7) gives 50.5 -
  // 2.5 = 48 and -3.5 - 5 = -8.5, cut towards zero to -8.
  const double ox = q > 0 ? r * o.x / q : 0, oy = q > 0 ? r * o.y / q : 0;
  return UCPoint(static_cast<int>(std::trunc(r / R * pt.x - ox)), static_cast<int>(std::trunc(r / R * pt.y - oy)));
}

UCRect QVFilter::PageToLayer(const UCRect &rect) const {
  const UCPoint a = PageToLayer(UCPoint(rect.left, rect.top)), b = PageToLayer(UCPoint(rect.right, rect.bottom));
  UCRect out(a.x, a.y, b.x, b.y);
  // The corners are converted one by one, so a rectangle given with swapped corners is still
  // swapped here.
  out.NormalizeRect();
  return out;
}

// Brings the offset from the layer's offset resolution to page pixels: 10 at 1200 becomes 5 on a
// 600 ppi page. Without a layer or a usable resolution the stored offset is returned as it is.
UCPoint QVFilter::GetInitOffsetOnPage() const {
  const double q = OffsetResolution();
  if (q <= 0) return m_initOffset;
  return UCPoint(static_cast<int>(std::trunc(m_initOffset.x * m_pageResolution / q)),
                 static_cast<int>(std::trunc(m_initOffset.y * m_pageResolution / q)));
}

int QVFilterParam::RegQueryValueA(UCRegKey &key) { return key.GetValue(m_name, "Name"); }

void QVFilterParam::RegSetValueA(UCRegKey &key) const { key.SetValue(m_name.GetStr(), "Name"); }

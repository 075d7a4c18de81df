/*
 * Creates filters by type, ties one to its layers and page, draws it and copies its settings. A
 * caller takes an object from CreateFilter, passes the layers and page rectangle to Initialize,
 * then runs DoFilter, which works from those stored members. Working images belong to a single
 * object: copying leaves them out, and Finalize, assignment and the destructor release them
 * through DeleteImages.
 */
#include "core/layers/qvfilter.h"

#include <algorithm>
#include <initializer_list>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvfilterlines.h"
#include "core/layers/qvlayer.h"
#include "common/pref/ucregkey.h"

// The vanishing point uses QVFilter itself, whose constructor is protected, so this member
// function can build it where outside code cannot. The caller owns the result.
QVFilter *QVFilter::CreateFilter(uint32_t type) {
  if (type == QVFILTER_FOCUS_LINE) return new QVFilterConcentrateLine;
  if (type == QVFILTER_SPEED_LINE) return new QVFilterStreamLine;
  if (type == QVFILTER_VANISHING_POINT) return new QVFilter(type);
  return nullptr;
}

void QVFilter::Initialize(QVLayer *work, QVLayer *layer, QVFilter *newFilter, const UCRect &pageRect,
                          double resolution, void *, void *) {
  m_layer = work;
  m_currentLayer = layer;
  m_newFilter = newFilter;
  m_pageRect = pageRect;
  m_pageResolution = resolution;
}

void QVFilter::DoFilter(int) {
  ++m_renders;
  UCVOffscreen *image = m_layer ? m_layer->GetOffscreenImage() : nullptr;
  if (!image) return;
  const UCRect bounds = image->GetRect();
  const int y = m_pageRect.top + m_pageRect.Height() / 2;
  if (y < bounds.top || y >= bounds.bottom) return;
  // The mark covers the middle half of the page, cut to the image: a page from 0 to 1000 gives 250
  // to 750, and an image ending at 600 stops it there.
  const int from = std::max(bounds.left, m_pageRect.left + m_pageRect.Width() / 4);
  const int to = std::min(bounds.right, m_pageRect.right - m_pageRect.Width() / 4);
  UCVOffscreenAutoLock lock(image, 1);
  for (int x = from; x < to; ++x) {
    image->MoveCursor(x, y);
    image->Set32BitColor(m_fullColor);
  }
  m_modified = 1;
}

void QVFilter::Finalize() { DeleteImages(); }

void QVFilter::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    m_data.Read(ar);
  else
    m_data.Write(ar);
}

void QVFilter::Copy(const QVFilter &source) { *this = source; }

QVFilter::~QVFilter() { DeleteImages(); }

void QVFilter::DeleteImages() {
  // Goes over the members' addresses so that it can null them; when the destructor follows
  // Finalize, nothing is deleted twice.
  for (UCVOffscreen **image : {&m_initImage, &m_workImage, &m_workImage2}) {
    if (*image) UCVOffscreen::DeleteOffscreen(*image);
    *image = nullptr;
  }
}

// The image pointers keep their null defaults, and m_renders starts again from 0.
QVFilter::QVFilter(const QVFilter &source)
    : m_layer(source.m_layer),
      m_currentLayer(source.m_currentLayer),
      m_newFilter(source.m_newFilter),
      m_pageRect(source.m_pageRect),
      m_pageResolution(source.m_pageResolution),
      m_secondResolution(source.m_secondResolution),
      m_clearLayer(source.m_clearLayer),
      m_renderLevel(source.m_renderLevel),
      m_initOffset(source.m_initOffset),
      m_initialOpen(source.m_initialOpen),
      m_modified(source.m_modified),
      m_editMode(source.m_editMode),
      m_ctrlPos(source.m_ctrlPos),
      m_fullColor(source.m_fullColor),
      m_type(source.m_type),
      m_data(source.m_data) {}

QVFilter &QVFilter::operator=(const QVFilter &source) {
  // Without this test, assigning a filter to itself would delete its own working images.
  if (this == &source) return *this;
  DeleteImages();
  m_layer = source.m_layer;
  m_currentLayer = source.m_currentLayer;
  m_newFilter = source.m_newFilter;
  m_pageRect = source.m_pageRect;
  m_pageResolution = source.m_pageResolution;
  m_secondResolution = source.m_secondResolution;
  m_clearLayer = source.m_clearLayer;
  m_renderLevel = source.m_renderLevel;
  m_initOffset = source.m_initOffset;
  m_editMode = source.m_editMode;
  m_ctrlPos = source.m_ctrlPos;
  m_initialOpen = source.m_initialOpen;
  m_modified = source.m_modified;
  m_fullColor = source.m_fullColor;
  m_type = source.m_type;
  m_data = source.m_data;
  return *this;
}

int QVFilterParam::RegQueryValueA(UCRegKey &key) { return key.GetValue(m_name, "Name"); }

void QVFilterParam::RegSetValueA(UCRegKey &key) const { key.SetValue(m_name.GetStr(), "Name"); }

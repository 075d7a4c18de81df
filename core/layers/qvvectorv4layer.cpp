/*
 * Draws strokes held in units of 1/16 pixel into the layer's image, and serves display from that
 * image or from the strokes themselves. The index is built over the store and the drawer over the
 * index, so a stroke has to be indexed before a drawing can find it. Changes of size or position
 * therefore go through store, index and image in that order. A drawing is an Initialize, a render
 * call and a Finalize, aimed at the layer's own image or at another one.
 */
#include "core/layers/qvvectorv4layer.h"

#include <cstring>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/geometry/ucmatrix2d.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/vector/qvrasvecintersect.h"
#include "core/vector/qvvec4cut.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4search.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_VECTOR_V4, qvMakeLayer<QVVectorV4Layer>);

// Null while there is no QVMain, so both readers below answer 0 then. It is looked up on each
// call, so a toggle counts from the next drawing on.
const QVVectorSetting *Setting() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_vectorSetting : nullptr;
}

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

ImagePtr NewImage(int bitCount, int width, int height, double resolution) {
  ImagePtr image(UCVOffscreen::CreateOffscreen(bitCount));
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Draws with the drawer and finalises it whatever happens.
template <class Fn>
void WithDrawer(QVVec4Draw *draw, Fn fn) {
  try {
    fn();
  } catch (...) {
    // Rethrown so that Render can put the layer's own image back when a drawing fails halfway.
    draw->Finalize();
    throw;
  }
  draw->Finalize();
}
}  // namespace

int qvVectorAntiAlias() {
  const QVVectorSetting *s = Setting();
  return s ? s->IsAntiAlias() : 0;
}

int qvVectorCenterLine() {
  const QVVectorSetting *s = Setting();
  return s ? s->IsCenterLine() : 0;
}

QVVectorV4Layer::QVVectorV4Layer() {
  SetLayerType(QVKIND_VECTOR_V4);
  SetPrintability(1);
}

QVVectorV4Layer::~QVVectorV4Layer() { Destroy(); }

int QVVectorV4Layer::CanColorize() const { return m_canColorize == 1 && GetBitCount() != 32; }

// The new chain is complete before the old one is deleted, so a read that throws on a damaged
// archive leaves the strokes the layer had. The archive may be null unless readFrom is set.
void QVVectorV4Layer::MakeEngine(int readFrom, UCArchive *ar) {
  auto store = std::make_unique<QVVec4DataBase>(this);
  store->InitList();
  if (readFrom) {
    store->SerializeListHead(*ar);
    store->SerializeList(*ar);
  }
  auto search = std::make_unique<QVVec4Search>(store.get());
  search->Init(GetWidth() * 16, GetHeight() * 16);
  if (readFrom) search->BuildData();
  auto draw = std::make_unique<QVVec4Draw>(search.get());
  delete m_search;
  delete m_dataBase;
  delete m_draw;
  m_dataBase = store.release();
  m_search = search.release();
  m_draw = draw.release();
}

// Needs an existing engine; callers test m_dataBase first, which is set together with m_search.
// Without this step the index would keep strokes under their former places.
void QVVectorV4Layer::ReindexForSize() {
  m_search->Init(GetWidth() * 16, GetHeight() * 16);
  m_search->BuildData();
}

// The new image is made before the old one goes, so a failure there changes nothing. Pixels are
// not carried over: the caller sets the new size first and draws afterwards.
void QVVectorV4Layer::ReplaceImage(int bitCount) {
  ImagePtr image = NewImage(bitCount, GetWidth(), GetHeight(), GetResolution());
  if (UCVOffscreen *old = GetOffscreenImage()) UCVOffscreen::DeleteOffscreen(old);
  SetOffscreenImage(image.release());
  SetBitCount(bitCount);
}

// The engine comes last because its index takes the layer's size. A second call replaces the
// stroke store with an empty one.
void QVVectorV4Layer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  if (bitCount == 2 && qvVectorAntiAlias()) bitCount = 16;
  QVBitmapFolderLayer::Create(width, height, bitCount, resolution, name);
  MakeEngine(0, nullptr);
}

void QVVectorV4Layer::Destroy() {
  delete m_search;
  m_search = nullptr;
  delete m_dataBase;
  m_dataBase = nullptr;
  delete m_draw;
  m_draw = nullptr;
  QVFolderLayer::Destroy();
}

void QVVectorV4Layer::ReadSelf(UCArchive &ar) {
  QVBitmapFolderLayer::ReadSelf(ar);
  MakeEngine(1, &ar);
}

void QVVectorV4Layer::WriteSelf(UCArchive &ar) {
  QVBitmapFolderLayer::WriteSelf(ar);
  // A layer without an engine still writes an empty store, because ReadSelf expects a head and a
  // list after the base section.
  if (!m_dataBase) MakeEngine(0, nullptr);
  m_dataBase->SerializeListHead(ar);
  m_dataBase->SerializeList(ar);
}

// ---- drawing ----------------------------------------------------------------------------------------

void QVVectorV4Layer::DrawOffscreen(const UCRect &rect, const int *antiAlias) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !m_draw) return;
  // ChangeAntiAlias passes its own flag, which may differ from the setting.
  const int aa = antiAlias ? *antiAlias : qvVectorAntiAlias();
  const int mode = aa ? AntiAliasMode(GetBitCount()) : 0;
  m_draw->Initialize(image, 1);
  WithDrawer(m_draw, [&] { m_draw->RenderNormal(rect, aa, mode); });
}

void QVVectorV4Layer::RenderToOtherOffscreen(UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  if (!dst || !m_draw) return;
  const int aa = dst->GetBitCount() < 8 ? 0 : qvVectorAntiAlias();
  const int mode = aa ? AntiAliasMode(GetBitCount()) : 0;
  const double dstRes = dst->GetResolution();
  const double r = dstRes / GetOffsetResolution();
  UCMatrix2D m;
  // A 600 dpi layer on a 1200 dpi target scales by 1200 / 9600 = 0.125, so unit 168, the middle of
  // pixel 10, lands at 21. The offset is added after scaling, being in target pixels already.
  m.Scale(dstRes / (GetResolution() * 16), dstRes / (GetResolution() * 16));
  m.Transfer(GetOffset().x * r, GetOffset().y * r);
  m_draw->Initialize(dst, 0);
  WithDrawer(m_draw, [&] {
    if (IsColorize()) m_draw->SetLayerColor(GetMainColor(), GetSubColor());
    m_draw->RenderTransform(info.targetRect, m, aa, mode);
  });
}

void QVVectorV4Layer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!dst) return;
  // A finer target gets the strokes at its own resolution; "not at or below" also takes NaN.
  if (m_dummyLayer == 0 && !(dst->GetResolution() <= GetResolution())) {
    // A temporary image stands in for the layer's own while the raster code runs. The offset is
    // already drawn into it, so the layer's offset is zeroed to keep it from counting twice.
    UCVOffscreen *own = GetOffscreenImage();
    const UCPoint offset = GetOffset();
    ImagePtr temp = NewImage(GetBitCount() == 16 ? 32 : GetBitCount(), dst->GetWidth(), dst->GetHeight(),
                             dst->GetResolution());
    try {
      RenderToOtherOffscreen(temp.get(), info);
      // Only lent: temp deletes this image at the end of the block, so both ways out must restore
      // the old pointer first.
      SetOffscreenImage(temp.get());
      SetOffset(UCPoint(0, 0));
      QVBitmapLayer::Render(dst, view, info);
    } catch (...) {
      SetOffscreenImage(own);
      SetOffset(offset);
      throw;
    }
    SetOffscreenImage(own);
    SetOffset(offset);
    return;
  }
  QVBitmapLayer::Render(dst, view, info);
}

void QVVectorV4Layer::RenderCenterLine(UCVOffscreen *dst, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!dst || !m_draw || !IsVisibility()) return;
  const double ratio = GetResolution() / dst->GetResolution();
  const UCPoint p = GetRealOffset();
  UCMatrix2D m;
  const bool useMatrix = ratio != 1 || p.x != 0 || p.y != 0;
  if (useMatrix) {
    // Here the offset is added in vector units and scaled with the strokes, the reverse of the
    // order in RenderToOtherOffscreen.
    m.Transfer(p.x * 16.0, p.y * 16.0);
    m.Scale(1 / (ratio * 16), 1 / (ratio * 16));
  }
  m_draw->Initialize(dst, 0);
  WithDrawer(m_draw, [&] { m_draw->RenderCenterLine(info.targetRect, useMatrix ? &m : nullptr, 0); });
}

void QVVectorV4Layer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) {
  if (!bitmap || !view || !m_draw || !IsVisibility() || view->GetViewMode() != 0) return;
  if (!qvVectorCenterLine() && !m_vectorSelect) return;
  // Vector units to layer pixels, to page pixels, to the window the overlay bitmap covers.
  UCMatrix2D m;
  m.Scale(0.0625, 0.0625);
  UCMatrix2D toPage;
  view->GetLayerMatrix(toPage, this);
  m *= toPage;
  view->MultiplyPageToWindow(m);
  m_draw->Initialize(bitmap);
  WithDrawer(m_draw, [&] {
    if (IsColorize()) m_draw->SetLayerColor(GetMainColor(), GetSubColor());
    // While a selection is on, the last argument limits the lines to the selected strokes.
    m_draw->RenderCenterLine(area, &m, m_vectorSelect);
  });
}

// ---- size, depth and moves --------------------------------------------------------------------------

UCPoint QVVectorV4Layer::ExtensionOffscr(UCRect rect, UCPoint move) {
  const int w0 = GetWidth(), h0 = GetHeight();
  const UCPoint shift = QVBitmapLayer::ExtensionOffscr(rect, move);
  if (!m_dataBase) return shift;
  // Growth to the left or top gives a negative shift. With -64 the strokes move by +1024 units, or
  // 64 pixels, and stay over their old pixels.
  m_dataBase->Offset(UCPoint(-shift.x * 16, -shift.y * 16));
  m_orgRect.OffsetRect(-shift.x, -shift.y);
  ReindexForSize();
  const int w = GetWidth(), h = GetHeight();
  // Each grown side is one band in the new coordinates: an old width of 300 and a shift of -64
  // start the right band at 364.
  if (shift.x < 0) DrawOffscreen(UCRect(0, 0, -shift.x, h), nullptr);
  if (shift.y < 0) DrawOffscreen(UCRect(0, 0, w, -shift.y), nullptr);
  if (rect.right > w0) DrawOffscreen(UCRect(w0 - shift.x, 0, w, h), nullptr);
  if (rect.bottom > h0) DrawOffscreen(UCRect(0, h0 - shift.y, w, h), nullptr);
  return shift;
}

void QVVectorV4Layer::ChangeAntiAlias(int antiAlias) {
  PushModify();
  const int bits = GetBitCount();
  int wanted = bits;
  if (bits < 32) {
    if (antiAlias && bits == 2) wanted = 16;
    if (!antiAlias && bits == 16) wanted = 2;
  }
  // The image is replaced only for a new depth, but the redraw follows in either case.
  if (wanted != bits) ReplaceImage(wanted);
  DrawOffscreen(UCRect(0, 0, GetWidth(), GetHeight()), &antiAlias);
}

void QVVectorV4Layer::ResetSize(int width, int height, const UCPoint &shift, const UCPoint &offset) {
  if (!m_dataBase) return;
  // The shift is in layer pixels, so 5 becomes 80 units. Size and offset are set before the calls
  // below, which read them from the layer.
  m_dataBase->Offset(UCPoint(shift.x * 16, shift.y * 16));
  SetWidth(width);
  SetHeight(height);
  SetOffset(offset);
  ReindexForSize();
  ReplaceImage(GetBitCount());
  InitOrgOffset();
  DrawOffscreen(UCRect(0, 0, width, height), nullptr);
}

void QVVectorV4Layer::InitOrgOffset() {
  m_orgOffset = GetOffset();
  m_orgRect.SetRect(0, 0, GetWidth(), GetHeight());
}

void QVVectorV4Layer::ClearVectorSelect() {
  // The mark is taken off the strokes too; otherwise old marks would show again at the next
  // selection.
  if (m_dataBase)
    for (QVVStroke *s = m_dataBase->GetStroke().GetHead(); s; s = s->next) s->type &= ~0x10000u;
  m_vectorSelect = 0;
}

void QVVectorV4Layer::DeleteAllData(int reset) {
  if (!m_dataBase) return;
  if (reset) {
    // The index is emptied before the strokes go, so that it does not refer to deleted ones. The
    // other branch keeps this order.
    m_search->Release();
    m_dataBase->ClearList();
    m_dataBase->InitList();
    m_search->Init(GetWidth() * 16, GetHeight() * 16);
    return;
  }
  m_search->ClearData();
  m_dataBase->GetStroke().RemoveAll();
  m_dataBase->GetPenHead().RemoveAll();
}

// ---- copies -------------------------------------------------------------------------------------------

QVLayer *QVVectorV4Layer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // The base class gets 0 for the white mode, since white is dealt with below. A result of another
  // class is returned untouched.
  std::unique_ptr<QVLayer> made(QVBitmapFolderLayer::CopyLayer(copyImage, page, 0, addCopySuffix));
  auto *copy = dynamic_cast<QVVectorV4Layer *>(made.get());
  if (!copy) return made.release();
  if (!copy->m_dataBase) copy->MakeEngine(0, nullptr);
  if (!copyImage || !m_dataBase) return made.release();

  const UCPoint from = GetRealOffset(), to = copy->GetRealOffset();
  const bool useMatrix = GetResolution() != copy->GetResolution() || from.x != to.x || from.y != to.y;
  UCMatrix2D m;
  if (useMatrix) {
    const double k = copy->GetResolution() / GetResolution();
    // Source offset in, scale, target offset out. From 600 to 1200 dpi with offsets 10 and 20,
    // unit 168 gives (168 + 160) * 2 - 320 = 336, which is pixel 21 of the copy.
    m.Transfer(from.x * 16.0, from.y * 16.0);
    m.Scale(k, k);
    m.Transfer(-to.x * 16.0, -to.y * 16.0);
  }
  QVVEC4OPERATION::CopyAllStroke(m_dataBase, copy->m_search, useMatrix ? &m : nullptr, 1, whiteMode ? 1 : 0);
  copy->m_vectorSelect = m_vectorSelect;

  if (whiteMode) {
    ImagePtr mask;
    try {
      // Leaving out white strokes alone would bring back the ink they covered. The mask marks the
      // white pixels of the copied image, and the strokes are cut along it.
      mask = NewImage(1, copy->GetWidth(), copy->GetHeight(), copy->GetResolution());
      UCVOffscreen *image = copy->GetOffscreenImage();
      if (image) {
        UCVOffscreenAutoLock src(image, 0);
        UCVOffscreenAutoLock dst(mask.get(), 1);
        UCBlockGetter blocks(image, image->GetRect(), 1);
        const int rowA = image->GetBlockRowBytes(), rowM = mask->GetBlockRowBytes();
        const bool raw = image->GetBitCount() == 32;
        UCRect piece;
        while (blocks.GetNextBlock(piece)) {
          image->MoveCursor(piece.left, piece.top);
          const unsigned char *a = image->GetCurrentAddress();
          if (!a) continue;
          // A mask byte holds eight pixels, high bit first, so the row pointer starts at a
          // multiple of 8. For left = 13, x0 is 8 and the first pixel sets 0x80 >> 5 = 0x04.
          const int x0 = piece.left & ~7;
          mask->MoveCursor(x0, piece.top);
          unsigned char *m = mask->GetCurrentAddress();
          if (!m) continue;
          for (int y = piece.top; y < piece.bottom; ++y, a += rowA, m += rowM) {
            // White paint of the other depths (2-bit white, opaque 16-bit white) reads as 32-bit white too.
            if (!raw) image->MoveCursor(piece.left, y);
            for (int x = piece.left; x < piece.right; ++x) {
              uint32_t v;
              if (raw) {
                std::memcpy(&v, a + 4 * (x - piece.left), 4);
              } else {
                v = image->Get32BitColor();
                image->NextCursorX();
              }
              if (v == UCVOffscreen::ccrWhite32Bit && UCVOffscreen::cbNotTransmit1Bit)
                m[(x - x0) >> 3] |= static_cast<unsigned char>(0x80 >> ((x - x0) & 7));
            }
          }
        }
      }
      tagRECT extent{};
      if (mask->GetExtentBlock(extent)) {
        QVVec4Cut cut;
        cut.SetIntersectAreaByOffscr(mask.get(), copy->GetResolution(), nullptr, nullptr);
        UCRect changed;
        cut.CutLineInOffscreen(copy->m_search, 0, changed, nullptr, nullptr, 0);
      }
    } catch (...) {
      // The copy keeps every stroke when white cannot be cut away.
    }
  }
  // A plain copy at the same place and resolution keeps the copied pixels, including ink no stroke
  // accounts for.
  if (useMatrix || whiteMode) {
    const int aa = qvVectorAntiAlias();
    copy->m_draw->Initialize(copy->GetOffscreenImage(), 1);
    WithDrawer(copy->m_draw, [&] {
      copy->m_draw->RenderNormal(UCRect(0, 0, copy->GetWidth(), copy->GetHeight()), aa,
                                 aa ? AntiAliasMode(copy->GetBitCount()) : 0);
    });
  }
  return made.release();
}

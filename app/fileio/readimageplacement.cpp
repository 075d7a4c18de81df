#include "app/fileio/readimageplacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/commands/layerrecords.h"
#include "app/fileio/readimagepos.h"
#include "app/filters/filterthreshold.h"
#include "app/filters/layerfilterapply.h"
#include "app/history/domanager.h"
#include "app/history/doitemlayer.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/color/uclookuptable.h"
#include "common/resource/ucstringresource.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpagedocument.h"
#include "app/filters/filter2dlt.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/vector/qvresolvetransform.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulmem.h"

namespace readimage {

void CollectTree(QVPageDocument *page, QVLayer *layer, QVLayerPtrArray &out) {
  page->GetLayerArray()->GetLowerIndentLayer(layer, 1, out);
}

void RemoveTree(QVPageDocument *page, QVLayerPtrArray &tree) {
  for (int i = tree.GetSize() - 1; i >= 0; --i) page->DeleteLayer(tree[i], 1);
  tree.SetSize(0);
}

void RecordAdded(CPageDocHandler *handler, QVPageDocument *page, QVLayerPtrArray &layers, int nameId,
                 QVLayer *replaced) {
  auto *group = new CDoItemMulti(handler);
  try {
    group->SetNameById(nameId);
    // The group redoes its records in the order they were added and the recorder adds them from the
    // end of the list: handed top first, the layers come back bottom first, each into its own place.
    QVLayerPtrArray topFirst;
    for (int i = layers.GetSize() - 1; i >= 0; --i) topFirst.Add(layers[i]);
    CDoItemRestoreLayer::RecordAddedLayers(handler, topFirst, group, 0);
    // Last in, first undone: the replaced layer is back beside the new ones before they go.
    if (replaced) group->AddChild(CDoItemRestoreLayer::CreateDeleted(handler, replaced, nullptr));
  } catch (...) {
    delete group;
    RemoveTree(page, layers);
    handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  if (replaced) page->DeleteLayer(replaced, 0);
  if (CDoManager *history = handler->GetDoManager())
    history->AddItem(group);
  else
    delete group;
}

namespace {

constexpr int kImportImageName = 30043;
constexpr int kImportMergedName = 5066;
constexpr uint32_t kLowerRulerKind = 0x2000001;
constexpr uint32_t kFolderWord = 0x10001;
// The 8-bit layers' tone settings: a grey tone for the tones, the threshold for the lines.
constexpr int kGreyTone = 3;
constexpr int kThresholdTone = 1;
constexpr int kLinesName = 8751;
constexpr int kTonesName = 8703;

UCString LayoutName(int id) {
  UCString text;
  ucGetStringResource()->LoadStringA(text, id);
  return text;
}

OwnedImage NewImage(int bits, int width, int height, double resolution) {
  OwnedImage image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Colours of visible 32-bit pixels that cut to white become white, the others black, so that the
// reduction to one or two bits that follows takes each pixel as it is. The table maps ink (255 - c).
void ApplyThreshold(UCVOffscreen *image, int threshold) {
  UCLookUpTable table;
  table.Create(1);
  unsigned char *ink = table.Get32BitTable();
  for (int i = 0; i < 256; ++i) ink[i] = CReadImageInfo::CutsToWhite(255 - i, threshold) ? 0 : 255;
  CLayerFilterApply apply(1);
  apply.ignoreSelection = 1;
  apply.ApplyLookUpTable(image, 0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0, table, 0);
}

// The columns [left, right) of row y whose pixel centres lie inside the quadrilateral (even-odd).
std::vector<std::pair<int, int>> QuadSpans(const UCPointD quad[4], int y) {
  const double cy = y + 0.5;
  std::vector<double> xs;
  for (int i = 0; i < 4; ++i) {
    const UCPointD &a = quad[i], &b = quad[(i + 1) % 4];
    if ((a.y <= cy) == (b.y <= cy)) continue;
    xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  std::sort(xs.begin(), xs.end());
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i + 1 < xs.size(); i += 2)
    spans.emplace_back(static_cast<int>(std::ceil(xs[i] - 0.5)), static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
  return spans;
}

// Two-bit pixels: with white as transparent, white goes; else every pixel inside the placed
// quadrilateral becomes opaque, transparent ones white, and those outside it stay clear.
void SettleTwoBit(UCVOffscreen *image, const UCPointD quad[4], int whiteTransparent) {
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter blocks(image, image->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!image->GetBlockExist(piece.left, piece.top)) continue;
    for (int y = piece.top; y < piece.bottom; ++y) {
      int count = 0;
      unsigned char *row = image->GetSpan(piece.left, y, count);
      if (!row) continue;
      count = std::min(count, piece.right - piece.left);
      if (whiteTransparent) {
        for (int i = 0; i < (count + 3) / 4; ++i) {
          const unsigned b = row[i];
          row[i] = static_cast<unsigned char>(b & ((((b | 0x2A) & 0x7F) * 2) + 1));
        }
        continue;
      }
      for (const auto &[left, right] : QuadSpans(quad, y))
        for (int x = std::max(left, piece.left); x < std::min(right, piece.left + count); ++x)
          row[(x - piece.left) / 4] |= static_cast<unsigned char>(0x80 >> (2 * ((x - piece.left) & 3)));
    }
  }
}

// The placed image, page pixels at the page's resolution, into the pixels of a layer of its own
// depth and resolution. The placed image may be changed on the way.
void ConvertPlaced(UCVOffscreen *placed, UCVOffscreen *target, const IMPORTIMAGE_SETTINGS &s,
                   const UCPointD quad[4]) {
  UCVOffscreen *from = placed;
  OwnedImage resized(nullptr, UCVOffscreen::DeleteOffscreen);
  const int w = target->GetWidth(), h = target->GetHeight();
  if (w != placed->GetWidth() || h != placed->GetHeight()) {
    resized = NewImage(placed->GetBitCount(), w, h, target->GetResolution());
    resized->ChangeResolution2(0, 0, w, h, placed, 0, 0, placed->GetWidth(), placed->GetHeight(),
                               UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    from = resized.get();
  }
  const int bits = target->GetBitCount();
  if (bits == from->GetBitCount()) {
    target->Copy(0, 0, w, h, from, 0, 0, 0);
  } else if (bits == 1 || bits == 2) {
    // 100 cuts at the threshold, 102 diffuses each pixel's error into its neighbours (the smart
    // threshold); the rest dither.
    const int threshold = s.monoTraceType == 100;
    if (threshold) ApplyThreshold(from, std::clamp<int32_t>(s.threshold, 0, 255));
    if (s.monoTraceType == 102) {
      OwnedImage diffused = NewImage(from->GetBitCount(), from->GetWidth(), from->GetHeight(), from->GetResolution());
      diffused->Copy(0, 0, from->GetWidth(), from->GetHeight(), from, 0, 0, 0);
      {
        UCVOffscreenAutoLock lock(diffused.get(), 1);
        CFilterThresholdSmartDraw smart;
        smart.SetupBands(diffused.get(), nullptr, diffused->GetRect());
        while (smart.StepBand(diffused.get(), diffused.get(), nullptr)) {
        }
      }
      QVBitmapLayer::ReduceImageColor(target, diffused.get(), 0);
    } else {
      QVBitmapLayer::ReduceImageColor(target, from, threshold ? 0 : 1);
    }
    if (bits == 2) SettleTwoBit(target, quad, s.whiteTrans == 1);
  } else {
    QVBitmapLayer::ReduceImageColor(target, from, 0);
  }
}

// Whether the layer's pixels over the placed box (and a template's source, twice) fit in memory,
// tried by taking and giving back as many bytes before anything is rendered, so that a short memory
// lowers the resolution to the page's coarsest, else makes a template a raster layer (answer 1) or,
// short even for a raster layer there, brings the layer in empty (answer 2) instead of failing halfway.
bool MemoryFor(const UCPointD corners[4], const QVPageInfo &info, double &resolution, int bits, double sourceBytes,
               uint32_t &kind, int &answer) {
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, corners[i].x), right = std::max(right, corners[i].x);
    top = std::min(top, corners[i].y), bottom = std::max(bottom, corners[i].y);
  }
  const double width = std::max<double>(info.GetWidthAsPixel(), right - left);
  const double height = std::max<double>(info.GetHeightAsPixel(), bottom - top);
  left = std::max(left, 0.0), top = std::max(top, 0.0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  const double base = info.GetBaseResolution(), coarsest = info.GetLowestResolution();
  for (int attempt = 0; attempt < 3; ++attempt) {
    double bytes = std::trunc(resolution * std::max(0.0, right - left) / base) *
                   std::trunc(resolution * std::max(0.0, bottom - top) / base) / 8 * bits;
    if (kind == QVKIND_TEMPLATE) bytes += 2 * sourceBytes;
    if (bytes <= 0) return true;
    DWORD error = 0;
    if (bytes < double(SIZE_MAX)) {
      if (ULHANDLE block = ulAlloc(static_cast<size_t>(bytes), 0, &error)) {
        ulFree(block);
        return true;
      }
    }
    answer = 1;
    if (coarsest > 0 && coarsest < resolution) {
      resolution = coarsest;
    } else if (kind == QVKIND_TEMPLATE) {
      kind = QVKIND_RASTER_V3;
    } else {
      break;
    }
  }
  answer = 2;
  return false;
}

// A template's resolution: the page's coarsest working resolution at which every side of the placed
// quadrilateral holds at least the pixels of the image's side, else the page's own.
double TemplateResolution(const UCPointD placed[4], const UCPointD source[4], const QVPageInfo &info) {
  const double base = info.GetBaseResolution();
  auto side = [](const UCPointD q[4], int i) { return std::hypot(q[(i + 1) % 4].x - q[i].x, q[(i + 1) % 4].y - q[i].y); };
  for (double r : {info.GetLowestResolution(), info.GetLowerResolution(), info.GetLowResolution()}) {
    bool enough = r > 0;
    for (int i = 0; i < 4 && enough; ++i) enough = side(placed, i) * r / base >= side(source, i);
    if (enough) return r;
  }
  return base;
}

// The colour code a template keeps with its source image.
int SourceColourCode(int bits) {
  switch (bits) {
    case 1: return 0;
    case 8: return 1;
    case 16:
    case 24: return 3;
    case 32: return 4;
    default: return -1;
  }
}

// The depth of the preview of an image of this depth, which a template made from it takes.
int PreviewBits(int bits) { return bits == 1 ? 2 : bits == 8 ? 16 : 32; }

// The image itself through the placed corners (page pixels) into a page-sized image at the page's
// resolution: the layer is made from the image, never from its reduced preview.
OwnedImage RenderSource(CTransform *transform, UCVOffscreen *source, const QVPageInfo &info) {
  const int w = source->GetWidth(), h = source->GetHeight();
  OwnedImage wide(nullptr, UCVOffscreen::DeleteOffscreen);
  UCVOffscreen *from = source;
  // The render samples like pixels; other depths go through as colour.
  if (source->GetBitCount() != 32) {
    wide = NewImage(32, w, h, source->GetResolution());
    wide->StretchCopy(0, 0, w, h, source, 0, 0, w, h);
    from = wide.get();
  }
  OwnedImage out = NewImage(32, info.GetWidthAsPixel(), info.GetHeightAsPixel(), info.GetBaseResolution());
  const UCPointD *placed = transform->GetCorners();
  const UCPointD own[4] = {{0, 0}, {0, double(h)}, {double(w), double(h)}, {double(w), 0}};
  TRANSFORM_RENDER_REQUEST r;
  r.source = from;
  r.destination = out.get();
  tagPOINTD dst[4], src[4];
  for (int i = 0; i < 4; ++i) {
    r.dstCorners[i] = placed[i];
    r.srcCorners[i] = own[i];
    dst[i] = tagPOINTD{placed[i].x, placed[i].y};
    src[i] = tagPOINTD{own[i].x, own[i].y};
  }
  qvInitResolveTransform(&r.solver, dst, src);
  r.left = r.solver.left, r.top = r.solver.top;
  r.right = r.solver.right + 1, r.bottom = r.solver.bottom + 1;
  r.srcRight = w, r.srcBottom = h;
  r.merge = 1;
  r.antiAlias = transform->IsAntiAlias();
  int32_t immediate = -1;
  r.blockIndex = &immediate;
  transform->RenderRaster(r);
  return out;
}

// The preview opaque over the image's part: clear pixels white, every alpha full.
void FillOpaque(UCVOffscreen *image, const UCRect &part) {
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter blocks(image, part, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!image->GetBlockExist(piece.left, piece.top)) {
      image->RectFill(piece, 0, 0xFFFFFFFFu);
      continue;
    }
    for (int y = piece.top; y < piece.bottom; ++y) {
      int count = 0;
      unsigned char *row = image->GetSpan(piece.left, y, count);
      if (!row) continue;
      count = std::min(count, piece.right - piece.left);
      for (int i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, row + 4 * i, 4);
        v = v >> 24 ? v | 0xFF000000u : 0xFFFFFFFFu;
        std::memcpy(row + 4 * i, &v, 4);
      }
    }
  }
}

// The placement of an imported image: the work layer is the transform's only target. Applied, the
// placed pixels become a new layer of the remembered depth and resolution, one undo step, and the
// caller hears of it; cancelled, the work layer leaves the page. Either way the application stops
// waiting when the handler lets go of it.
class CImagePlacement : public CReadImageInfo {
 public:
  // Takes the image over: a template keeps it as its source.
  CImagePlacement(CPageDocHandler *handler, CPageView *view, QVPageDocument *page, const QVLayerPtrArray &tree,
                  const IMPORTIMAGE_SETTINGS &settings, UCVOffscreen *image, std::function<void(QVLayer *)> placed,
                  QVTemplateLayer *edited, int editedSelected)
      : m_handler(handler), m_view(view), m_page(page), m_source(image, UCVOffscreen::DeleteOffscreen), m_placed(std::move(placed)),
        m_edited(edited), m_editedSelected(editedSelected) {
    for (int i = 0; i < tree.GetSize(); ++i) m_tree.Add(tree[i]);
    SetPlacement(settings);
    sourceImage = image;
    targetLayer = edited;
    // The template hides while its placement stands in for it.
    if (m_edited) m_edited->SetVisibility(0);
  }
  ~CImagePlacement() override {
    if (m_edited) m_edited->SetVisibility(1);
    // Whatever became of the placement, the page's selection is the one it had before, and so is the
    // choice of layers unless a layer was made.
    if (!m_made) m_page->GetLayerArray()->RejectSelectStatus();
    RestoreSelection();
    if (CBaseApp *app = GetApp()) app->placingImage = 0;
  }
  // The history names the import that brought the file in, a layout made of it too.
  int HistoryName() const { return SourceKind() == KIND_IMAGE_FILE ? kImportImageName : kImportMergedName; }
  // The page's selection, held aside while the image is placed: its mask and state, or none.
  void HoldSelection(OwnedImage mask, uint32_t state) {
    m_savedMask = std::move(mask);
    m_savedState = state;
  }

  // 0 placed; 1 memory was short and the layer was made at the page's coarsest resolution or as a
  // raster layer instead of a template; 2 short even for that, the layer came in without pixels.
  int Render(CTransform *transform) override {
    QVLayer *work = m_tree.GetSize() ? m_tree[0] : nullptr;
    // A 2D layout makes its layers of its own.
    if (IsLayoutKind() || !transform || !work || !work->GetOffscreenImage()) return 0;
    IMPORTIMAGE_SETTINGS settings;
    GetPlacement(settings);
    const QVPageInfo &info = *m_page->GetPageInfo();
    const double base = info.GetBaseResolution();
    const UCPointD *corners = transform->GetCorners();
    uint32_t kind = targetKind == QVKIND_TEMPLATE ? QVKIND_TEMPLATE : QVKIND_RASTER_V3;
    double resolution = m_page->RevisionResolution(settings.resolution);
    int bits = settings.bitCount == 1 || settings.bitCount == 2 || settings.bitCount == 8 ? settings.bitCount : 32;
    double sourceBytes = 0;
    if (kind == QVKIND_TEMPLATE && m_source) {
      const double s = m_source->GetResolution() > 0 ? m_source->GetResolution() : base;
      const double w = (m_source->GetWidth() - 1) * base / s, h = (m_source->GetHeight() - 1) * base / s;
      const UCPointD source[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
      resolution = TemplateResolution(corners, source, info);
      bits = PreviewBits(m_source->GetBitCount());
      sourceBytes = double(m_source->GetWidth()) * m_source->GetHeight() * m_source->GetBitCount() / 8;
    }
    int answer = 0;
    const bool render = MemoryFor(corners, info, resolution, bits, sourceBytes, kind, answer) && m_source;
    OwnedImage placed(nullptr, UCVOffscreen::DeleteOffscreen);
    if (render) {
      placed = RenderSource(transform, m_source.get(), info);
      // The layer takes the slots as they are now, whatever a dialog's preview left in the image.
      ApplyFilterSlots(placed.get());
    }
    const int variant = kind == QVKIND_RASTER_V3 ? (settings.isDraft == 1 ? 2 : 1) : -1;
    std::unique_ptr<QVLayer> made(
        m_page->CreateNewLayer(0, 0, bits, resolution, work->GetName().GetStr(), kind, variant));
    if (!made || !made->GetOffscreenImage()) ucThrowError(UC_ERR_PARAMETER);
    // An 8-bit raster layer shows its tones the way the conversion was chosen.
    if (kind == QVKIND_RASTER_V3 && bits == 8)
      made->SetMonoTraceType(static_cast<int>(settings.monoTraceType), settings.threshold);
    if (render) {
      UCPointD quad[4];
      for (int i = 0; i < 4; ++i) quad[i] = UCPointD(corners[i].x * resolution / base, corners[i].y * resolution / base);
      ConvertPlaced(placed.get(), made->GetOffscreenImage(), settings, quad);
      made->RefreshExtentBlock();
    }
    auto *layout = dynamic_cast<QVTemplateLayer *>(made.get());
    if (m_edited) {
      made->SetPaletteColor(m_edited->GetPaletteColor());
      made->SetTransparency(m_edited->GetTransparency());
    }
    if (layout) {
      layout->SetTransformPoint(corners, base, keepRatio);
      if (m_source) {
        const double s = m_source->GetResolution() > 0 ? m_source->GetResolution() : base;
        layout->SetOrgImage(m_source.get(), s, SourceColourCode(m_source->GetBitCount()));
      }
      for (int i = 0; i < kFilterSlots; ++i) {
        int32_t slotKind = 0;
        QVLayerFilterData data;
        GetFilterData(i, slotKind, data);
        layout->SetFilterData(i, slotKind, data);
      }
    }

    QVLayerArray *array = m_page->GetLayerArray();
    const int at = array->GetIndex(work);
    m_made = 1;
    RemoveTree(m_page, m_tree);
    QVLayer *layer = made.release();
    m_page->InsertLayer(layer, at, 1);
    if (QVLayer *ruler = layer->CreateLowerRuler(kLowerRulerKind)) m_page->InsertLayer(ruler, array->GetIndex(layer), 0);
    QVLayerPtrArray added;
    CollectTree(m_page, layer, added);
    QVLayer *replaced = m_edited;
    if (replaced) {
      // Undo brings the template back as it stood before it was placed again.
      replaced->SetVisibility(1);
      replaced->Select(m_editedSelected);
      m_edited = nullptr;
    }
    RecordAdded(m_handler, m_page, added, HistoryName(), replaced);
    // A template edited again keeps its own settings; they are not the next import's.
    if (!replaced) SaveImportImageSettings(settings);
    UCPointD kept[4];
    for (int i = 0; i < 4; ++i) kept[i] = UCPointD(corners[i].x * 25.4 / base, corners[i].y * 25.4 / base);
    if (layout) SaveReadImageTemplatePos(kept);
    else SaveReadImageImagePos(kept);
    // The palette showed the work layer; the layer that took its place has a depth of its own.
    m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    if (CBaseApp *app = GetApp())
      if (auto *palette = dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY))) palette->Update(0, nullptr);
    if (m_placed) m_placed(layer);
    return answer;
  }
  // The placed image at the layout's resolution as a folder of two 8-bit layers, its tones beneath its
  // lines, which keeps the layout's settings and the densities they were drawn from; one undo step.
  int RenderLayout(CTransform *transform) override {
    QVLayer *work = m_tree.GetSize() ? m_tree[0] : nullptr;
    if (!IsLayoutKind() || !transform || !work || !m_source) return 0;
    UCWaitCursor wait;
    const QVPageInfo &info = *m_page->GetPageInfo();
    const double base = info.GetBaseResolution();
    const UCPointD *corners = transform->GetCorners();
    const double resolution = m_page->RevisionResolution(layout.Resolution > 0 ? layout.Resolution : base);
    OwnedImage placed = RenderSource(transform, m_source.get(), info);
    ApplyFilterSlots(placed.get());
    UCPointD quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = UCPointD(corners[i].x * resolution / base, corners[i].y * resolution / base);
    const UCString &name = work->GetName();
    auto make = [&](int suffix) {
      UCString layerName(name);
      layerName += " ";
      layerName += LayoutName(suffix);
      std::unique_ptr<QVLayer> layer(m_page->CreateNewLayer(0, 0, 8, resolution, layerName.GetStr(), QVKIND_RASTER_V3, 1));
      if (!layer || !layer->GetOffscreenImage()) ucThrowError(UC_ERR_PARAMETER);
      return layer;
    };
    std::unique_ptr<QVLayer> tones = make(kTonesName), lines = make(kLinesName);
    std::unique_ptr<QVLayer> folder(m_page->CreateNewLayer(0, 0, 2, base, name.GetStr(), kFolderWord, -1));
    auto *layoutFolder = dynamic_cast<QVFolderLayer *>(folder.get());
    if (!layoutFolder) ucThrowError(UC_ERR_PARAMETER);
    IMPORTIMAGE_SETTINGS grey;
    grey.bitCount = 8;
    ConvertPlaced(placed.get(), tones->GetOffscreenImage(), grey, quad);
    placed.reset();
    OwnedImage densities(tones->GetOffscreenImage()->CreateAndCopyAll(), UCVOffscreen::DeleteOffscreen);
    _IMPORT2DLTINFO pass;
    QV2DLTLayerInfo::CopyMembers(pass, layout, 0);
    pass.sourceImage = densities.get();
    pass.textureImage = nullptr;
    pass.LayersType = CReadImageInfo::LayoutToneMode(layout.LayersType);
    CFilter2DLT().Execute(pass, m_view, tones->GetOffscreenImage());
    pass.LayersType = 0;
    CFilter2DLT().Execute(pass, m_view, lines->GetOffscreenImage());
    tones->SetMonoTraceType(kGreyTone, 127);
    lines->SetMonoTraceType(kThresholdTone, 127);
    tones->RefreshExtentBlock();
    lines->RefreshExtentBlock();

    // The folder keeps where the image lies, in millimetres, and what it was drawn from.
    double l = corners[0].x, r = l, t = corners[0].y, b = t;
    for (int i = 0; i < 4; ++i) {
      l = std::min(l, corners[i].x), r = std::max(r, corners[i].x), t = std::min(t, corners[i].y),
      b = std::max(b, corners[i].y);
      pass.Transform[i] = {corners[i].x * 25.4 / base, corners[i].y * 25.4 / base};
    }
    pass.ImageLeft = l * 25.4 / base, pass.ImageTop = t * 25.4 / base;
    pass.ImageWidth = (r - l) * 25.4 / base, pass.ImageHeight = (b - t) * 25.4 / base;
    pass.LayersType = layout.LayersType;
    pass.Resolution = resolution;
    layoutFolder->SetExtraDataType(QVFolderLayer::EXTRA_2DLT);
    layoutFolder->Set2DLTLayerInfo(pass);
    densities.reset();

    QVLayerArray *array = m_page->GetLayerArray();
    const int at = array->GetIndex(work);
    const int indent = work->GetPaletteIndent();
    m_made = 1;
    RemoveTree(m_page, m_tree);
    // A folder lies above its members.
    QVLayer *below = tones.release(), *above = lines.release(), *made = folder.release();
    below->SetPaletteIndent(indent + 1);
    above->SetPaletteIndent(indent + 1);
    made->SetPaletteIndent(indent);
    m_page->InsertLayer(below, at, 0);
    m_page->InsertLayer(above, at + 1, 1);
    m_page->InsertLayer(made, at + 2, 0);
    layout.layerList.SetSize(0);
    layout.layerList.Add(below);
    layout.layerList.Add(above);
    QVLayerPtrArray added;
    CollectTree(m_page, made, added);
    RecordAdded(m_handler, m_page, added, HistoryName());
    UCPointD kept[4];
    for (int i = 0; i < 4; ++i) kept[i] = UCPointD(corners[i].x * 25.4 / base, corners[i].y * 25.4 / base);
    SaveReadImageImagePos(kept);
    m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    if (CBaseApp *app = GetApp())
      if (auto *palette = dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY))) palette->Update(0, nullptr);
    if (m_placed) m_placed(made);
    return 0;
  }
  // The image being placed, filtered anew from its unfiltered copy when the slots changed since they
  // were last applied; without keepSource the image as it is becomes the unfiltered copy. The preview
  // then shows it through the frame.
  void UpdateImage(int keepSource) override {
    CReadImageInfo::UpdateImage(keepSource);
    if (m_deriving) return;
    CTransform *t = m_handler->GetTransform();
    QVLayer *held = t && t->GetSourceCopies().GetSize() ? t->GetSourceCopies()[0] : nullptr;
    UCVOffscreen *image = held ? held->GetOffscreenImage() : nullptr;
    // The preview shows the conversion; the layer is made from the filtered pixels alone.
    const PreviewMapping mapping{conversionMode, threshold, transparentWhite, kind, layoutRevision, targetBitCount};
    if (!image || (keepSource && SameSlots() && mapping == m_mapping)) return;
    if (m_unfiltered && keepSource) image->CopyAll(m_unfiltered.get());
    else m_unfiltered.reset(image->CreateAndCopyAll());
    // Once derived, every change of the layer page derives the preview again.
    sourceCopy = m_unfiltered.get();
    ApplyFilterSlots(image);
    if (IsLayoutKind())
      DrawLayout(image, m_view);
    else
      MapPreview(image);
    KeepSlots();
    m_mapping = mapping;
    m_deriving = 1;
    try {
      if (t->IsFloatingPreview() && t->GetFloatingLayer()) {
        const QVPageInfo &info = *m_page->GetPageInfo();
        t->CreateFloatingImage(UCRect(0, 0, info.GetWidthAsPixel(), info.GetHeightAsPixel()));
      }
      t->UpdatePreview(1, 5, 1, 0);
    } catch (...) {
      m_deriving = 0;
      throw;
    }
    m_deriving = 0;
  }
  void DeleteWorkLayers() override {
    RemoveTree(m_page, m_tree);
    m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  }

 private:
  CPageDocHandler *m_handler;
  CPageView *m_view;
  QVPageDocument *m_page;
  QVLayerPtrArray m_tree;
  OwnedImage m_source;
  std::function<void(QVLayer *)> m_placed;
  // The template layer placed again, hidden until the placement ends. Not owned.
  QVTemplateLayer *m_edited;
  int m_editedSelected;
  OwnedImage m_unfiltered{nullptr, UCVOffscreen::DeleteOffscreen};
  OwnedImage m_savedMask{nullptr, UCVOffscreen::DeleteOffscreen};
  uint32_t m_savedState = SELECTAREA_NONE;
  int m_made = 0;

  void RestoreSelection() {
    CSelectArea *selection = m_handler->GetSelectArea();
    if (!selection) return;
    UCVOffscreen *mask = selection->GetOffscreen(0);
    if (!m_savedMask || !mask) {
      if (selection->GetState() != SELECTAREA_NONE) selection->Clear(1, 0, 1);
      return;
    }
    mask->CopyAll(m_savedMask.get());
    selection->OnMaskChanged(nullptr);
    selection->SetState(static_cast<int>(m_savedState), 1);
  }
  int m_deriving = 0;
  struct PreviewMapping {
    int32_t mode, threshold, white, kind, revision, bits;
    bool operator==(const PreviewMapping &) const = default;
  };
  // How the image was last mapped for the preview; mode -1 not at all.
  PreviewMapping m_mapping{-1, 0, 0, 0, 0, 0};
  // The slots as they were last applied to the image.
  int32_t m_appliedKinds[kFilterSlots] = {};
  QVLayerFilterData m_applied[kFilterSlots];

  bool SameSlots() const {
    for (int i = 0; i < kFilterSlots; ++i) {
      int32_t kind = 0;
      QVLayerFilterData now;
      GetFilterData(i, kind, now);
      if (kind != m_appliedKinds[i]) return false;
      if (!kind) continue;
      if (now != m_applied[i] || SameTone(now.toneTable, m_applied[i].toneTable) == 0) return false;
    }
    return true;
  }
  static int SameTone(const UCLookUpTable &a, const UCLookUpTable &b) {
    const bool ha = a.IsValid() && a.GetTableType() == 1, hb = b.IsValid() && b.GetTableType() == 1;
    if (ha != hb) return 0;
    return !ha || std::equal(a.Get32BitTable(), a.Get32BitTable() + 256, b.Get32BitTable());
  }
  void KeepSlots() {
    for (int i = 0; i < kFilterSlots; ++i) GetFilterData(i, m_appliedKinds[i], m_applied[i]);
  }
};
// The middle of what the view shows of the page, in page pixels; the page's middle when the view
// shows none of it.
UCPoint ViewCentre(CPageView *view, const UCSize &page) {
  RECT client{0, 0, 0, 0};
  if (view && static_cast<HWND>(*view)) ::GetClientRect(*view, &client);
  UCPoint a, b;
  if (client.right > client.left && client.bottom > client.top) {
    view->WindowToPagePoint(a, client.left, client.top);
    view->WindowToPagePoint(b, client.right, client.bottom);
  }
  const UCRect shown = UCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)) &
                       UCRect(0, 0, page.cx, page.cy);
  if (shown.IsRectEmpty()) return UCPoint(page.cx / 2, page.cy / 2);
  return UCPoint((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
}


}  // namespace
}  // namespace readimage

int readimage::BeginImagePlacement(CPageDocHandler *handler, CPageView *view, int mode, OwnedImage &owned, const UCString &name,
                        const IMPORTIMAGE_SETTINGS &settings, std::function<void(QVLayer *)> placed,
                        const UCPoint *drop, const UCPointD *corners, QVTemplateLayer *edited) {
  if (!handler->CanAddLayers(2, 1)) return 0;
  const int editedSelected = edited ? edited->IsSelected() : 0;
  UCVOffscreen *image = owned.get();
  QVPageDocument *page = handler->GetPageDocument();
  page->GetLayerArray()->KeepSelectStatus();
  const double pageResolution = page->GetPageInfo()->GetBaseResolution();
  // The image keeps its physical size; one whose resolution leaves it no whole pixel of the page is
  // refused as the file it came from, not put down as a dot.
  const double imageResolution = image->GetResolution() > 0 ? image->GetResolution()
                                 : settings.resolution > 0  ? settings.resolution
                                                            : pageResolution;
  const double scale = pageResolution / imageResolution;
  const double scaledWidth = image->GetWidth() * scale + 0.5, scaledHeight = image->GetHeight() * scale + 0.5;
  if (!(scaledWidth >= 1 && scaledHeight >= 1)) ucThrowError(UC_ERR_FILE_FORMAT);

  const QVPageInfo &info = *page->GetPageInfo();
  const double coarsest = info.GetLowestResolution() > 0 ? info.GetLowestResolution() : pageResolution;
  PAGEVIEW_NEWLAYER request;
  // A colour work image keeps every shade and transparency until the layer's own depth is made.
  request.bitCount = 32;
  request.resolution = coarsest;
  request.name = name;
  request.kind = QVKIND_RASTER_V3;
  QVLayer *layer = view->CreateNewLayer(request);
  if (!layer) return 0;
  QVLayerPtrArray tree;
  CollectTree(page, layer, tree);
  const int w = static_cast<int>(std::min(scaledWidth, double(INT32_MAX)));
  const int h = static_cast<int>(std::min(scaledHeight, double(INT32_MAX)));
  const UCSize pageSize(info.GetWidthAsPixel(), info.GetHeightAsPixel());
  // Corners to place on start the image over their middle, kept on the page like the view's centre.
  UCPoint centre = ViewCentre(view, pageSize);
  if (corners) {
    double l = corners[0].x, r = l, t = corners[0].y, b = t;
    for (int i = 1; i < 4; ++i)
      l = std::min(l, corners[i].x), r = std::max(r, corners[i].x), t = std::min(t, corners[i].y),
      b = std::max(b, corners[i].y);
    centre = UCPoint(static_cast<int>((l + r) / 2), static_cast<int>((t + b) / 2));
  }
  const UCPoint start = ReadImageStartPoint(w, h, pageSize, drop, centre);
  const int x = start.x, y = start.y;
  // The preview holds the image at the page's coarsest resolution, pixel for pixel while it fits the
  // page there, else reduced to fit; the layer is made from the image itself.
  const UCSize limit(info.GetWidth().GetAsPixel(coarsest), info.GetHeight().GetAsPixel(coarsest));
  const UCSize shown = ReadImagePreviewSize(image->GetWidth(), image->GetHeight(), limit);
  const int perPixel = std::max(1, static_cast<int>(std::lround(pageResolution / coarsest)));
  try {
    UCVOffscreen *target = layer->GetOffscreenImage();
    if (target) {
      if (shown.cx == image->GetWidth() && shown.cy == image->GetHeight())
        target->StretchCopy(0, 0, shown.cx, shown.cy, image, 0, 0, shown.cx, shown.cy);
      else
        target->ChangeResolution2(0, 0, shown.cx, shown.cy, image, 0, 0, image->GetWidth(), image->GetHeight(),
                                  UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
      FillOpaque(target, UCRect(0, 0, shown.cx, shown.cy));
    }
    QVLayerArray *array = page->GetLayerArray();
    for (int i = 0; i < array->GetCount(); ++i) array->GetLayer(i)->Select(array->GetLayer(i) == layer ? 1 : 0);
    array->SetCurrentLayer(layer, 0, 0);
  } catch (...) {
    RemoveTree(page, tree);
    page->GetLayerArray()->RejectSelectStatus();
    throw;
  }
  // The placement works on the whole image: the selection waits aside until it ends.
  OwnedImage mask(nullptr, UCVOffscreen::DeleteOffscreen);
  CSelectArea *selection = handler->GetSelectArea();
  const uint32_t selected = selection ? selection->GetState() : uint32_t(SELECTAREA_NONE);
  if (selected != SELECTAREA_NONE && selection->GetOffscreen(0)) mask.reset(selection->GetOffscreen(0)->CreateAndCopyAll());
  auto *placement = new CImagePlacement(handler, view, page, tree, settings, owned.release(), std::move(placed), edited, editedSelected);
  // The popup's zoom counts the image's size on the page, not the preview's.
  placement->imageWidth = w;
  placement->imageHeight = h;
  placement->kind = mode == 3 ? CReadImageInfo::KIND_LAYERED_FILE : CReadImageInfo::KIND_IMAGE_FILE;
  if (mask) {
    placement->HoldSelection(std::move(mask), selected);
    selection->Clear(1, 0, 1);
  }
  handler->SetReadImageInfo(placement);
  if (CBaseApp *app = GetApp()) app->placingImage = 1;
  int started = 0;
  try {
    started = handler->StartTransform(view, TRANSFORM_MODE_SCALE, 0, 1, 0, nullptr, 0, nullptr, nullptr);
  } catch (...) {
    handler->SetReadImageInfo(nullptr);
    RemoveTree(page, tree);
    throw;
  }
  if (!started) {
    handler->SetReadImageInfo(nullptr);
    RemoveTree(page, tree);
    handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    return 0;
  }
  // The frame starts on the preview's own box and takes the image's place and size on the page.
  if (CTransform *t = handler->GetTransform()) {
    t->SetFrameFromRect(UCRect(0, 0, shown.cx * perPixel, shown.cy * perPixel));
    UCPointD at[4] = {{double(x), double(y)}, {double(x), double(y + h)}, {double(x + w), double(y + h)},
                      {double(x + w), double(y)}};
    t->SetCorners(corners ? corners : at);
    // Reset and the transform's own undo come back to where the image was put, not to the preview's box.
    t->RecordHistory(10, 0);
    t->CommitBase(0);
  }
  // The first preview already shows the chosen conversion.
  placement->UpdateImage(1);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}


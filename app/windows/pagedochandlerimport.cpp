// What the page handler brings into its page from outside: an image placed through the free transform,
// layer files, every layer file of a folder, and the paragraphs of a text file as text layers; and the
// page's text written out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/ucwbrowsefolder.h"
#include "app/controls/ucwfiledialog.h"
#include "app/commands/layerrecords.h"
#include "app/dialogs/docdialogs.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/readimagepos.h"
#include "app/filters/layerfilterapply.h"
#include "app/history/domanager.h"
#include "app/history/doitemlayer.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/textsetting.h"
#include "app/view/pageview.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/color/uclookuptable.h"
#include "common/file/ucfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulmem.h"
#include "common/string/uccodepage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/plugins/qvfpimanager.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvimportrecords.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr int kLayerFilesFilter = 4026;
constexpr int kLayerFolderTitle = 4027;
constexpr int kImportLayerName = 30042;
constexpr int kImportImageName = 30043;
constexpr int kImportMergedName = 5066;
constexpr uint32_t kLowerRulerKind = 0x2000001;
constexpr int kImportTextName = 31068;
constexpr int kNewTextName = 6500;
// A text file larger than this is not a page's text; it is refused rather than read into memory.
constexpr int64_t kTextFileLimit = 16 << 20;
// Layer names are cut to this many bytes, at a character boundary.
constexpr size_t kNameLimit = 63;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string CutName(const std::string &text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > kNameLimit) break;
    end += step;
  }
  return text.substr(0, end);
}

// The layer and whatever lies inside it or the page made with it (its lower ruler), the layer first.
void CollectTree(QVPageDocument *page, QVLayer *layer, QVLayerPtrArray &out) {
  page->GetLayerArray()->GetLowerIndentLayer(layer, 1, out);
}

void RemoveTree(QVPageDocument *page, QVLayerPtrArray &tree) {
  for (int i = tree.GetSize() - 1; i >= 0; --i) page->DeleteLayer(tree[i], 1);
  tree.SetSize(0);
}

// One undo step that takes the added layers (bottom first) out again, and puts back the layer they
// replace, which leaves the page; on failure the added layers leave the page instead.
void RecordAdded(CPageDocHandler *handler, QVPageDocument *page, QVLayerPtrArray &layers, int nameId,
                 QVLayer *replaced = nullptr) {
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

using OwnedImage = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

OwnedImage NewImage(int bits, int width, int height, double resolution) {
  OwnedImage image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Colours of visible 32-bit pixels from 255 - t up become white, the others black, so that the
// reduction to one or two bits that follows takes each pixel as it is. The table maps ink (255 - c).
void ApplyThreshold(UCVOffscreen *image, int threshold) {
  UCLookUpTable table;
  table.Create(1);
  unsigned char *ink = table.Get32BitTable();
  for (int i = 0; i < 256; ++i) ink[i] = i > threshold ? 255 : 0;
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
    // 100 and 102 (the smart threshold, plain for now) cut at the threshold; the rest dither.
    const int threshold = s.monoTraceType == 100 || s.monoTraceType == 102;
    if (threshold) ApplyThreshold(from, std::clamp<int32_t>(s.threshold, 0, 255));
    QVBitmapLayer::ReduceImageColor(target, from, threshold ? 0 : 1);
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

// The placement of an imported image: the work layer is the transform's only target. Applied, the
// placed pixels become a new layer of the remembered depth and resolution, one undo step, and the
// caller hears of it; cancelled, the work layer leaves the page. Either way the application stops
// waiting when the handler lets go of it.
class CImagePlacement : public CReadImageInfo {
 public:
  // Takes the image over: a template keeps it as its source.
  CImagePlacement(CPageDocHandler *handler, QVPageDocument *page, const QVLayerPtrArray &tree,
                  const IMPORTIMAGE_SETTINGS &settings, UCVOffscreen *image, std::function<void(QVLayer *)> placed,
                  QVTemplateLayer *edited, int editedSelected)
      : m_handler(handler), m_page(page), m_source(image, UCVOffscreen::DeleteOffscreen), m_placed(std::move(placed)),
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
    if (CBaseApp *app = GetApp()) app->placingImage = 0;
  }

  // 0 placed; 1 memory was short and the layer was made at the page's coarsest resolution or as a
  // raster layer instead of a template; 2 short even for that, the layer came in without pixels.
  int Render(CTransform *transform) override {
    QVLayer *work = m_tree.GetSize() ? m_tree[0] : nullptr;
    if (!transform || !work || !work->GetOffscreenImage()) return 0;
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
      const int workBits = work->GetBitCount();
      bits = workBits <= 2 ? 2 : workBits <= 16 ? 16 : 32;
      sourceBytes = double(m_source->GetWidth()) * m_source->GetHeight() * m_source->GetBitCount() / 8;
    }
    int answer = 0;
    const bool render = MemoryFor(corners, info, resolution, bits, sourceBytes, kind, answer);
    // The layer takes the slots as they are now, whatever a dialog's preview left in the image.
    m_committing = 1;
    UpdateImage(1);
    if (render) transform->RenderFinalLayers();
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
      ConvertPlaced(work->GetOffscreenImage(), made->GetOffscreenImage(), settings, quad);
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
    RecordAdded(m_handler, m_page, added, CReadImageInfo::kind == KIND_IMAGE_FILE ? kImportImageName : kImportMergedName,
                replaced);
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
    const PreviewMapping mapping{m_committing ? -1 : conversionMode, threshold, transparentWhite};
    if (!image || (keepSource && SameSlots() && mapping == m_mapping)) return;
    if (m_unfiltered && keepSource) image->CopyAll(m_unfiltered.get());
    else m_unfiltered.reset(image->CreateAndCopyAll());
    ApplyFilterSlots(image);
    if (!m_committing) MapPreview(image);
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
  QVPageDocument *m_page;
  QVLayerPtrArray m_tree;
  OwnedImage m_source;
  std::function<void(QVLayer *)> m_placed;
  // The template layer placed again, hidden until the placement ends. Not owned.
  QVTemplateLayer *m_edited;
  int m_editedSelected;
  OwnedImage m_unfiltered{nullptr, UCVOffscreen::DeleteOffscreen};
  int m_deriving = 0;
  int m_committing = 0;
  struct PreviewMapping {
    int32_t mode, threshold, white;
    bool operator==(const PreviewMapping &) const = default;
  };
  // How the image was last mapped for the preview; mode -1 not at all.
  PreviewMapping m_mapping{-1, 0, 0};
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

HWND Owner(CPageView *view) { return view ? static_cast<HWND>(*view) : nullptr; }

// Loads the layer files into the page above the layer, as one undo step; the number that came in.
int InsertLayerFiles(CPageDocHandler *handler, QVLayer *above, const std::vector<UCFilePath> &files) {
  QVPageDocument *page = handler->GetPageDocument();
  if (!page || files.empty() || !handler->CanAddLayers(static_cast<int>(files.size()), 1)) return 0;
  QVLayerArray *array = page->GetLayerArray();
  int at = above && array->GetIndex(above) >= 0 ? array->GetIndex(above) + 1 : array->GetCount();
  QVLayerPtrArray added;
  try {
    for (UCFilePath path : files) {
      QVLayer *layer = QVLayer::CreateLayerAndSerialize(path, page, 0);
      if (!layer) continue;
      // The page keeps its own copy: saving it never writes over the file it came from.
      layer->SetDocumentFilePath(UCFilePath());
      layer->SetLayerID(QVLayer::NextLayerID());
      UCString name(layer->GetName());
      array->GetUniqueLayerName(name, nullptr);
      layer->SetName(name);
      at = page->InsertLayer(layer, at, 0) + 1;
      added.Add(layer);
    }
  } catch (...) {
    RemoveTree(page, added);
    throw;
  }
  if (!added.GetSize()) return 0;
  RecordAdded(handler, page, added, kImportLayerName);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return added.GetSize();
}

// Paragraphs of CP932 text: blocks of lines between empty lines. Lines end with CR LF, LF or CR.
std::vector<std::vector<std::string>> SplitParagraphs(const std::string &text) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> block;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(i, end - i);
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!block.empty()) blocks.push_back(std::move(block));
      block.clear();
    } else {
      block.push_back(line);
    }
    if (end == text.size()) break;
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  if (!block.empty()) blocks.push_back(std::move(block));
  return blocks;
}

// A text layer holding the lines, or null when none of them is text the program can show.
QVTextLayer *MakeTextLayer(QVPageDocument *page, const std::vector<std::string> &lines) {
  std::string joined;
  bool any = false;
  for (const std::string &line : lines) {
    std::u16string wide;
    if (!ucAnsiToUTF16(line.data(), line.size(), wide) || wide.empty()) continue;
    if (any) joined += "\r\n";
    joined += line;
    any = true;
  }
  if (!any) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
  auto *layer = dynamic_cast<QVTextLayer *>(made.get());
  if (!layer) return nullptr;
  if (page) layer->Create(page->GetPageInfo()->GetBaseResolution(), nullptr);
  if (!layer->SetString(joined.c_str())) return nullptr;
  layer->SetName(CutName(lines.front()).c_str());
  made.release();
  return layer;
}

// A text block holds so many lines; a longer paragraph goes on in further layers.
std::vector<std::vector<std::string>> SplitLongBlocks(const std::vector<std::vector<std::string>> &blocks) {
  std::vector<std::vector<std::string>> out;
  for (const auto &lines : blocks)
    for (size_t i = 0; i < lines.size(); i += QVTEXT_MAX_LINES)
      out.emplace_back(lines.begin() + static_cast<long>(i),
                       lines.begin() + static_cast<long>(std::min(lines.size(), i + QVTEXT_MAX_LINES)));
  return out;
}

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

// Places the image (taken over) through the free transform: dropped on a point, on four corners, or
// over the view's centre; an edited template stands aside until the placement ends.
int BeginImagePlacement(CPageDocHandler *handler, CPageView *view, int mode, OwnedImage &owned, const UCString &name,
                        const IMPORTIMAGE_SETTINGS &settings, std::function<void(QVLayer *)> placed,
                        const UCPoint *drop, const UCPointD *corners, QVTemplateLayer *edited);

}  // namespace

int CPageDocHandler::ImportImage(CPageView *view, int mode, UCVOffscreen *image, const UCString &name,
                                 std::function<void(QVLayer *)> placed, const UCPoint *drop) {
  OwnedImage owned(image, UCVOffscreen::DeleteOffscreen);
  if ((mode != 0 && mode != 3) || !image || !view || !m_document || m_transform || m_readImageInfo) return 0;
  IMPORTIMAGE_SETTINGS settings;
  LoadImportImageSettings(settings);
  return BeginImagePlacement(this, view, mode, owned, name, settings, std::move(placed), drop, nullptr, nullptr);
}

int CPageDocHandler::EditTemplateLayer(CPageView *view, QVLayer *layer) {
  auto *layout = dynamic_cast<QVTemplateLayer *>(layer);
  if (!layout || !view || !m_document || m_transform || m_readImageInfo) return 0;
  // A locked template stays as it is, as a transform leaves locked layers.
  if (m_document->GetLayerArray()->GetIndex(layer) < 0 || layer->IsEssentialLocked()) return 0;
  layout->SettingMakeOrgOffscr();
  _SETDATAINFO request;
  _IMPORTIMAGEFILE_INFO info;
  UCPointD corners[4];
  request.points = corners;
  layout->SettingReadImageInfo(request, info);
  OwnedImage image(request.image, UCVOffscreen::DeleteOffscreen);
  if (!image) return 0;
  IMPORTIMAGE_SETTINGS settings;
  settings.layerKind = info.layerKind;
  settings.resolution = info.resolution;
  settings.bitCount = info.bitCount;
  settings.isDraft = info.draft;
  settings.monoTraceType = static_cast<uint32_t>(info.monoTraceType);
  settings.threshold = info.threshold;
  settings.whiteTrans = info.whiteTrans;
  if (!BeginImagePlacement(this, view, 0, image, request.name, settings, nullptr, nullptr, corners, layout)) return 0;
  for (int i = 0; i < CReadImageInfo::kFilterSlots; ++i) {
    int enabled = 0;
    QVLayerFilterData slot;
    layout->GetFilterData(i, enabled, slot);
    m_readImageInfo->SetFilterData(i, enabled, slot);
  }
  m_readImageInfo->UpdateImage(1);
  return 1;
}

namespace {

int BeginImagePlacement(CPageDocHandler *handler, CPageView *view, int mode, OwnedImage &owned, const UCString &name,
                        const IMPORTIMAGE_SETTINGS &settings, std::function<void(QVLayer *)> placed,
                        const UCPoint *drop, const UCPointD *corners, QVTemplateLayer *edited) {
  if (!handler->CanAddLayers(2, 1)) return 0;
  const int editedSelected = edited ? edited->IsSelected() : 0;
  UCVOffscreen *image = owned.get();
  QVPageDocument *page = handler->GetPageDocument();
  const double pageResolution = page->GetPageInfo()->GetBaseResolution();
  // The image keeps its physical size; one whose resolution leaves it no whole pixel of the page is
  // refused as the file it came from, not put down as a dot.
  const double imageResolution = image->GetResolution() > 0 ? image->GetResolution()
                                 : settings.resolution > 0  ? settings.resolution
                                                            : pageResolution;
  const double scale = pageResolution / imageResolution;
  const double scaledWidth = image->GetWidth() * scale + 0.5, scaledHeight = image->GetHeight() * scale + 0.5;
  if (!(scaledWidth >= 1 && scaledHeight >= 1)) ucThrowError(UC_ERR_FILE_FORMAT);

  PAGEVIEW_NEWLAYER request;
  // A colour work image keeps every shade and transparency until the layer's own depth is made.
  request.bitCount = 32;
  request.resolution = pageResolution;
  request.name = name;
  request.kind = QVKIND_RASTER_V3;
  QVLayer *layer = view->CreateNewLayer(request);
  if (!layer) return 0;
  QVLayerPtrArray tree;
  CollectTree(page, layer, tree);
  const int w = static_cast<int>(std::min(scaledWidth, double(INT32_MAX)));
  const int h = static_cast<int>(std::min(scaledHeight, double(INT32_MAX)));
  const UCSize pageSize(page->GetPageInfo()->GetWidthAsPixel(), page->GetPageInfo()->GetHeightAsPixel());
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
  try {
    UCVOffscreen *target = layer->GetOffscreenImage();
    if (target) target->StretchCopy(x, y, w, h, image, 0, 0, image->GetWidth(), image->GetHeight());
    QVLayerArray *array = page->GetLayerArray();
    for (int i = 0; i < array->GetCount(); ++i) array->GetLayer(i)->Select(array->GetLayer(i) == layer ? 1 : 0);
    array->SetCurrentLayer(layer, 0, 0);
  } catch (...) {
    RemoveTree(page, tree);
    throw;
  }
  auto *placement = new CImagePlacement(handler, page, tree, settings, owned.release(), std::move(placed), edited, editedSelected);
  placement->kind = mode == 3 ? CReadImageInfo::KIND_LAYERED_FILE : CReadImageInfo::KIND_IMAGE_FILE;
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
  // The frame is the image's own box, so that its corners are where the image's corners go.
  if (CTransform *t = handler->GetTransform()) {
    t->SetFrameFromRect(UCRect(x, y, x + w, y + h));
    if (corners) t->SetCorners(corners);
  }
  // The first preview already shows the chosen conversion.
  placement->UpdateImage(1);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

}  // namespace


int CPageDocHandler::ImportImageAtPoint(CPageView *view, QVLayer *, const UCFilePath &path, int, const UCPoint &point) {
  if (!view || !m_document || m_transform || m_readImageInfo || !CanAddLayers(2, 1)) return 0;
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *module = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
  if (!module) return 0;
  READFILE_INFO request;
  request.path = path;
  request.resolution = m_document->GetPageInfo()->GetBaseResolution();
  UCVOffscreen *image = nullptr;
  {
    UCWaitCursor wait;
    image = CFPIImageReader(module).Read(request);
  }
  if (!image) return 0;
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return ImportImage(view, 0, image, name, nullptr, &point);
}

namespace {

// The folder the layer imports start in and remember: the general one of the user's settings.
class ImportFolder {
 public:
  ImportFolder() {
    CBaseApp *app = GetApp();
    if (!app || !app->GetUserEnvironment()) return;
    m_initial = std::make_unique<CInitialFolder>(CInitialFolder::GENERAL, *app->GetUserEnvironment());
    m_initial->Load();
    UCString start;
    m_initial->GetPath().GetFullPath(start);
    snprintf(path, sizeof path, "%s", start.GetStr());
  }
  void Remember(const UCFilePath &folder) {
    if (!m_initial) return;
    m_initial->SetPath(folder);
    m_initial->Save();
  }
  char path[MAX_PATH] = "";

 private:
  std::unique_ptr<CInitialFolder> m_initial;
};

}  // namespace

int CPageDocHandler::ImportLayerFiles(CPageView *view, QVLayer *above) {
  ImportFolder folder;
  UCWFileDialog dialog;
  dialog.InitFromResource(1, kLayerFilesFilter,
                          OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                          folder.path[0] ? folder.path : nullptr, 1, Owner(view));
  if (dialog.DoModal() != 1) return 0;
  UCFilePath chosenFolder;
  dialog.GetFolderPath(chosenFolder);
  folder.Remember(chosenFolder);
  std::vector<UCFilePath> files;
  for (int i = 0; i < dialog.GetPathCount(); ++i) {
    UCFilePath path;
    dialog.GetFilePath(path, i);
    files.push_back(path);
  }
  return InsertLayerFiles(this, above, files);
}

int CPageDocHandler::ImportLayerFolder(CPageView *view, QVLayer *above) {
  ImportFolder folder;
  UCString title;
  title.LoadStringA(kLayerFolderTitle);
  if (ucwBrowseForFolder(Owner(view), folder.path, CSIDL_DESKTOP, title.GetStr(), 1, nullptr) != 1) return 0;
  folder.Remember(UCFilePath(folder.path));
  // Every layer file of the folder, in name order so that numbered files keep their order.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder.path, error)) {
    if (!entry.is_regular_file(error)) continue;
    std::string extension = entry.path().extension().string();
    if (extension.size() > 1 && qvGetLayerKindOfExtension(extension.c_str() + 1)) names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<UCFilePath> files;
  for (const std::string &n : names) files.emplace_back(n.c_str());
  return InsertLayerFiles(this, above, files);
}

int CPageDocHandler::ImportTextFile(CPageView *, UCFile &file) {
  QVPageDocument *page = m_document;
  if (!page) return 0;
  const int64_t length = file.GetLength();
  if (length <= 0 || length > kTextFileLimit) return 0;
  std::string text(static_cast<size_t>(length), '\0');
  DWORD done = 0;
  file.Read(text.data(), static_cast<DWORD>(length), &done);
  text.resize(done);
  const auto blocks = SplitLongBlocks(SplitParagraphs(text));
  if (blocks.empty() || !CanAddLayers(static_cast<int>(blocks.size()), 1)) return 0;

  QVLayerArray *array = page->GetLayerArray();
  QVLayer *current = array->GetCurrentLayer();
  const int at = current && array->GetIndex(current) >= 0 ? array->GetIndex(current) + 1 : array->GetCount();
  QVLayerPtrArray added;
  try {
    for (const auto &lines : blocks) {
      QVTextLayer *layer = MakeTextLayer(page, lines);
      if (!layer) continue;
      UCString name(layer->GetName());
      array->GetUniqueLayerName(name, nullptr);
      layer->SetName(name);
      // Each later paragraph goes below the one before, so that the page reads them from the top.
      page->InsertLayer(layer, at, 0);
      added.Add(layer);
    }
  } catch (...) {
    RemoveTree(page, added);
    throw;
  }
  if (!added.GetSize()) return 0;
  RecordAdded(this, page, added, kImportTextName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

void CPageDocHandler::ExportTextFile(UCFile &file, int layout) {
  if (m_document) m_document->ExportTextFile(nullptr, file, layout);
}

QVLayer *CPageDocHandler::CreateText(CPageView *view, QVLayer *target, const UCPoint &point, int textFolder) {
  QVPageDocument *page = m_document;
  if (!page || !view || !CanAddLayers(1, 1)) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
  auto *text = dynamic_cast<QVTextLayer *>(made.get());
  if (!text) return nullptr;
  text->Create(page->GetPageInfo()->GetBaseResolution(), &point);
  // Only the writing direction and style bits come from the settings; the text view applies the rest.
  CTextSettingInfo settings;
  settings.Load();
  text->GetTextRef().SetStyle(settings.m_style);
  text->SetInsertTextFolder(textFolder ? 1 : 0);
  _LAYER_PROP preset;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, text);
  UCString name = preset.name;
  if (name.IsEmpty()) name.LoadStringA(6022);
  page->GetLayerArray()->GetUniqueLayerName(name, nullptr);
  text->SetName(name);
  QVLayer *folder = target && target->IsFolderLayer() == 1 ? target : nullptr;
  const int index = view->CalcInsertIndexIn(text, folder, 0);
  QVLayer *before = page->GetCurrentLayer();
  page->InsertLayer(text, index, 1);
  made.release();
  text->SetNewLayer(1);
  page->SetCurrentLayer(text);
  BackupLayer(text, 1);
  QVLayerPtrArray added;
  added.Add(text);
  RecordAdded(this, page, added, kNewTextName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr, view);
  if (CBaseApp *app = GetApp())
    if (auto *palette = dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY))) {
      if (CPropertyTextView *texts = palette->GetTextView()) {
        texts->SetLayerToCurrent(before, GetTickCount());
        texts->RequestEditing();
      }
      palette->Update(0, nullptr);
      if (palette->GetCurrentViewKind() != PROPERTY_TEXT) palette->SelectViewByKind(PROPERTY_TEXT);
      else if (CPropertyTextView *texts = palette->GetTextView()) texts->Update();
    }
  return text;
}

namespace {

constexpr int kPasteMaterialName = 30042;

// Where a material lands: the point in mode 1, else the cursor over the view.
UCPoint DropPoint(CPageView *view, int mode, const UCPoint &point) {
  if (mode == 1 || !view) return point;
  POINT cursor{};
  if (!static_cast<HWND>(*view) || !GetCursorPos(&cursor)) return point;
  ScreenToClient(*view, &cursor);
  UCPoint page;
  view->WindowToPagePoint(page, cursor.x, cursor.y);
  return page;
}

int InsertIndexAbove(QVPageDocument *page, QVLayer *target) {
  QVLayerArray *array = page->GetLayerArray();
  const int at = target ? array->GetIndex(target) : -1;
  return at >= 0 ? at + 1 : array->GetCount();
}

void DeleteAll(QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
  layers.SetSize(0);
}

// Moves the layers one by one into the page from at on, each readied by ready(layer) first. When one
// cannot go in, it and the layers still waiting are deleted and those added taken out again.
template <class Ready>
void InsertTaken(QVPageDocument *page, QVLayerPtrArray &layers, int at, QVLayerPtrArray &added, Ready &&ready) {
  try {
    while (layers.GetSize()) {
      QVLayer *layer = layers[0];
      layers.RemoveAt(0);
      layer->SetPageDocument(page);
      layer->SetLayerID(QVLayer::NextLayerID());
      ready(layer);
      try {
        at = page->InsertLayer(layer, at, 0) + 1;
      } catch (...) {
        delete layer;
        throw;
      }
      added.Add(layer);
    }
  } catch (...) {
    DeleteAll(layers);
    RemoveTree(page, added);
    throw;
  }
}

}  // namespace

int CPageDocHandler::InsertLayersAtPoint(CPageView *view, QVLayerPtrArray &layers, QVLayer *target, int mode,
                                         const UCPoint &point) {
  QVPageDocument *page = m_document;
  if (!page || !layers.GetSize()) {
    DeleteAll(layers);
    return 0;
  }
  UCRect joint;
  bool any = false;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    // What the layer draws; layers that cannot tell answer their blocks.
    RECT drawn{0, 0, 0, 0};
    layer->GetExtentRect(drawn);
    UCRect block(drawn.left, drawn.top, drawn.right, drawn.bottom);
    if (block.right <= block.left || block.bottom <= block.top) {
      layer->RefreshExtentBlock();
      block = layer->GetExtentBlock();
    }
    if (block.right <= block.left || block.bottom <= block.top) continue;
    if (!any) joint = block;
    else joint |= block;
    any = true;
  }
  if (any) {
    const UCPoint at = DropPoint(view, mode, point);
    const UCPoint delta(at.x - (joint.left + joint.right) / 2, at.y - (joint.top + joint.bottom) / 2);
    if (delta.x || delta.y)
      for (int i = 0; i < layers.GetSize(); ++i) layers[i]->OffsetOffset(delta);
  }
  QVLayerArray *array = page->GetLayerArray();
  QVLayerPtrArray added;
  InsertTaken(page, layers, InsertIndexAbove(page, target), added, [&](QVLayer *layer) {
    UCString name(layer->GetName());
    array->GetUniqueLayerName(name, nullptr);
    layer->SetName(name);
  });
  RecordAdded(this, page, added, kPasteMaterialName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

int CPageDocHandler::InsertImageLayer(CPageView *view, QVLayer *, UCVOffscreen *image, const UCString &name,
                                      double resolution, int mode, const UCPoint &point) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> owned(image, UCVOffscreen::DeleteOffscreen);
  if (!image || !view || !m_document) return 0;
  const int bits = image->GetBitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return 0;
  QVPageDocument *page = m_document;
  const double pageResolution = page->GetPageInfo()->GetBaseResolution();
  PAGEVIEW_NEWLAYER request;
  request.bitCount = bits <= 8 ? 8 : 32;
  request.resolution = pageResolution;
  request.name = name;
  request.kind = QVKIND_RASTER_V3;
  QVLayer *layer = view->CreateNewLayer(request);
  if (!layer) return 0;
  QVLayerPtrArray tree;
  CollectTree(page, layer, tree);
  try {
    const double scale = pageResolution / (resolution > 0 ? resolution : 600.0);
    const int w = std::max(1, static_cast<int>(image->GetWidth() * scale + 0.5));
    const int h = std::max(1, static_cast<int>(image->GetHeight() * scale + 0.5));
    const UCPoint at = DropPoint(view, mode, point);
    if (UCVOffscreen *target = layer->GetOffscreenImage())
      target->StretchCopy(at.x - w / 2, at.y - h / 2, w, h, image, 0, 0, image->GetWidth(), image->GetHeight());
    layer->RefreshExtentBlock();
  } catch (...) {
    RemoveTree(page, tree);
    throw;
  }
  RecordAdded(this, page, tree, kPasteMaterialName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

namespace {

// The page's frame folders on the side that receives new frames (0 the whole page), each with its
// layers, top first; whether any of their layers holds something drawn.
struct ExistingFrames {
  QVLayerPtrArray layers;
  int withContent = 0;
};

ExistingFrames FindExistingFrames(QVPageDocument *page, int side) {
  ExistingFrames found;
  QVLayerArray *array = page->GetLayerArray();
  const int half = page->GetPageInfo()->GetWidthAsPixel() / 2;
  for (int i = array->GetCount() - 1; i >= 0; --i) {
    QVLayer *folder = array->GetLayer(i);
    if (folder->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    if (side == 1 || side == 2) {
      RECT r{};
      folder->GetExtentRect(r);
      // A folder without a border of its own belongs to neither half alone.
      if (r.right > r.left && ((r.left + r.right) / 2 < half) != (side == 1)) continue;
    }
    QVLayerPtrArray tree;
    CollectTree(page, folder, tree);
    // A frame folder inside this one goes with it.
    i -= tree.GetSize() - 1;
    for (int k = 0; k < tree.GetSize(); ++k) {
      QVLayer *l = tree[k];
      if (l != folder && !l->IsFolderLayer()) {
        RECT r{};
        l->GetExtentRect(r);
        // Only raster layers can tell that they are blank.
        if (!dynamic_cast<QVBitmapLayer *>(l) || (r.right > r.left && r.bottom > r.top)) found.withContent = 1;
      }
      found.layers.Add(l);
    }
  }
  return found;
}

}  // namespace

int CPageDocHandler::InsertPageFrames(CPageView *, QVPageDocument *frames, int side) {
  QVPageDocument *page = m_document;
  if (!page || !frames) return 0;
  QVLayerArray *source = frames->GetLayerArray();
  // Bottom first, as they are inserted: a folder lies above its layers.
  QVLayerPtrArray moving;
  for (int i = 0; i < source->GetCount(); ++i) {
    if (source->GetLayer(i)->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    QVLayerPtrArray tree;
    CollectTree(frames, source->GetLayer(i), tree);
    for (int k = tree.GetSize() - 1; k >= 0; --k) moving.Add(tree[k]);
  }
  if (!moving.GetSize()) return 0;
  // Frames already on the page give way to the new ones; only frames holding drawings are asked about.
  ExistingFrames existing = FindExistingFrames(page, side);
  if (existing.withContent) {
    CWChangePageFrameDlg ask;
    CBaseApp *app = GetApp();
    const INT_PTR choice = ask.DoModal(app ? app->GetMainWindow() : nullptr);
    if (choice == 2) return 0;
    if (choice == 1) existing.layers.SetSize(0);
  }
  auto group = std::make_unique<CDoItemMulti>(this);
  group->SetNameById(kPasteMaterialName);
  QVLayerArray *array = page->GetLayerArray();
  if (existing.layers.GetSize()) {
    QVLayer *current = array->GetCurrentLayer();
    int currentGoes = 0;
    for (int i = 0; i < existing.layers.GetSize(); ++i) {
      group->AddChild(CDoItemRestoreLayer::CreateDeleted(this, existing.layers[i], nullptr));
      currentGoes |= existing.layers[i] == current;
    }
    for (int i = 0; i < existing.layers.GetSize(); ++i) page->DeleteLayer(existing.layers[i], 0);
    if (currentGoes && array->GetCount()) array->SetCurrentLayer(array->GetLayer(array->GetCount() - 1), 0, 0);
    array->RefreshLowerStatus();
  }
  // The right side of a spread starts at its middle.
  const UCPoint delta(side == 2 ? page->GetPageInfo()->GetWidthAsPixel() / 2 : 0, 0);
  for (int i = 0; i < moving.GetSize(); ++i) frames->DeleteLayer(moving[i], 0);
  QVLayerPtrArray added;
  try {
    InsertTaken(page, moving, array->GetCount(), added, [&](QVLayer *layer) {
      if (delta.x) layer->OffsetOffset(delta);
    });
  } catch (...) {
    // The frames taken away come back: the group holds only their records yet.
    UNDO_REPORT report{};
    group->Undo(report);
    UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  // The group redoes its records in the order they were added and the recorder adds them from the end
  // of the list: handed top first, the layers come back bottom first, each into its own place.
  QVLayerPtrArray topFirst;
  for (int i = added.GetSize() - 1; i >= 0; --i) topFirst.Add(added[i]);
  CDoItemRestoreLayer::RecordAddedLayers(this, topFirst, group.get(), 0);
  if (CDoManager *history = GetDoManager()) history->AddItem(group.release());
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

/*
 * Handles a raster layer's life from creation through copying to storage. CopyLayer lets the base
 * class make the copy, then takes the pixels over unchanged or converts them, and finally carries
 * the filter, offsets and frame area across. Storage runs through ReadSelf and WriteSelf, whose
 * inner parts must keep the same field order. The layer owns its image and filter but merely
 * refers to the plug-in module, so releasing it drops that pointer without deleting the module.
 */
#include "core/layers/qvbitmaplayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvlpimodule.h"
#include "core/documents/qvpagedocument.h"
#include "core/tones/qvtonelayer.h"

namespace {
// Initialising this constant performs the registration as a side effect; the value itself is not
// used here.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_BITMAP, qvMakeLayer<QVBitmapLayer>);
}  // namespace

QVBitmapLayer::QVBitmapLayer() {
  SetLayerType(QVKIND_BITMAP);
  SetDrawable(1);
  SetPrintability(1);
}

// The base's destructor cannot reach this class's Destroy any more.
QVBitmapLayer::~QVBitmapLayer() { ReleaseFilter(); }

// Ends with null pointers and an empty handle, so it may run twice, as it does when Destroy is
// followed by the destructor.
void QVBitmapLayer::ReleaseFilter() {
  delete m_filter;
  m_filter = nullptr;
  m_lpiModule = nullptr;
  m_lpiSettingParam.Free();
}

void QVBitmapLayer::Destroy() {
  QVLayer::Destroy();
  ReleaseFilter();
}

void QVBitmapLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  SetName(name.GetStr());
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bitCount);
  // When the image cannot be made, the old one is dropped too and the layer is left without any
  // before the error goes on. ReplaceImage is the variant that keeps the old image.
  try {
    image->Create(ucGetVirtualMemory(), width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    QVLayer::Destroy();
    throw;
  }
  // The base's Destroy is named on purpose: this class's own would also release the filter and
  // plug-in, which must survive a change of image.
  QVLayer::Destroy();
  SetOffscreenImage(image);
  SetResolution(resolution);
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  image->SetOffset(UCPoint(0, 0));
  SetExtentOff(UCRect(0, 0, width, height));
}

void QVBitmapLayer::ReplaceImage(int width, int height, int bitCount, double resolution, const UCString &name,
                                 const UCPoint &imageOffset) {
  SetName(name);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bitCount),
                                                                UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(UC_ERR_PARAMETER);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  image->SetOffset(imageOffset);
  // The old image goes only once the new one is complete; until release() below, an error frees
  // the new one.
  QVLayer::Destroy();
  SetOffscreenImage(image.release());
  SetResolution(resolution);
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  SetExtentOff(UCRect(0, 0, width, height));
}

// ---- copies --------------------------------------------------------------------------------------

namespace {

// Kinds whose copies are always made at the page's base resolution when theirs differs.
bool ConvertsToBase(uint32_t kind) {
  switch (kind) {
    case QVKIND_TONE:
    case QVKIND_SELECT_AREA:
    case QVKIND_MASK:
    case QVKIND_REVERSE:
    case QVKIND_VECTOR_V4:
    case QVKIND_VECTOR:
    case QVKIND_ADJUSTMENT:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The source must be another layer, because this layer's filter is deleted before the source's is
// looked at. A type that CreateFilter cannot make leaves the copy without a filter.
void QVBitmapLayer::CopyFilter(const QVBitmapLayer &source) {
  delete m_filter;
  m_filter = nullptr;
  if (source.m_filter) {
    std::unique_ptr<QVFilter> filter(QVFilter::CreateFilter(source.m_filter->GetType()));
    if (filter) filter->Copy(*source.m_filter);
    m_filter = filter.release();
  }
  m_lpiModule = nullptr;
  m_lpiSettingParam.Free();
  if (source.m_lpiModule) {
    // Both layers then point to the same module, which neither of them deletes.
    m_lpiModule = source.m_lpiModule;
    if (source.m_lpiSettingParam.IsValid()) m_lpiSettingParam = source.m_lpiSettingParam;
  }
}

QVLayer *QVBitmapLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // Asks the base for a copy without pixels, since they are handled below once the resolution is
  // settled.
  std::unique_ptr<QVLayer> made(QVLayer::CopyLayer(0, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVBitmapLayer *>(made.get());
  if (!copy) return made.release();
  copy->m_offsetOnlyMove = m_offsetOnlyMove;

  const QVPageDocument *target = page ? page : GetPageDocument();
  const double res = GetResolution();
  const double base = target ? target->GetBaseResolution() : res;
  const double fit = target ? target->RevisionResolution(res) : res;
  const bool toBase = ConvertsToBase(copy->GetLayerType());
  const bool grayTone = GetLayerType() == QVKIND_TONE && GetToneType() == QVTONE_TYPE_GRAY;
  // An empty image of the same size is made only when the resolution can stay. With base 600, an
  // ordinary layer at 300 that the page accepts gets one; a mask at 300 does not, as it has to go
  // to 600.
  if (fit == res && ((res <= base && !toBase) || res == base || grayTone))
    copy->Create(GetWidth(), GetHeight(), GetBitCount(), res, GetName());
  copy->AddCopyFooter(addCopySuffix, this);

  if (copyImage) {
    if (UCVOffscreen *image = GetOffscreenImage()) {
      QVLayer *sources[] = {this};
      const auto convert = [&](double to) {
        copy->SetOffset(UCPoint(0, 0));
        if (target) copy->SetOffsetResolution(target->GetOffsetResolution());
        copy->LayerResolutionConvert(sources, 1, GetBitCount(), to, GetName(), IsVisibility());
      };
      // With base 600: a mask at 300 is converted to 600; an ordinary layer at 300 that the page
      // accepts keeps its pixels; one at 350 that the page revises to 300 is converted to 300; one
      // at 1200 goes down to 600.
      if (toBase && res != base && !grayTone) {
        convert(base);
      } else if (res <= base && fit == res) {
        UCVOffscreen *same = image->CreateAndCopyAll();
        // Drops the empty image created above before the real one takes its place.
        copy->QVLayer::Destroy();
        copy->SetOffscreenImage(same);
      } else {
        convert(fit != res && fit <= base ? fit : base);
      }
      copy->SetExtentOff(UCRect(0, 0, copy->GetWidth(), copy->GetHeight()));
      copy->Optimize(0);
      // A page-bound image is fitted to the page again.
      if (copy->GetLayerType() != QVKIND_TEXT_GROUP && GetPageInfo()) {
        const QVPageInfo &own = *GetPageInfo();
        // The page size is measured at the copy's resolution, which may no longer be this layer's.
        const double r = copy->GetResolution();
        if (copy->GetWidth() != own.GetWidth().GetAsPixel(r) || copy->GetHeight() != own.GetHeight().GetAsPixel(r))
          copy->OffsetOffset(UCPoint(0, 0));
      }
    }
    copy->m_frameArea = m_frameArea;
  }
  // The filter is drawn at its offset, so the offset goes with it.
  copy->CopyFilter(*this);
  copy->m_filterOffset = m_filterOffset;
  copy->WhiteToTransparent(whiteMode);

  const double newOffRes = copy->GetOffsetResolution(), oldOffRes = GetOffsetResolution();
  if (newOffRes != oldOffRes || copy->GetResolution() != res) {
    const double scale = copy->GetResolution() / res;
    // The old offset is turned into pixels of the copy, and d is how far the image origin has
    // moved from there. An offset of 100 at offset resolution 600 is 50 pixels in a copy at 300;
    // if the copy now lies at 0, d is -50.
    const UCPoint old = GetOffset();
    const UCPoint moved(static_cast<int>(old.x * copy->GetResolution() / oldOffRes),
                        static_cast<int>(old.y * copy->GetResolution() / oldOffRes));
    const UCPoint real = copy->GetRealOffset();
    const UCPoint d(real.x - moved.x, real.y - moved.y);
    UCRect &frame = copy->m_frameArea;
    // An empty frame means no limit and must stay empty. Otherwise, with scale 0.5 and d.x -50, a
    // left edge of 40 becomes 20 and then 70, the same place on the page. The casts cut towards
    // zero.
    if (!frame.IsRectEmpty()) {
      frame = UCRect(static_cast<int>(frame.left * scale), static_cast<int>(frame.top * scale),
                     static_cast<int>(frame.right * scale), static_cast<int>(frame.bottom * scale));
      frame.OffsetRect(-d.x, -d.y);
    }
    const double offScale = newOffRes / oldOffRes;
    UCPoint &filterOffset = copy->m_filterOffset;
    filterOffset = UCPoint(static_cast<int>(filterOffset.x * offScale) - d.x, static_cast<int>(filterOffset.y * offScale) - d.y);
    copy->SetOffsetResolution(newOffRes);
  }
  return made.release();
}

// ---- class section --------------------------------------------------------------------------------

void QVBitmapLayer::ReadSelf(UCArchive &ar) {
  qvReadStoredForm([&] {
    ar.BeginSection();
    // Virtual, so a derived kind can change the content while the framing of the section stays
    // here.
    ReadSelfMain(ar);
    ar.EndSection();
  });
}

void QVBitmapLayer::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  WriteSelfMain(ar);
  ar.EndSection();
}

void QVBitmapLayer::ReadSelfMain(UCArchive &ar) {
  readQVParameter(ar);
  readLumoraParameter(ar);
}

void QVBitmapLayer::WriteSelfMain(UCArchive &ar) {
  writeQVParameter(ar);
  writeLumoraParameter(ar);
}

void QVBitmapLayer::readQVParameter(UCArchive &ar) {
  // With image reading off nothing is taken from the section and the current values stay.
  // readLumoraParameter makes the same test, so it cannot mistake filter data for a frame area.
  if (GetNoReadImage()) return;
  uint32_t type = 0;
  ar >> type;
  delete m_filter;
  // writeQVParameter stores 0 for a layer without a filter; a null result here means no filter
  // data is read.
  m_filter = QVFilter::CreateFilter(type);
  if (m_filter) m_filter->Serialize(ar);

  m_lpiModule = nullptr;
  m_lpiSettingParam.Free();
  if (ar.GetRemainingSectionSize() > 0) {
    // The nested section bounds the plug-in's data: when the module is not found its settings stay
    // unread, and the filter offset after them is still read from its proper place.
    ar.BeginSection();
    int32_t hasPlugIn = 0;
    ar >> hasPlugIn;
    if (hasPlugIn) {
      int32_t id = 0;
      ar >> id;
      const QVMain *main = QVMain::GetMain();
      if (main && main->m_lpiManager) m_lpiModule = main->m_lpiManager->GetLPIModule(static_cast<uint32_t>(id), 2);
      // Settings that cannot be read drop the plug-in altogether, so it never runs with half-read
      // ones.
      if (m_lpiModule && m_lpiModule->IsUseSettingParam() && !m_lpiModule->Serialize(ar, m_lpiSettingParam)) {
        m_lpiModule = nullptr;
        m_lpiSettingParam.Free();
      }
    }
    ar.EndSection();
  }

  int32_t x = 0, y = 0;
  if (ar.GetRemainingSectionSize() > 0) ar >> x >> y;
  m_filterOffset = UCPoint(x, y);
}

void QVBitmapLayer::writeQVParameter(UCArchive &ar) {
  ar << (m_filter ? m_filter->GetType() : uint32_t(0));
  if (m_filter) m_filter->Serialize(ar);
  // Written even without a plug-in, holding just a 0, because the reader expects this section
  // before the filter offset.
  ar.BeginSection();
  ar << int32_t(m_lpiModule ? 1 : 0);
  if (m_lpiModule) {
    ar << m_lpiModule->GetID();
    if (m_lpiModule->IsUseSettingParam()) m_lpiModule->Serialize(ar, m_lpiSettingParam);
  }
  ar.EndSection();
  ar << int32_t(m_filterOffset.x) << int32_t(m_filterOffset.y);
}

void QVBitmapLayer::readLumoraParameter(UCArchive &ar) {
  if (GetNoReadImage()) return;
  // Emptied before the size test, so a section that ends early leaves no frame area from earlier
  // use.
  m_frameArea.SetRectEmpty();
  if (ar.GetRemainingSectionSize() == 0) return;
  int32_t l = 0, t = 0, r = 0, b = 0;
  ar >> l >> t >> r >> b;
  m_frameArea = UCRect(l, t, r, b);
}

void QVBitmapLayer::writeLumoraParameter(UCArchive &ar) {
  ar << int32_t(m_frameArea.left) << int32_t(m_frameArea.top) << int32_t(m_frameArea.right)
     << int32_t(m_frameArea.bottom);
}

// ---- reduced copy ---------------------------------------------------------------------------------

int QVBitmapLayer::NeedRefreshMipmap() {
  // A reduced copy pays off only when the base resolution is well above the lowest one. Base 600
  // over lowest 75 gives 8, enough for any depth; 600 over 150 gives 4, enough from 8 bits up
  // only. A lowest resolution of 0 gives 0 and so no copy.
  if (!QVLayer::NeedRefreshMipmap()) return 0;
  static const QVPageInfo fallback;
  const QVPageInfo &page = GetPageInfo() ? *GetPageInfo() : fallback;
  const double lowest = page.GetLowestResolution();
  const double r = lowest > 0 ? page.GetBaseResolution() / lowest : 0;
  if (r >= 8 || (GetBitCount() >= 8 && r > 2)) return 1;
  // Answering no here also frees the reduced image, so this is more than a query.
  GetLowOffscreen().Destroy();
  return 0;
}

#include "core/layers/qvbitmaplayer.h"

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvfilter.h"
#include "core/layers/qvlpimodule.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_BITMAP, qvMakeLayer<QVBitmapLayer>);
}  // namespace

QVBitmapLayer::QVBitmapLayer() {
  SetLayerType(QVKIND_BITMAP);
  SetDrawable(1);
  SetPrintability(1);
}

// The base's destructor cannot reach this class's Destroy any more.
QVBitmapLayer::~QVBitmapLayer() { ReleaseFilter(); }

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
  try {
    image->Create(ucGetVirtualMemory(), width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    SetOffscreenImage(nullptr);
    throw;
  }
  QVLayer::Destroy();
  SetOffscreenImage(image);
  SetResolution(resolution);
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  image->SetOffset(UCPoint(0, 0));
  SetExtentOff(UCRect(0, 0, width, height));
}

// ---- class section --------------------------------------------------------------------------------

void QVBitmapLayer::ReadSelf(UCArchive &ar) {
  qvReadStoredForm([&] {
    ar.BeginSection();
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
  if (GetNoReadImage()) return;
  uint32_t type = 0;
  ar >> type;
  delete m_filter;
  m_filter = QVFilter::CreateFilter(type);
  if (m_filter) m_filter->Serialize(ar);

  m_lpiModule = nullptr;
  m_lpiSettingParam.Free();
  if (ar.GetRemainingSectionSize() > 0) {
    ar.BeginSection();
    int32_t hasPlugIn = 0;
    ar >> hasPlugIn;
    if (hasPlugIn) {
      int32_t id = 0;
      ar >> id;
      const QVMain *main = QVMain::GetMain();
      if (main && main->m_lpiManager) m_lpiModule = main->m_lpiManager->GetLPIModule(id, 2);
      if (m_lpiModule && m_lpiModule->CarriesSettings() && !m_lpiModule->Serialize(ar, m_lpiSettingParam)) {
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
  ar.BeginSection();
  ar << int32_t(m_lpiModule ? 1 : 0);
  if (m_lpiModule) {
    ar << m_lpiModule->GetID();
    if (m_lpiModule->CarriesSettings()) m_lpiModule->Serialize(ar, m_lpiSettingParam);
  }
  ar.EndSection();
  ar << int32_t(m_filterOffset.x) << int32_t(m_filterOffset.y);
}

void QVBitmapLayer::readLumoraParameter(UCArchive &ar) {
  if (GetNoReadImage()) return;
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
  if (!QVLayer::NeedRefreshMipmap()) return 0;
  static const QVPageInfo fallback;
  const QVPageInfo &page = GetPageInfo() ? *GetPageInfo() : fallback;
  const double lowest = page.GetLowestResolution();
  const double r = lowest > 0 ? page.GetBaseResolution() / lowest : 0;
  if (r >= 8 || (GetBitCount() >= 8 && r > 2)) return 1;
  GetLowOffscreen().Destroy();
  return 0;
}

void QVBitmapLayer::CreateMipmap() { GetLowOffscreen().CreateMipmap(GetOffscreenImage(), GetPageInfo()); }

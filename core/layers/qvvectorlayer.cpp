#include "core/layers/qvvectorlayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_VECTOR, qvMakeLayer<QVVectorLayer>);

double OffsetResolutionOf(const QVLayer &layer) {
  const double d = layer.GetOffsetResolution();
  if (d > 0) return d;
  const QVPageInfo *info = layer.GetPageInfo();
  return info ? info->GetOffsetResolution() : 0;
}

// Pools of a store that copying starts a new layer for: pressures or records past 204 of 256 blocks,
// packets past 12 of 16.
bool StoreFull(const QVVectorDataBase &db) {
  return db.GetPresBlkCount() > 204 || db.GetRecBlkCount() > 204 || db.GetPacketBlkCount() > 12;
}
}  // namespace

QVVectorLayer::QVVectorLayer() {
  SetLayerType(QVKIND_VECTOR);
  SetBitCount(0);
  SetModifiable(0);
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetDrawable(1);
  SetVisibility(1);
  SetPrintability(1);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 1;
  SetLumoraAttribute(QVLAYER_LUMORA_NOT_SET);
}

QVVectorLayer::~QVVectorLayer() { Destroy(); }

void QVVectorLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  QVBitmapFolderLayer::Create(width, height, bitCount, resolution, name);
  CreateVectorObject();
}

void QVVectorLayer::Destroy() {
  QVFolderLayer::Destroy();
  delete m_vectorObject;
  m_vectorObject = nullptr;
}

void QVVectorLayer::CreateVectorObject() {
  if (m_vectorObject) return;
  auto made = std::make_unique<QVVector>();
  made->Init();
  made->SetLayerObject(this);
  made->GetDataBaseObject()->RebuildSearch();
  m_vectorObject = made.release();
}

void QVVectorLayer::AdjustOffset(const UCPoint &delta) {
  const double d = OffsetResolutionOf(*this);
  if (d <= 0) return;
  const int32_t x = static_cast<int32_t>(static_cast<int64_t>(delta.x) * 4800 / d);
  const int32_t y = static_cast<int32_t>(static_cast<int64_t>(delta.y) * 4800 / d);
  MoveDB(UCPoint(x, y));
}

void QVVectorLayer::MoveDB(const UCPoint &delta) {
  if (QVVectorDataBase *db = GetDataBase()) db->MoveDB(tagPOINT{delta.x, delta.y});
}

void QVVectorLayer::DelPacket(const UCRect &rect) {
  if (QVVectorDataBase *db = GetDataBase()) db->DelPacket(rect);
}

void QVVectorLayer::InflateRectPacket(int32_t packet, UCRect &rect) {
  QVVectorDataBase *db = GetDataBase();
  if (db && db->GetPacketTable().IsPacketIndex(packet)) rect = UCRect(db->InflateRectPacket(packet, rect));
}

QVLayer *QVVectorLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVBitmapFolderLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVVectorLayer *>(made.get());
  if (!copy) return made.release();
  // A copy made without contents at another resolution never ran its Create.
  copy->CreateVectorObject();
  if (const QVVectorDataBase *db = GetDataBase()) db->CopyDB(*copy->GetDataBase(), nullptr);
  return made.release();
}

void QVVectorLayer::ReadSelf(UCArchive &ar) {
  CreateVectorObject();
  GetDataBase()->Load(ar);
  GetDataBase()->RebuildSearch();
}

void QVVectorLayer::WriteSelf(UCArchive &ar) {
  CreateVectorObject();
  GetDataBase()->Save(ar);
}

_VECTORRENDERINFO QVVectorLayer::MakeRenderInfo(const POINT &origin, const RECT &rect, QVSelectArea *area, int erase,
                                                int useArea) const {
  _VECTORRENDERINFO r;
  r.targetRect = rect;
  r.origin = origin;
  const QVPageInfo *info = GetPageInfo();
  r.offsetResolution = info ? info->GetOffsetResolution() : 0;
  r.selectArea = useArea ? area : nullptr;
  r.erase = erase;
  r.opacity = 256;
  return r;
}

_VECTORRENDERINFO QVVectorLayer::MakeRenderInfo(const _RENDERLAYERINFO &info, int erase) const {
  const RECT rect{info.targetRect.left, info.targetRect.top, info.targetRect.right, info.targetRect.bottom};
  return MakeRenderInfo(POINT{info.origin.x, info.origin.y}, rect, info.selectArea, erase,
                        info.directRender == 0 ? 1 : 0);
}

int QVVectorLayer::CopyToMultiLayer(UCTArray<QVVectorDataBase *> &stores, QVLayer *first, QVLayerPtrArray *extra) {
  auto *layer = dynamic_cast<QVVectorLayer *>(first);
  if (!layer) return 0;
  layer->CreateVectorObject();
  QVVectorDataBase *target = layer->GetDataBase();
  try {
    for (int s = 0; s < stores.GetSize(); ++s) {
      const QVVectorDataBase *from = stores[s];
      if (!from) continue;
      const QVVectorPacket &table = from->GetPacketTable();
      for (int q = table.GetPacketHead(); q; q = table.GetNextPacket(q)) {
        target->RegPacketFromPacket(table, q, 1, nullptr);
        if (!StoreFull(*target)) continue;
        if (!extra) return 0;
        std::unique_ptr<QVLayer> next(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFF, first->GetPageDocument(), 0));
        auto *v = dynamic_cast<QVVectorLayer *>(next.get());
        if (!v) return 0;
        v->Create(first->GetWidth(), first->GetHeight(), 2, first->GetResolution(), first->GetName());
        extra->Add(next.release());
        target = v->GetDataBase();
      }
    }
  } catch (...) {
    if (extra) {
      for (int i = 0; i < extra->GetSize(); ++i) delete (*extra)[i];
      extra->SetSize(0);
    }
    throw;
  }
  return 1;
}

#include "app/materials/listthumbnailthread.h"

#include <memory>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/tools/brushrender.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/uccriticalsection.h"
#include "platform/win/windows.h"

namespace {

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

bool Pictured(CBrowseItem &item) {
  return item.IsTone() || item.IsMaterial() || item.IsIconFolder() || item.IsPlugInImage();
}

}  // namespace

int CListThumbnailThread::Restart(IListThumbnailOwner *owner) {
  if (IsCreateThread()) Stop();
  m_owner = owner;
  m_stop.store(0);
  return owner ? CreateThread() : 0;
}

int CListThumbnailThread::Stop() {
  if (!IsCreateThread()) return 0;
  if (m_running.load()) RaiseStop();
  WaitForSignal();
  return CloseThread();
}

int CListThumbnailThread::RunThread(void *) {
  m_running.store(1);
  try {
    Run();
  } catch (...) {
  }
  m_running.store(0);
  return 0;
}

// The listed item is touched only under the owner's lock; everything slow is done on a copy of it
// (its path and virtual kind), which resolves itself here.
void CListThumbnailThread::Run() {
  ICFPIAbort abort(&m_stop);
  UCCriticalSection &lock = m_owner->GetThumbnailLock();
  for (int index = 0; index < m_owner->GetThumbnailItemCount() && m_stop.load() == 0; ++index) {
    std::unique_ptr<CBrowseItem> work;
    {
      UCCriticalSectionAutoLeave hold(&lock);
      CBrowseItem *listed = m_owner->GetThumbnailItem(index);
      if (!listed || listed->HasThumbnail()) continue;
      work = std::make_unique<CBrowseItem>(*listed);
    }
    if (!Pictured(*work)) continue;
    BROWSEITEM_IMAGEINFO info;
    std::unique_ptr<UCVOffscreen, Deleter> picture(work->LoadCachedThumbnail(&info));
    if (!picture) {
      picture.reset(work->MakeThumbnail(LISTTHUMBNAIL_WIDTH, LISTTHUMBNAIL_HEIGHT, &abort, info));
      if (m_stop.load() != 0) break;
      if (picture) work->StoreThumbnailCache(picture.get(), &info);
    }
    bool known = info.width != 0 && info.height != 0;
    if (!known && (work->IsPlugInImage() ||
                   (work->IsMaterial() && work->GetMaterialInfo() &&
                    work->GetMaterialInfo()->materialKind == MATERIAL_KIND_IMAGE)))
      known = work->ReadImageInfo(info) != 0;
    if (!picture) continue;
    {
      UCCriticalSectionAutoLeave hold(&lock);
      CBrowseItem *listed = m_owner->GetThumbnailItem(index);
      if (!listed || !listed->SetThumbnail(picture.get(), BROWSEITEM_THUMBNAIL_IMAGE)) continue;
      picture.release();
      if (known) listed->SetImageInfo(info);
    }
    PostMessageA(m_owner->GetThumbnailWindow(), LISTTHUMBNAIL_MESSAGE, 0, static_cast<LPARAM>(index));
  }
}

/*
 * Keeps two lazily made critical sections behind function-local pointers and hands out the data
 * functions as layer callbacks.
 */
#include "app/3d/lock3d.h"

#include "app/3d/z3ddata.h"
#include "common/thread/uccriticalsection.h"

namespace {

// Returns the pointer itself by reference, so that make and free can replace it.
UCCriticalSection *&previewLock() {
  static UCCriticalSection *lock = nullptr;
  return lock;
}
UCCriticalSection *&dataLock() {
  static UCCriticalSection *lock = nullptr;
  return lock;
}
// A second call keeps the existing lock, so holders of the pointer aren't left with a deleted one.
void make(UCCriticalSection *&lock) {
  if (lock) return;
  lock = new UCCriticalSection;
  lock->Initialize();
}
void free(UCCriticalSection *&lock) {
  delete lock;
  // Lets Get report none and a later Init start afresh.
  lock = nullptr;
}

}  // namespace

void Init3DPreviewLock() { make(previewLock()); }
void Init3DDataLock() { make(dataLock()); }
void Free3DPreviewLock() { free(previewLock()); }
void Free3DDataLock() { free(dataLock()); }
UCCriticalSection *Get3DPreviewLock() { return previewLock(); }
UCCriticalSection *Get3DDataLock() { return dataLock(); }

QV3DLTLayerInfo::CreateCallback Get3DLTExpandCallBack() { return Create3DData; }
QV3DLTLayerInfo::DestroyCallback Get3DLTFreeCallBack() { return Free3DData; }
QV3DLTLayerInfo::SetCallback Get3DLTThirdCallBack() { return Write3DData; }

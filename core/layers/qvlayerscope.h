// Scope objects over a layer list: the kept selection status of its layers, and the locker that holds
// back the list's host callbacks during a compound change and reports once at its end.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"

class QVLayer;
class QVLayerArray;

using QVCurrentLayerCallback = void (*)(QVLayer *previous, QVLayer *current);
using QVChangeLayerArrayCallback = void (*)(QVLayerArray *list);

struct _LAYERSTATUS {
  int32_t layerId;
  int32_t isCurrent;
  int32_t selected;
  int32_t visible;
};

// Bits of RejectSelectStatus's skip word.
enum : uint32_t {
  QVSTATUS_SKIP_VISIBILITY = 0x1,
  QVSTATUS_SKIP_SELECTION = 0x2,
  QVSTATUS_SKIP_CURRENT = 0x4,
};

class QVStatusKeeper {
 public:
  QVStatusKeeper() = default;
  QVStatusKeeper(const QVStatusKeeper &) = default;
  QVStatusKeeper &operator=(const QVStatusKeeper &) = default;
  virtual ~QVStatusKeeper() { Clear(); }

  void Clear();
  void PushBack(const _LAYERSTATUS &status) { m_statuses.Add(status); }
  int GetCount() const { return m_statuses.GetSize(); }
  _LAYERSTATUS GetAt(int i) const { return m_statuses[i]; }
  _LAYERSTATUS *GetAtDirect(int i) { return i < 0 || i >= m_statuses.GetSize() ? nullptr : &m_statuses[i]; }
  QVLayer *GetKeptCurrent() const { return m_keptCurrent; }
  // Appends the status of every layer of the list, groups not descended.
  void KeepSelectStatus(QVLayerArray *list);
  void KeepSelectStatus(QVLayer *layer);
  void RejectSelectStatus(QVLayerArray *list, uint32_t skip);

 private:
  UCTArray<_LAYERSTATUS> m_statuses;
  QVLayer *m_keptCurrent = nullptr;
};

class QVCallbackLocker {
 public:
  QVCallbackLocker() = default;
  explicit QVCallbackLocker(QVLayerArray *list) {
    if (list) Lock(list);
  }
  QVCallbackLocker(const QVCallbackLocker &) = default;
  QVCallbackLocker &operator=(const QVCallbackLocker &) = default;
  virtual ~QVCallbackLocker();

  void Lock(QVLayerArray *list);
  int IsCurrentLayerChanged() const;
  void Unlock(QVLayerArray *list);
  int IsLocked() const { return m_locked; }

 private:
  QVLayerArray *m_lockedArray = nullptr;
  int32_t m_savedCurrentId = -1;
  QVCurrentLayerCallback m_savedCallback = nullptr;
  QVChangeLayerArrayCallback m_savedChangeLayerArrayCallback = nullptr;
  int m_locked = 0;
};

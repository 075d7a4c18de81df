// The ordered layers of one page (or of one group): index 0 at the bottom of the stack, a folder above
// the layers it holds (marked by their deeper palette indent). Beside each layer an entry record, the
// current layer, the kept selection status, lock settings and four host callbacks.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerscope.h"

class QVAliasID;
class QVLockLayerSettings;

class QVLayerArray {
 public:
  struct _LAYERINFO {
    QVLayer *layer;
    int32_t modifiable;
    int32_t reverseStop;
    int32_t textFrame;
    int32_t textFrameInclude;
    uint32_t copiedWords[5];
  };

  QVLayerArray() = default;
  explicit QVLayerArray(int clearOnDelete) : m_clearOnDelete(clearOnDelete) {}
  // The layers end up in reverse order: the last given at index 0.
  QVLayerArray(int clearOnDelete, const QVLayerPtrArray &layers);
  QVLayerArray(const QVLayerArray &) = delete;
  QVLayerArray &operator=(const QVLayerArray &) = delete;
  virtual ~QVLayerArray();

  int GetCount() const { return m_entries.GetSize(); }
  QVLayer *GetLayer(int i) const { return i < 0 || i >= GetCount() ? nullptr : m_entries[i].layer; }
  _LAYERINFO *GetLayerInfo(int i) { return i < 0 || i >= GetCount() ? nullptr : &m_entries[i]; }
  int GetCurrentIndex() const { return m_currentIndex; }
  QVLayer *GetCurrentLayer() const { return GetLayer(m_currentIndex); }
  int IsContainLayer(const QVLayer *layer) const { return GetIndex(layer) >= 0; }
  int GetIndex(const QVLayer *layer) const;
  void ChangeLayerArray() {
    if (m_changeCallback) m_changeCallback(this);
  }
  void SetClearOnDelete(int on) { m_clearOnDelete = on; }
  int GetClearOnDelete() const { return m_clearOnDelete; }

  int GetReverseStop(int i) const { return m_entries[i].reverseStop; }
  void SetReverseStop(int i, int on);
  int GetTextFrame(int i) const { return m_entries[i].textFrame; }
  void SetTextFrame(int i, int on);
  int GetTextFrameInclude(int i) const { return m_entries[i].textFrameInclude; }
  void SetTextFrameInclude(int i, int on) { m_entries[i].textFrameInclude = on; }

  // ---- current layer

  int SetCurrentIndex(int index, int keepSelection, int simple);
  void SetCurrentLayer(QVLayer *layer, int keepSelection, int simple);
  QVLayer *SetForceCurrentLayer(QVLayer *layer, int keepSelection);
  void SetSimpleCurrentIndex(int index, QVLayer *previous);
  void SetSimpleCurrentLayer(QVLayer *layer, QVLayer *previous);

  // ---- insertion and deletion

  // Beyond the end appends. No callback; the current index is not adjusted.
  int SimpleInsert(QVLayer *layer, int position);
  // Placed beside the layers of its category.
  int Insert(QVLayer *layer, int position, int unused = 0);
  int ForceInsert(QVLayer *layer, int position, int groupFlag);
  // The old layer is returned, not deleted.
  QVLayer *Switch(QVLayer *layer, int index);
  void SimpleDelete(int index, int deleteLayer);
  void SimpleDelete(QVLayer *layer, int deleteLayer);
  void Delete(int index, int deleteLayer);
  void Delete(QVLayer *layer, int deleteLayer);
  QVLayer *ForceDelete(QVLayer *layer, int deleteLayer);
  // Deletes every layer whatever clear-on-delete says.
  void Clear();

  // ---- lookup (groups descended)

  QVLayer *FindLayerID(int32_t id) const;
  QVLayer *FindLayerFileName(const char *name) const;
  QVLayerArray *FindLayerArray(int32_t id) const;
  QVLayerArray *FindOwnerLayerArray(int32_t id, int32_t *ownerId);
  // The first layer that is not an alias whose identity is id.
  QVLayer *FindAliasLayer(const QVAliasID *id) const;
  void ReplaceAliasID(const QVAliasID *from, const QVAliasID *to);

  // ---- callbacks

  void SetCallback(QVCurrentLayerCallback fn) { m_callback = fn; }
  QVCurrentLayerCallback GetCallback() const { return m_callback; }
  void SetChangeLayerArrayCallback(QVChangeLayerArrayCallback fn) { m_changeCallback = fn; }
  QVChangeLayerArrayCallback GetChangeLayerArrayCallback() const { return m_changeCallback; }
  void SetAddRulerCallback(QVRulerCallback fn);
  void SetDelRulerCallback(QVRulerCallback fn);
  QVRulerCallback GetAddRulerCallback() const { return m_addRulerCallback; }
  QVRulerCallback GetDelRulerCallback() const { return m_delRulerCallback; }

  // ---- lock settings, names, status

  void LockLayerSettings(QVLayer *layer);
  void ClearLockSettings();
  // Returns the number appended, or 0 when the name stays.
  int GetUniqueLayerName(UCString &name, QVLayer *folder);
  // table[indent + 1] = table[indent] x the folder's opacity / 256.
  static void SetTransMatrix(QVLayer *folder, int *table);
  void KeepSelectStatus() {
    m_statusKeeper.Clear();
    m_statusKeeper.KeepSelectStatus(this);
  }
  void RejectSelectStatus() { m_statusKeeper.RejectSelectStatus(this, 0); }
  void ClearSelectStatus() { m_statusKeeper.Clear(); }
  QVStatusKeeper &GetStatusKeeper() { return m_statusKeeper; }

  // ---- folder tree (as far as this list needs it)

  // The nearest layer above whose indent is one less, or null.
  QVLayer *GetUpperIndentLayer(QVLayer *layer) const;
  QVLayer *GetFirstUpperIndentLayer(QVLayer *layer, int &index) const;
  QVLayer *GetNextUpperIndentLayer(QVLayer *layer, int &index) const;
  // The members of a folder from just below it downwards, after the folder itself with withSelf.
  void GetLowerIndentLayer(QVLayer *folder, int withSelf, QVLayerPtrArray &out) const;
  int GetLowerIndentLayer(QVLayer *folder, int withSelf) const;
  // Passes the folders' visibility, lock and selection on to their members.
  int RefreshLowerStatus(QVLayer *layer);
  void RefreshLowerStatus();

 private:
  _LAYERINFO MakeEntry(QVLayer *layer);
  int InsertEntry(const _LAYERINFO &entry, int position);
  int CategoryOf(int index, uint32_t category) const;
  void Deselect();
  int LowerCount(int folderIndex) const;

  UCTArray<_LAYERINFO> m_entries;
  int m_currentIndex = -1;
  int m_clearOnDelete = 1;
  QVStatusKeeper m_statusKeeper;
  UCTArray<QVLockLayerSettings *> m_lockSettings;
  QVCurrentLayerCallback m_callback = nullptr;
  QVChangeLayerArrayCallback m_changeCallback = nullptr;
  QVRulerCallback m_addRulerCallback = nullptr;
  QVRulerCallback m_delRulerCallback = nullptr;
};

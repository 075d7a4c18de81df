// Undo records of the page's layer list: a layer added or removed (its pixels wait in a temporary file
// while it is out of the page), the order and indents of all layers, and the 3D layout folder records.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "common/memory/uchandle.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvlayer.h"

class QVFolderLayer;
class QVLayerArray;


class CDoItemRestoreLayer : public CDoItem {
 public:
  CDoItemRestoreLayer(CPageDocHandler *owner, QVLayer *layer, int32_t removed);
  ~CDoItemRestoreLayer() override;

  static CDoItemRestoreLayer *CreateAdded(CPageDocHandler *owner, QVLayer *layer, const char *name);
  // Moves the layer's data to its temporary file at once; the caller then takes the layer out.
  static CDoItemRestoreLayer *CreateDeleted(CPageDocHandler *owner, QVLayer *layer, const char *name);
  static void RecordAddedLayers(CPageDocHandler *owner, QVLayerPtrArray &layers, CDoItemMulti *group, int addGroup);

  uint64_t GetUsedMemory(int flag) override;
  void ReleaseData() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  QVLayer *GetRestoreLayer() const { return m_restore; }
  int32_t GetIndex() const { return m_index; }
  int32_t IsRemoved() const { return m_removed; }

 protected:
  void Toggle(UNDO_REPORT &report);
  // The layer that becomes current when the current layer leaves the page.
  QVLayer *ChooseNextCurrent(QVLayerArray *layers) const;

  QVLayer *m_restore;
  int32_t m_index = -1;
  int32_t m_removed;
};

class CDoItem3DLTCreateLayer : public CDoItemRestoreLayer {
 public:
  CDoItem3DLTCreateLayer(CPageDocHandler *owner, QVLayer *layer, QVFolderLayer *folder, int32_t mode,
                         const QVAliasID &beforeId);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void RestoreId(UNDO_REPORT &report, const QVAliasID &id);

  QVFolderLayer *m_folder;
  int32_t m_mode;
  QVAliasID m_beforeId;
  QVAliasID m_afterId;
};

class CDoItem3DLTHandle : public CDoItem {
 public:
  CDoItem3DLTHandle(CPageDocHandler *owner, QVLayer *layer);
  void ReleaseData() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  const UCHandle &GetBefore() const { return m_before; }
  const UCHandle &GetAfter() const { return m_after; }

 private:
  void Apply(UNDO_REPORT &report, const UCHandle &handle);

  QVLayer *m_target;
  UCHandle m_before;
  UCHandle m_after;
};

class CDoItemLayerOrder : public CDoItem {
 public:
  using Values = UCTArray<int32_t>;

  explicit CDoItemLayerOrder(CPageDocHandler *owner);

  void CaptureBefore(QVLayerArray *layers);
  void CaptureAfter(QVLayerArray *layers);
  void SetBefore(const Values &ids, const Values &indents, const Values &rulers);
  void SetAfter(const Values &ids, const Values &indents, const Values &rulers);
  static void CollectLayerOrder(QVLayerArray *layers, int clearEmpty, Values &ids, Values &indents, Values &rulers);
  void SetFolderId(int32_t id) { m_folderId = id; }

  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  // Layers the ids do not name keep their old order after the named ones; on an error the old order stays.
  void Apply(const Values &ids, const Values &indents, const Values &rulers, UNDO_REPORT &report);

  Values m_beforeIds, m_beforeIndents, m_beforeRulers;
  Values m_afterIds, m_afterIndents, m_afterRulers;
  int32_t m_folderId = -1;
};

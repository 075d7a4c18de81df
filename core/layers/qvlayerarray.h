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
  // Appends the ancestors, nearest first; returns the list's count.
  int GetUpperIndentLayer(QVLayer *layer, QVLayerPtrArray &out) const;
  QVLayer *GetFirstLowerIndentLayer(QVLayer *folder, int &index) const;
  QVLayer *GetNextLowerIndentLayer(QVLayer *folder, int &index) const;
  void GetLowerIndentLayerForBitmapFolder(QVLayer *folder, int, QVLayerPtrArray &out) const;
  // The next index above (below) with the same indent, -1 at a smaller indent or the end; with
  // visibleOnly only essentially visible layers are looked at.
  int FindNextSameIndentLayer(int visibleOnly, int index) const;
  int FindPrevSameIndentLayer(int visibleOnly, int index) const;

  // ---- inherited status (qvlayertree.cpp)

  void SetUpperVisibility(QVLayer *layer) const;
  void SetUpperLock(QVLayer *layer) const;
  void SetUpperSelect(QVLayer *layer) const;
  // The layer or one of its ancestors is selected.
  int IsUpperSelected(QVLayer *layer) const;
  // Passes the folders' visibility, lock, selection and clip on to their members; returns the
  // number of members covered.
  int RefreshLowerStatus(QVLayer *layer);
  void RefreshLowerStatus();
  void RefreshLowerStatusForGroup();
  // Every ancestor is an open normal folder.
  int IsDisplayLayer(QVLayer *layer) const;
  // Opens the closed normal folders above the layer; 1 when it opened any.
  int DisplayLayer(QVLayer *layer);
  int IsIncludeClippingMaskFolder(int index) const;
  int IsClippingMaskRender(int index) const;

  // ---- order

  // The indent of layers dropped between below and above.
  int RevisionIndent(QVLayer *above, QVLayer *below) const;
  void RevisionIndent(QVLayer *layer, QVLayer *above, QVLayer *below) const;
  // Moves the selected layers of the category to the target position (positions count that
  // category's layers from the bottom); the source position decides the direction only.
  void ChangeOrder(uint32_t category, int targetPos, int sourcePos);

  // ---- queries (qvlayerquery.cpp); groups are not descended unless said

  int GetTypeCount(uint32_t kind) const;
  QVLayer *GetTypeLayer(uint32_t kind, int n) const;
  int GetTypeLayer(QVLayerPtrArray &out, uint32_t kind) const;
  // Searches groups' lists in place of the groups; returns the list's count.
  int GetTypeLayerG(QVLayerPtrArray &out, uint32_t kind) const;
  int GetClassCount(uint32_t layerClass) const;
  QVLayer *GetClassLayer(uint32_t layerClass, int n) const;
  int GetClassLayer(QVLayerPtrArray &out, uint32_t layerClass) const;
  int GetClassIndex(uint32_t layerClass, const QVLayer *layer) const;
  int GetCategoryCount(uint32_t category) const;
  QVLayer *GetCategoryLayer(uint32_t category, int n) const;
  int GetCategoryLayer(QVLayerPtrArray &out, uint32_t category) const;
  int GetCategoryIndex(uint32_t category, const QVLayer *layer) const;
  QVLayer *GetGridLayer() const { return GetTypeLayer(QVKIND_GRID, 0); }

  int GetSelectedLayerCount(int withUpper) const;
  QVLayer *GetSelectedLayer(int n, int withUpper) const;
  void GetSelectedLayer(QVLayerPtrArray &out, int visibleOnly, int unlockedOnly, int drawableOnly,
                        int withUpper) const;
  void SelectNormality();
  int GetTransformTargetLayer(QVLayerPtrArray &out, int ownLock) const;
  int GetHaveEffectLayer(int visibleOnly, int from, int to) const;
  int IsShownObjectLayer(QVLayer *layer) const;
  int GetObjectLayer(QVLayerPtrArray &out) const;
  unsigned GetEmptyTextLinkIndex() const;
  void RefreshLayerExtentBlock();

  // ---- rulers a tool snaps to

  int GetTargetRulerLayer(QVLayerPtrArray &out, QVLayer *layer) const;
  int GetRulerCount(int type, int snapOnly) const;
  QVRulerObject *GetRulerObject(int type, int snapOnly, int vanish3D, int unique, int selectedOnly) const;
  void GetRulerObject(UCTArray<QVRulerObject *> &out, int type, int snapOnly, int vanish3D) const;
  void GetRulerObject2(UCTArray<QVRulerObject *> &out, int type, int snapOnly, int vanish3D) const;
  void SetSnapRulerObject(QVRulerObject *object);
  void SetAllSnapOff();

  // ---- broadcasts over families of layers; groups pass them on to their own lists

  void AllNameLayerVisible(int visible);
  void AllTemplateLayerVisible(int visible);
  void AllFinishLayerVisible(int visible);
  void AllTextLayerVisible(int visible);
  void AllToneLayerVisible(int visible);
  void AllTombowLayerVisible(int visible);
  void AllGridLayerVisible(int visible);
  void AllNombreLayerVisible(int visible);
  void AllStoryNameLayerVisible(int visible);
  void AllAuthorLayerVisible(int visible);
  void AllPageNumberLayerVisible(int visible);
  void OnlyTextAndFrameVisible();
  void AllNameLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllTemplateLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllFinishLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllTextLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllTombowLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllGridLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllReverseLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllNombreLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllStoryNameLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllAuthorLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllPageNumberLayerColor(uint32_t mode, uint32_t main, uint32_t sub);
  void AllToneLayerColor(uint32_t mode, int forcePrint, uint32_t main, uint32_t sub);
  void AllSelectAreaLayerTransparency(int opacity);
  void AllNameLayerTransparency(int opacity);
  void AllTemplateLayerTransparency(int opacity);
  void AllFinishLayerTransparency(int opacity);
  void AllToneLayerTransparency(int opacity);
  void AllTextLayerTransparency(int opacity);
  void AllTombowLayerTransparency(int opacity);
  void AllGridLayerTransparency(int opacity);
  void AllNombreLayerTransparency(int opacity);
  void AllStoryNameLayerTransparency(int opacity);
  void AllAuthorLayerTransparency(int opacity);
  void AllPageNumberLayerTransparency(int opacity);
  void AllInGroupLayerTransparency(int opacity);
  void AllInFolderLayerTransparency(int opacity);
  void AllRasterV3LayerMonoTraceType(uint32_t mode, int type, int threshold);
  void AllToneLayerViewType(uint32_t mode, int type, int lineRevision, double resolution, double amount,
                            double amountWhite);
  void AllToneLayerGrayRender();
  void AllVectorLayerSimpleRender(int on);
  void GetViewLumoraAttribute(int flags[9]) const;
  void SetViewLumoraAttribute(const int flags[9]);

 private:
  enum Family : int;
  void FamilyVisible(Family family, int visible);
  void FamilyColor(Family family, uint32_t mode, int forcePrint, uint32_t main, uint32_t sub);
  void FamilyTransparency(Family family, int opacity);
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

// The undo record base, the group of records taken as one step, the merger the history builds and the
// placeholder step.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class CPageDocHandler;
class CPageView;
class QVLayer;

// Kind words of the records; several classes share 0, 1 and 15, so nothing dispatches on the kind alone.
enum : int32_t {
  DOITEM_KIND_NONE = 0,
  DOITEM_KIND_BITMAP = 1,
  DOITEM_KIND_VECTOR = 2,
  DOITEM_KIND_SELECTAREA = 3,
  DOITEM_KIND_MOVELAYER = 4,
  DOITEM_KIND_MOVETONE = 5,
  DOITEM_KIND_ROTATETONE = 6,
  DOITEM_KIND_ZOOMTONE = 7,
  DOITEM_KIND_MOVESELECT = 8,
  DOITEM_KIND_MANIPULATOR = 10,
  DOITEM_KIND_MULTI = 11,
  DOITEM_KIND_GUIDE = 12,
  DOITEM_KIND_RULER = 13,
  DOITEM_KIND_TEXTFRAME = 14,
  DOITEM_KIND_RESTORELAYER = 15,
  DOITEM_KIND_VISIBLE = 16,
  DOITEM_KIND_3DLTHANDLE = 19,
  DOITEM_KIND_LAYERFRAMEAREA = 22,
  DOITEM_KIND_MERGER = 23,
  DOITEM_KIND_DUMMY = 24,
};

// What a step changed, and so what the history refreshes after it.
enum : uint32_t {
  UNDO_LAYER_DISPLAY = 0x1,
  UNDO_PAGE_CONTENT = 0x2,
  UNDO_RECT_CONTENT = 0x4,
  UNDO_RESET_VIEWS = 0x40,
  UNDO_LAYER_LIST = 0x10000,
  UNDO_LAYER_PROPERTY = 0x20000,
  UNDO_LAYER_COLOR = 0x200000,
};

// Zeroed by the history and handed to every record of one step.
struct UNDO_REPORT {
  uint32_t flags = 0;
  CPageView *view = nullptr;
  int32_t extra = 0;
  UCRect rect;  // page pixels; empty means nothing yet
  int32_t spare = 0;

  void AddRect(const UCRect &r);
};

class CDoItem {
 public:
  explicit CDoItem(CPageDocHandler *owner);
  virtual ~CDoItem();
  CDoItem(const CDoItem &) = delete;
  CDoItem &operator=(const CDoItem &) = delete;

  virtual int32_t GetKind() const { return m_kind; }
  virtual UCString GetName() const { return m_name; }
  virtual void SetNameById(int id);
  virtual void SetName(const char *text);
  // 1 when the record that follows may be merged into this one.
  virtual int32_t CanMerge(CDoItem *next);
  virtual int32_t GetEffectiveKind() { return GetKind(); }
  virtual void SetOwnerWord(int32_t value) { m_ownerWord = value; }
  virtual uint64_t GetUsedMemory(int flag);
  virtual void Undo(UNDO_REPORT &report);
  virtual void Redo(UNDO_REPORT &report);
  virtual void ReleaseData() {}

  CPageDocHandler *GetOwner() const { return m_owner; }
  QVLayer *GetLayer() const { return m_layer; }
  int32_t GetOwnerWord() const { return m_ownerWord; }
  // The history turns a group into a merger by its kind word.
  void SetKind(int32_t kind) { m_kind = kind; }

 protected:
  CPageDocHandler *m_owner;
  UCString m_name;
  int32_t m_kind = 0;
  int32_t m_ownerWord = 0;
  QVLayer *m_layer = nullptr;
};

class CDoItemMulti : public CDoItem {
 public:
  explicit CDoItemMulti(CPageDocHandler *owner);
  ~CDoItemMulti() override;

  void AddChild(CDoItem *record);
  // The last copy of the record leaves the group; the caller owns it again.
  void RemoveChild(CDoItem *record);
  CDoItem *FindChild(int32_t kind, int32_t key) const;
  int GetChildCount() const { return m_children.GetSize(); }
  CDoItem *GetChild(int i) const { return m_children.GetAt(i); }

  int32_t CanMerge(CDoItem *next) override;
  int32_t GetEffectiveKind() override;
  uint64_t GetUsedMemory(int flag) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  void ReleaseData() override;

 protected:
  UCTArray<CDoItem *> m_children;
};

// Built by the history only, from consecutive records that allow merging.
class CDoItemMerger : public CDoItemMulti {
 public:
  explicit CDoItemMerger(CPageDocHandler *owner);
  int32_t CanMerge(CDoItem *next) override;
};

// Holds the place of a floating move until the record that commits it replaces it.
class CDoItemDummy : public CDoItem {
 public:
  explicit CDoItemDummy(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_DUMMY; }
};


// Undo records of raster layers: a changed rectangle, the whole image (also when its size or offset
// changes), and the filter plug-in attached to a layer.
#pragma once

#include <cstdint>
#include <memory>

#include "app/history/doitem.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uchandle.h"

class CDoManager;
class QVBitmapLayer;
class QVVectorDataBase;
class QVLPIModule;
class UCVOffscreen;

class CDoItemBitmapLayer : public CDoItem {
 public:
  struct _AREASTATE {
    UCVOffscreen *image = nullptr;  // full layer size, only the rectangle's tiles hold pixels
    UCPoint offset;
    UCRect rect;
    UCRect extent;
  };

  CDoItemBitmapLayer(CPageDocHandler *owner, QVLayer *layer);
  ~CDoItemBitmapLayer() override;

  // After the layer changed inside rect and before the backup follows it; 0 when nothing was recorded.
  int32_t RecordArea(const UCRect &rect);
  // The same, but an error passes on, so that the history can tell the user the step is lost.
  int32_t RecordAreaChecked(const UCRect &rect);
  static void Record(CPageView *view, QVLayer *layer, const UCRect &rect, int stringId);
  static void RecordInto(CDoItemMulti *group, QVLayer *layer, const UCRect &rect);
  static void RecordSelection(CPageView *view, QVLayer *layer, int stringId);
  static void RecordDelayed(CPageView *view, QVLayer *layer, const UCRect &rect, int stringId);

  uint64_t GetUsedMemory(int flag) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  QVBitmapLayer *GetBitmapLayer() const { return m_bitmap; }
  const _AREASTATE &GetBefore() const { return m_before; }
  const _AREASTATE &GetAfter() const { return m_after; }

 private:
  void Reset();
  void SaveBefore(const UCRect &rect);
  void SaveAfter();
  void TakeBack();
  void Apply(UNDO_REPORT &report, _AREASTATE &state);
  UCVOffscreen *NewStateImage();

  _AREASTATE m_before;
  _AREASTATE m_after;
  QVBitmapLayer *m_bitmap = nullptr;
};

class CDoItemBitmapImage : public CDoItem {
 public:
  CDoItemBitmapImage(CPageDocHandler *owner, int32_t layerId);
  ~CDoItemBitmapImage() override;

  void AddArea(const UCRect &rect);
  void SaveBefore(QVLayer *layer);
  int32_t SaveAfter(QVLayer *layer);

  uint64_t GetUsedMemory(int flag) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Apply(QVLayer *layer, UNDO_REPORT &report, UCVOffscreen *image, const UCPoint &offset,
             const QVVectorDataBase *store);
  QVLayer *FindLayer() const;
  void DeleteImages();

  // An older vector layer's packet store goes with its image: the image is drawn from it.
  std::unique_ptr<QVVectorDataBase> m_beforeStore;
  std::unique_ptr<QVVectorDataBase> m_afterStore;
  UCVOffscreen *m_beforeImage = nullptr;
  UCPoint m_beforeOffset;
  UCVOffscreen *m_afterImage = nullptr;
  UCPoint m_afterOffset;
  int32_t m_layerId;
  UCRect m_area;
};

class CDoItemFilterPlugIn : public CDoItem {
 public:
  struct State {
    QVLPIModule *module = nullptr;
    UCHandle settings;
  };

  CDoItemFilterPlugIn(CPageDocHandler *owner, QVBitmapLayer *layer);

  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Capture(State &state);
  void Apply(State &state);

  QVBitmapLayer *m_bitmap;
  State m_before;
  State m_after;
  int32_t m_afterCaptured = 0;
};

// 1 when the handler's backup equals the layer inside rect (or holds another layer): what the raster
// records rely on.
int DoBackupMatchesLayer(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect);

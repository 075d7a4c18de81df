// Undo records of single settings of one layer: its properties, attribute words, filter, frame area,
// tone and text settings, a frame folder's separate and invisible frame, a grid and the guides.
#pragma once

#include <cstdint>
#include <memory>

#include "app/history/doitem.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerproperty.h"
#include "core/text/qvtextlayer.h"

class QVBitmapLayer;
class QVFilter;

// Holds a full snapshot of the properties on each side. It keeps a plain pointer, so the layer
// object must still exist whenever Undo or Redo runs.
class CDoItemLayerProperty : public CDoItem {
 public:
  CDoItemLayerProperty(CPageDocHandler *owner, QVLayer *layer);
  ~CDoItemLayerProperty() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  void ReleaseData() override;

 private:
  // Writes only what differs from the layer.
  void Apply(UNDO_REPORT &report, const _LAYER_PROP &prop);

  QVLayer *m_target;
  _LAYER_PROP *m_before = nullptr;
  // Null until the first Undo, and Redo does nothing while it is.
  _LAYER_PROP *m_after = nullptr;
};

// Restores the special attribute word and the refer flag together, writing both without comparing
// them first.
class CDoItemLayerAttribute : public CDoItem {
 public:
  CDoItemLayerAttribute(CPageDocHandler *owner, QVLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  QVLayer *m_target;
  uint32_t m_beforeAttribute;
  int32_t m_beforeRefer;
  uint32_t m_afterAttribute = 0xFFFFFFFFu;  // not taken yet
  int32_t m_afterRefer = 0;
};

// Owns private copies of the filter on both sides. The layer is given further copies, so releasing
// the record does not touch the filter in use.
class CDoItemLayerFilter : public CDoItem {
 public:
  CDoItemLayerFilter(CPageDocHandler *owner, QVBitmapLayer *layer);
  ~CDoItemLayerFilter() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  void ReleaseData() override;

 private:
  void Apply(UNDO_REPORT &report, const QVFilter *stored);

  QVBitmapLayer *m_target;
  QVFilter *m_before = nullptr;
  QVFilter *m_after = nullptr;
};

// Consecutive records for the same layer can merge, which turns a drag with many small changes
// into one undo step.
class CDoItemLayerFrameArea : public CDoItem {
 public:
  CDoItemLayerFrameArea(CPageDocHandler *owner, QVLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  int32_t CanMerge(CDoItem *next) override;

 private:
  void Apply(UNDO_REPORT &report, const UCRect &pageArea);

  QVLayer *m_target;
  UCRect m_before;  // page pixels
  // Empty until the first Undo reads it from the layer.
  UCRect m_after;
};

// Finds its layer by ID at each step, so a deleted layer makes the step do nothing instead of
// leaving a stale pointer.
class CDoItemToneLayerSetting : public CDoItem {
 public:
  struct State {
    uint32_t renderMode;
    int32_t visibleMaskArea;
  };
  CDoItemToneLayerSetting(CPageDocHandler *owner, QVLayer *layer);
  // Both capture methods leave the stored state alone when the layer is not of a tone kind.
  void CaptureBefore(QVLayer *layer);
  void CaptureAfter(QVLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  int Apply(UNDO_REPORT &report, const State *state);

  int32_t m_layerId = -1;
  std::unique_ptr<State> m_before;
  std::unique_ptr<State> m_after;
};

// The constructor takes no snapshot: the before state comes from SaveBefore, or both states from
// SetStates. The after state can be left out, because Undo reads it if it is missing.
class CDoItemTextLayerSetting : public CDoItem {
 public:
  struct State {
    QVText text;
    UCPoint offset;
  };
  CDoItemTextLayerSetting(CPageDocHandler *owner, QVLayer *layer);
  void SaveBefore(QVLayer *layer);
  void SaveAfter(QVLayer *layer);
  void SetStates(const UCPoint &beforeOffset, const QVText &beforeText, const UCPoint &afterOffset,
                 const QVText &afterText);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Apply(UNDO_REPORT &report, const State *state);

  int32_t m_layerId;
  std::unique_ptr<State> m_before;
  std::unique_ptr<State> m_after;
};

// Stores a switch value and the IDs of the folder and the layer it refers to. SetLayers must be
// called before Undo or Redo has any effect on the folder.
class CDoItemFrameSeparate : public CDoItem {
 public:
  CDoItemFrameSeparate(CPageDocHandler *owner, int32_t value);
  void SetLayers(QVLayer *frameFolder, QVLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  struct Pair {
    // -1 stands for no layer, here and in layerId.
    int32_t folderId = -1;
    int32_t layerId = -1;
  };
  void Apply(const Pair &pair, int32_t on);

  // The value Redo sets; Undo sets its logical opposite.
  int32_t m_value;
  int32_t m_beforeValid = 0;
  int32_t m_afterValid = 0;
  Pair m_beforePair, m_afterPair;
};

// Like the separate frame record, but it needs the folder alone and takes its ID in the
// constructor.
class CDoItemFrameInvisible : public CDoItem {
 public:
  CDoItemFrameInvisible(CPageDocHandler *owner, QVLayer *frameFolder, int32_t value);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Apply(UNDO_REPORT &report, int32_t value);

  int32_t m_value;
  int32_t m_folderId;
};

// Owns both grid snapshots and points directly at the layer, which must outlive the record's last
// Undo or Redo.
class CDoItemGridLayer : public CDoItem {
 public:
  CDoItemGridLayer(CPageDocHandler *owner, QVGridLayer *layer);
  ~CDoItemGridLayer() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  void ReleaseData() override;

 private:
  QVGridLayer *m_target;
  QVGridLayer::_GRIDINFO *m_before = nullptr;
  QVGridLayer::_GRIDINFO *m_after = nullptr;
};

// Compares and restores the layer's complete guide list. Guides have no identity here beyond their
// index, so a step replaces the whole list.
class CDoItemGuide : public CDoItem {
 public:
  using Guides = UCTArray<QVGuideLayer::_tagGUIDEDATA>;
  CDoItemGuide(CPageDocHandler *owner, QVGuideLayer *layer);
  // Has an effect until it first succeeds; after that the captured list stays fixed.
  void CaptureAfter();
  // Tools add the record only when this answers 1.
  int32_t IsChanged();
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  int32_t GetLayerId() const { return m_layerId; }

 private:
  void Apply(UNDO_REPORT &report, const Guides &guides);

  int32_t m_layerId;
  int32_t m_beforeTaken = 1;
  // Set once m_after is filled, because an empty list alone does not say whether it was captured.
  int32_t m_afterTaken = 0;
  Guides m_before;
  Guides m_after;
};

// Undo records of screen-tone layers: an edit of the tone's settings in the property palette, the
// exchange of the tone for another material, and a change of the distortion map inside a rectangle.
// Each takes its after state at the first undo.
#pragma once

#include <cstdint>
#include <memory>

#include "app/history/doitem.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/tones/qvtonelayer.h"

class UCVOffscreen;

class CDoItemToneLayer : public CDoItem {
 public:
  struct _TONESTATE {
    QVTone tone;
    UCString name;
    UCPointD toneOffset;
    UCPointD anglePoint;
    int32_t distortion = 0;
    int32_t distortSpot = 0;
  };
  CDoItemToneLayer(CPageDocHandler *owner, QVToneLayer *layer);
  // Set just before the record is added; 1 makes undo and redo also set the layer's name.
  void SetRename(int32_t on) { m_rename = on; }
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  uint64_t GetUsedMemory(int flag) override;
  void ReleaseData() override;

 private:
  void Apply(UNDO_REPORT &report, const _TONESTATE &state);

  QVToneLayer *m_tone;
  int32_t m_rename = 0;
  std::unique_ptr<_TONESTATE> m_before;
  std::unique_ptr<_TONESTATE> m_after;
};

class CDoItemSwapTone : public CDoItem {
 public:
  CDoItemSwapTone(CPageDocHandler *owner, QVToneLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  uint64_t GetUsedMemory(int flag) override;
  void ReleaseData() override;

 private:
  void Apply(UNDO_REPORT &report, const QVTone &tone);

  QVToneLayer *m_tone;
  std::unique_ptr<QVTone> m_before;
  std::unique_ptr<QVTone> m_after;
};

class CDoItemToneDistortion : public CDoItem {
 public:
  struct _DISTORTIONSTATE {
    UCVOffscreen *image = nullptr;  // null when the layer had no distortion map
    UCPoint offset;                 // the layer's real offset when taken
    UCRect rect;                    // in map pixels of that offset
  };
  // useGiven 0 takes the layer's own map; 1 the given copy the caller kept from before the change.
  CDoItemToneDistortion(CPageDocHandler *owner, QVToneLayer *layer, const UCRect &rect, int useGiven,
                        UCVOffscreen *given);
  ~CDoItemToneDistortion() override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  uint64_t GetUsedMemory(int flag) override;

 private:
  void SaveBefore(const UCRect &rect, UCVOffscreen *map);
  void SaveAfter();
  void Restore(UNDO_REPORT &report, const _DISTORTIONSTATE &state);
  void ClearStates();

  _DISTORTIONSTATE m_before, m_after;
  QVToneLayer *m_tone;
};

// Balloon outlines by shape and pattern: the settings with the table of random numbers that makes the
// same settings give the same outline again (also after the file is read back), and the arranger that
// rebuilds a layer's first outline from them while keeping clones of the layer's objects to go back to.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class QVRulerFunction;
class QVRulerObject;
class UCArchive;

class QVRulerArrangeData {
 public:
  static constexpr int kTableSize = 1024;

  QVRulerArrangeData();
  QVRulerArrangeData(const QVRulerArrangeData &src) { CopyMembers(src); }
  QVRulerArrangeData &operator=(const QVRulerArrangeData &src) {
    CopyMembers(src);
    return *this;
  }
  virtual ~QVRulerArrangeData() = default;

  // Seeded from the millisecond clock: each refresh gives another irregularity.
  void RefreshRandTable();
  void CopyMembers(const QVRulerArrangeData &src);
  void WriteSelf(UCArchive &ar) const;
  // A damaged block raises the file-format error and leaves the data as it was.
  void ReadSelf(UCArchive &ar);

  int32_t baseShape = 0;  // 0 none, 1 ellipse, 2 rectangle, 3 rounded rectangle
  int32_t pattern = 0;    // 0 plain, 1 rough, 2 spikes, 3 shouldered spikes, 4 scallops, 5 and 6 rays
  double height = 0.0;
  double heightRandom = 15.0;
  double density = 5.0;
  double spacingRandom = 15.0;
  double cornerDivisor = 4.0;
  int32_t straight = 0;
  double randomTable[kTableSize] = {};
};

class QVRulerArranger {
 public:
  QVRulerArranger() = default;
  QVRulerArranger(const QVRulerArranger &) = delete;
  QVRulerArranger &operator=(const QVRulerArranger &) = delete;
  virtual ~QVRulerArranger();

  // Appends a clone of every object of the function's rulers to the backups.
  void Initialize(QVRulerFunction *owner);
  void BackupRulerDelete();
  // The owner's objects replaced by clones of the backups, which stay.
  void BackupRulerReject();
  int ApplyArrange(int force);
  void GetData(QVRulerArrangeData &out) const { out = m_data; }
  void SetData(const QVRulerArrangeData &in) { m_data = in; }
  void RefreshRandTable() { m_data.RefreshRandTable(); }
  void WriteSelf(UCArchive &ar) const;
  void ReadSelf(UCArchive &ar);

  // 1 when the outline was rebuilt, 0 when nothing changed.
  int ArrangeRuler(int force, int baseShape, int pattern, int straight, double height, double heightRandom,
                   double density, double spacingRandom, double cornerDivisor, int refresh);
  // A new object (the caller's) with the base shape of about count points, or null.
  QVRulerObject *CreateBasePattern(int count, double spacingRandom);
  // The decorated outline into the target; the rays of patterns 5 and 6 as objects of their own.
  void ArrangeRulerMain(QVRulerObject *target, const QVRulerObject *base, const QVRulerObject *regular);

  const UCRectD &GetRect() const { return m_rect; }
  int IsApplied() const { return m_applied; }
  int GetBackupCount() const { return m_backups.GetSize(); }

  // The ellipse last measured, shared by every arranger so that its perimeter is measured once.
  static void ResetEllipseMeasure();

 private:
  double Signed(int i) const;
  double HeightFactor(int i) const;

  QVRulerFunction *m_owner = nullptr;
  UCTArray<QVRulerObject *> m_backups;
  double m_rectWidth = 0, m_rectHeight = 0;
  UCRectD m_rect;
  int m_applied = 0;
  QVRulerArrangeData m_data;
};

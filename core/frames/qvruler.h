// The rulers of one layer: QVRuler holds how they are shown and the page resolution their ruler units
// (1/9600 inch) convert with, and owns the QVRulerDataBase, the ordered ruler objects with their
// selection numbering, two fixed auxiliary rulers and the callbacks that tell the host of changes.
// Every ruler object of the program is made through QVRuler::CreateRulerObject.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/frames/qvrulerobject.h"

class QVBitmap;
class QVPageView;
class QVRulerConcentrate;
class QVRulerParallel;
class UCArchive;

using QVRulerCallback = void (*)(QVRulerObject *);

class QVRulerDataBase {
 public:
  QVRulerDataBase();
  QVRulerDataBase(const QVRulerDataBase &) = delete;
  QVRulerDataBase &operator=(const QVRulerDataBase &) = delete;
  virtual ~QVRulerDataBase();

  const UCPointD &GetCenter() const { return m_center; }
  void SetCenter(const UCPointD &p) { m_center = p; }
  const std::vector<QVRulerObject *> &GetObjectArray() const { return m_objects; }
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  QVRulerObject *GetObjectA(int i) const { return m_objects.at(static_cast<size_t>(i)); }
  // -1 when the object is not held.
  int IndexOf(const QVRulerObject *object) const;
  QVRulerConcentrate *GetConcentrate() const { return m_concentrate; }
  QVRulerParallel *GetParallel() const { return m_parallel; }
  void SetAddCallback(QVRulerCallback callback) { m_addCallback = callback; }
  QVRulerCallback GetAddCallback() const { return m_addCallback; }
  void SetDelCallback(QVRulerCallback callback) { m_delCallback = callback; }
  QVRulerCallback GetDelCallback() const { return m_delCallback; }

  // Takes the object over with the next group id; an object already held is left alone.
  void AddObject(QVRulerObject *object);
  void DeleteObject(int index);
  // The caller owns the object afterwards.
  void RemoveObject(int index);
  void ClearAllObjects();
  // Becomes a copy of the source through AddObject (fresh group ids, an add callback each).
  void Overwrite(const QVRulerDataBase &source);
  // The same, keeping which vanishing points snap where the objects line up.
  void OverwriteForUndo(const QVRulerDataBase &source);
  void CopyMembers(const QVRulerDataBase &source);

  void BeginSelect(int mode) { m_selectMode = mode; }
  int GetSelectMode() const { return m_selectMode; }
  void SelectObject(QVRulerObject *object, int flag);
  void EndSelect() {
    if (m_selectMode == 0) ++m_counter;
  }
  int GetSelectCounter() const { return m_counter; }
  void SelectVertex(QVRulerObject *ruler, int index, int value);
  void SelectLine(QVRulerObject *ruler, int index, int flag);
  void SelectBoundHandle(QVRulerObject *ruler, int index, int value);
  void ClearSelect();
  // The selected objects in database order, by selection number when sort is non-zero.
  void EnumSelectedObjects(std::vector<QVRulerObject *> &out, int sort) const;
  static int SortProc(QVRulerObject *const &a, QVRulerObject *const &b);

  void ReadRulerDB(UCArchive &ar);
  void WriteRulerDB(UCArchive &ar) const;
  // An unknown kind is skipped and reads as null; a failing read deletes the half-read object.
  static QVRulerObject *ReadRulerObject(UCArchive &ar);
  static void WriteRulerObject(UCArchive &ar, const QVRulerObject &ruler);

 private:
  std::vector<QVRulerObject *> CloneAll(const QVRulerDataBase &source) const;
  void AddClones(std::vector<QVRulerObject *> &clones);

  UCPointD m_center;
  std::vector<QVRulerObject *> m_objects;
  QVRulerConcentrate *m_concentrate = nullptr;
  QVRulerParallel *m_parallel = nullptr;
  int m_selectMode = 0;
  int m_counter = 1;
  QVRulerCallback m_addCallback = nullptr;
  QVRulerCallback m_delCallback = nullptr;
};

class QVRuler {
 public:
  QVRuler();
  QVRuler(const QVRuler &) = delete;
  QVRuler &operator=(const QVRuler &) = delete;
  virtual ~QVRuler();

  // Null for a kind without a class. The caller owns the object.
  static QVRulerObject *CreateRulerObject(RulerObjectType type);

  QVRulerDataBase *GetDataBase() const { return m_dataBase; }
  double GetPageResolution() const { return m_resolution; }
  void SetPageResolution(double resolution) { m_resolution = resolution; }
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t c) { m_color = c; }
  uint32_t GetSelectColor() const { return m_selectColor; }
  void SetSelectColor(uint32_t c) { m_selectColor = c; }
  uint32_t GetLockedColor() const { return m_lockedColor; }
  void SetLockedColor(uint32_t c) { m_lockedColor = c; }
  uint32_t GetSelectLineColor() const { return m_selectLineColor; }
  void SetSelectLineColor(uint32_t c) { m_selectLineColor = c; }
  int GetRulerMode() const { return m_rulerMode; }
  void SetRulerMode(int mode) { m_rulerMode = mode; }
  int GetFillWhite() const { return m_fillWhite; }
  void SetFillWhite(int on) { m_fillWhite = on; }

  // Ruler units against page pixels; the resolution must be set.
  UCPointD PageToRuler(const UCPoint &p) const { return PageToRuler(UCPointD(p.x, p.y)); }
  UCPointD PageToRuler(const UCPointD &p) const {
    return UCPointD(p.x * 9600 / m_resolution, p.y * 9600 / m_resolution);
  }
  UCRectD PageToRuler(const UCRectD &r) const;
  UCPoint RulerToPage(const UCPoint &p) const { return RulerToPage(UCPointD(p.x, p.y)); }
  UCPoint RulerToPage(const UCPointD &p) const;
  UCPointD RulerToPageD(const UCPointD &p) const {
    return UCPointD(p.x * m_resolution / 9600, p.y * m_resolution / 9600);
  }
  UCRectD RulerToPage(const UCRectD &r) const;

  void DrawObject(QVPageView *view, QVBitmap *bitmap, QVRulerObject *object, int opacity, uint32_t extra, int mode);
  void Serialize(UCArchive &ar);
  // Everything but the fill-white switch.
  void CopyMembers(const QVRuler &source);

 private:
  QVRulerDataBase *m_dataBase;
  double m_resolution = 0;
  uint32_t m_color = 0;
  uint32_t m_selectColor = 0;
  uint32_t m_lockedColor = 0;
  uint32_t m_selectLineColor = 0;
  int m_rulerMode = 0;
  int m_extra = 0;
  int m_fillWhite = 1;
};

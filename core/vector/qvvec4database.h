// The stroke store of one vector layer: the stroke list in stacking order (the tail lies on top), the
// shared pen heads and the six record pools. Stores without a layer hold copies of strokes.
#pragma once

#include <cstdint>

#include "core/vector/qvvrecords.h"

class QVVectorV4Layer;

class QVVec4DataBase {
 public:
  using StrokePool = UCTListMemory<QVVStroke, 1024, 10>;
  using PenHeadPool = UCTListMemory<QVVPenHead, 32, 5>;
  using LineScalePool = UCTListMemory<QVVLineScale, 4096, 12>;
  using CornerPool = UCTListMemory<QVVCorner, 1024, 10>;
  using CurvePool = UCTListMemory<QVVCurve, 4096, 12>;
  using StrokePtrPool = UCTListMemory<UCTPtrWListNode<QVVStroke>, 4096, 12>;
  using StrokeList = UCTWList<QVVStroke, 1024, 10>;
  using PenHeadList = UCTWList<QVVPenHead, 32, 5>;

  explicit QVVec4DataBase(QVVectorV4Layer *layer);
  QVVec4DataBase(const QVVec4DataBase &) = delete;
  QVVec4DataBase &operator=(const QVVec4DataBase &) = delete;
  virtual ~QVVec4DataBase();

  void InitList();
  // Frees every pool; the lists must be rebuilt with InitList before use.
  void ClearList();

  QVVStroke *AddStroke(unsigned int type, QVVPenHead *head, float radius, uint32_t color, QVVStroke *before);
  QVVStroke *AddStroke(QVVStroke *before);
  QVVPenHead *AddPenHead(const PEN_HEAD_STRUCT *src);
  QVVPenHead *GetSamePenHead(const PEN_HEAD_STRUCT *src);
  QVVPenHead *GetSamePenHead(const QVVPenHead *src);
  // Unlinks the stroke from the stroke list and frees it with its curves.
  void DeleteStroke(QVVStroke *stroke);

  void Offset(const UCPoint &d);
  void MultiplyMatrix(const UCMatrix2D &m);
  UCRect CalcExtentRect() const;

  // Write or read by the archive's mode; a store is read right after construction and InitList. A
  // file that contradicts itself is refused with 0x2001000B and leaves the store empty.
  void SerializeListHead(UCArchive &ar);
  void SerializeList(UCArchive &ar);

  QVVectorV4Layer *GetLayer() const { return m_layer; }
  StrokeList &GetStroke() { return m_strokes; }
  const StrokeList &GetStroke() const { return m_strokes; }
  PenHeadList &GetPenHead() { return m_penHeads; }
  PenHeadPool &GetMemPenHead() { return m_memPenHead; }
  LineScalePool &GetMemLineScale() { return m_memLineScale; }
  CornerPool &GetMemCorner() { return m_memCorner; }
  CurvePool &GetMemCurve() { return m_memCurve; }
  StrokePool &GetMemStroke() { return m_memStroke; }
  StrokePtrPool &GetMemStrokePtr() { return m_memStrokePtr; }

  // For the record readers while a list is read: the record behind a stored reference, refused unless
  // it names a filled slot that no other record has claimed.
  QVVPenHead *ReadPenHeadRef(UCArchive &ar);
  QVVLineScale *ClaimLineScale(UCArchive &ar);
  QVVCorner *ReadCornerRef(UCArchive &ar);
  QVVCurve *ClaimCurve(UCArchive &ar, QVVStroke *owner);
  // A curve's owner: only its slot now, checked once the strokes are read.
  QVVStroke *ReadOwnerRef(UCArchive &ar);
  // A refused file.
  [[noreturn]] static void Refuse();
  // Refuses a record section shorter than the fields it must hold.
  static void NeedBytes(UCArchive &ar, uint32_t bytes);

 private:
  struct Reading;
  void ReadListHead(UCArchive &ar);
  void ReadList(UCArchive &ar);
  void WriteList(UCArchive &ar);

  QVVectorV4Layer *m_layer;
  StrokeList m_strokes;
  PenHeadList m_penHeads;
  PenHeadPool m_memPenHead;
  LineScalePool m_memLineScale;
  CornerPool m_memCorner;
  CurvePool m_memCurve;
  StrokePool m_memStroke;
  StrokePtrPool m_memStrokePtr;
  // The stored list head, between SerializeListHead and SerializeList of a read.
  int32_t m_storedLastUsed[5] = {-1, -1, -1, -1, -1};
  Reading *m_reading = nullptr;  // only while a list is read
};

/*
 * Keeps a layer's strokes and shared pen heads as linked lists whose nodes come from record pools.
 * InitList has to run before records are added, because it activates the pools and binds the lists
 * to them. Edits of the whole store, such as Offset, walk the stroke list and let each stroke
 * change itself.
 */
#include "core/vector/qvvec4database.h"

QVVec4DataBase::QVVec4DataBase(QVVectorV4Layer *layer) : m_layer(layer) {
  m_strokes.Bind(&m_memStroke);
  m_penHeads.Bind(&m_memPenHead);
}

QVVec4DataBase::~QVVec4DataBase() { ClearList(); }

void QVVec4DataBase::InitList() {
  m_memPenHead.Activate();
  m_memLineScale.Activate();
  m_memCorner.Activate();
  m_memCurve.Activate();
  m_memStroke.Activate();
  m_memStrokePtr.Activate();
  // Binding after activation starts both lists empty, so a store reused after ClearList keeps no
  // links to freed records.
  m_strokes.Bind(&m_memStroke);
  m_penHeads.Bind(&m_memPenHead);
}

void QVVec4DataBase::ClearList() {
  m_memPenHead.FreeAll();
  m_memLineScale.FreeAll();
  m_memCorner.FreeAll();
  m_memCurve.FreeAll();
  m_memStroke.FreeAll();
  m_memStrokePtr.FreeAll();
}

QVVStroke *QVVec4DataBase::AddStroke(QVVStroke *before) {
  QVVStroke *s = m_memStroke.New();
  m_strokes.LinkBefore(s, before);
  s->SetDataBase(this);
  return s;
}

QVVStroke *QVVec4DataBase::AddStroke(unsigned int type, QVVPenHead *head, float radius, uint32_t color,
                                     QVVStroke *before) {
  QVVStroke *s = AddStroke(before);
  s->Setup(this, type, head, radius, color);
  return s;
}

QVVPenHead *QVVec4DataBase::AddPenHead(const PEN_HEAD_STRUCT *src) {
  QVVPenHead *p = m_penHeads.AddTail();
  p->Setup(src);
  return p;
}

// The first equal record wins. Other strokes may share it, so changing the result changes them
// too.
QVVPenHead *QVVec4DataBase::GetSamePenHead(const PEN_HEAD_STRUCT *src) {
  for (QVVPenHead *p = m_penHeads.GetHead(); p; p = p->next)
    if (p->IsEqual(src)) return p;
  return AddPenHead(src);
}

QVVPenHead *QVVec4DataBase::GetSamePenHead(const QVVPenHead *src) {
  for (QVVPenHead *p = m_penHeads.GetHead(); p; p = p->next)
    if (p->IsEqual(src)) return p;
  QVVPenHead *p = m_penHeads.AddTail();
  p->Setup(src);
  return p;
}

void QVVec4DataBase::DeleteStroke(QVVStroke *stroke) {
  // The links live in the stroke itself, so it must leave the list before its slot goes back.
  m_strokes.Unlink(stroke);
  m_memStroke.Delete(stroke);
}

void QVVec4DataBase::Offset(const UCPoint &d) {
  for (QVVStroke *s = m_strokes.GetHead(); s; s = s->next) s->Offset(d, 1);
}

void QVVec4DataBase::MultiplyMatrix(const UCMatrix2D &m) {
  for (QVVStroke *s = m_strokes.GetHead(); s; s = s->next) s->MultiplyMatrix(m);
}

// Relies on the stored bounds and does not recalculate them.
UCRect QVVec4DataBase::CalcExtentRect() const {
  UCRect r;
  for (const QVVStroke *s = m_strokes.GetHead(); s; s = s->next) r.UnionRect(&s->bound);
  return r;
}

#include "core/layers/qvrulerdatabase.h"

void QVRulerPolyline::AddVertex(const UCPointD &p) {
  m_points.push_back(p);
  m_vertexSelected.push_back(0);
  m_lineSelected.push_back(0);
}

QVRulerCubicBezier::VERTEX &QVRulerCubicBezier::GetVertex(int v) {
  if (v >= static_cast<int>(m_vertices.size())) m_vertices.resize(static_cast<size_t>(v) + 1);
  return m_vertices[static_cast<size_t>(v)];
}

QVRulerCubicBezier::VERTEX QVRulerCubicBezier::GetVertex(int v) const {
  return v < static_cast<int>(m_vertices.size()) ? m_vertices[static_cast<size_t>(v)] : VERTEX();
}

void QVRulerDataBase::DeleteAll() {
  for (QVRulerPolyline *o : m_objects) delete o;
  m_objects.clear();
}

void QVRulerDataBase::Overwrite(const QVRulerDataBase &source) {
  if (&source == this) return;
  std::vector<QVRulerPolyline *> copies;
  copies.reserve(source.m_objects.size());
  try {
    for (const QVRulerPolyline *o : source.m_objects) copies.push_back(o->Clone());
  } catch (...) {
    for (QVRulerPolyline *o : copies) delete o;
    throw;
  }
  DeleteAll();
  m_objects = std::move(copies);
}

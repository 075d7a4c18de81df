// Puts a value back when the scope ends, also when an error passes through.
#pragma once

template <class T>
class CRestoreValue {
 public:
  explicit CRestoreValue(T &target) : m_target(&target), m_saved(target) {}
  CRestoreValue(T &target, const T &now) : CRestoreValue(target) { target = now; }
  ~CRestoreValue() { *m_target = m_saved; }
  CRestoreValue(const CRestoreValue &) = delete;
  CRestoreValue &operator=(const CRestoreValue &) = delete;

 private:
  T *m_target;
  T m_saved;
};

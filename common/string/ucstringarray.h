// Lists of heap strings that own their elements: AllDelete and the destructor delete them, RemoveAt and
// Clear only drop the pointers. A copy is deep: it owns copies of the elements.
#pragma once

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"

template <class T>
class UCTOwningArray {
 public:
  UCTOwningArray() = default;
  UCTOwningArray(const UCTOwningArray &src) { CopyFrom(src); }
  UCTOwningArray &operator=(const UCTOwningArray &src) {
    if (this != &src) {
      UCTOwningArray copy(src);  // built aside, so a failed copy leaves this array as it was
      AllDelete();
      for (int i = 0; i < copy.GetSize(); ++i) m_array.PushBack(copy.m_array.GetAtDirect(i));
      copy.Clear();
    }
    return *this;
  }
  virtual ~UCTOwningArray() { AllDelete(); }

  int GetSize() const { return m_array.GetSize(); }
  // 0 <= i < GetSize() is the caller's duty; null outside.
  T *GetAt(int i) const { return m_array.GetAt(i); }
  void PushBack(T *p) { m_array.PushBack(p); }
  // Before index i when it lies inside the list; any other index appends.
  void InsertAt(int i, T *p) {
    if (i >= 0 && i < m_array.GetSize())
      m_array.InsertAt(i, p);
    else
      m_array.PushBack(p);
  }
  void RemoveAt(int i) { m_array.RemoveAt(i); }
  void Clear() { m_array.SetSize(0); }
  // Last to first, each element once.
  void AllDelete() {
    for (int i = m_array.GetSize() - 1; i >= 0; --i) delete m_array.GetAtDirect(i);
    m_array.SetSize(0);
  }
  UCTArray<T *> *GetArrayPointer() { return &m_array; }

 private:
  void CopyFrom(const UCTOwningArray &src) {
    try {
      for (int i = 0; i < src.GetSize(); ++i) {
        const T *from = src.m_array.GetAtDirect(i);
        T *p = from ? new T(*from) : nullptr;
        try {
          m_array.PushBack(p);
        } catch (...) {
          delete p;
          throw;
        }
      }
    } catch (...) {
      AllDelete();
      throw;
    }
  }

  UCTArray<T *> m_array;
};

class UCStringArray : public UCTOwningArray<UCString> {};
class UCWideStringArray : public UCTOwningArray<UCWideString> {};

// The growable arrays used in place of standard containers. Elements lie contiguously in one block of
// the utility library and are moved as bytes, so T must be safe to move with memmove. The capacity grows
// in whole steps (256 elements for UCTArray, 8 for UCTPtrArray) and never shrinks; neither array
// destroys its elements, except through AllDelete on an array of object pointers. The block underneath
// doubles its room when it must move, so filling n elements one by one costs O(n).
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/base/ucexception.h"
#include "common/memory/uchandle.h"
#include "common/memory/ucpointer.h"

template <class T, class Block, int Step>
class UCTArrayBase {
 public:
  static constexpr int kStep = Step;
  // Answers non-zero when a may stay ahead of b.
  using CompareProc = int (*)(T a, T b);

  UCTArrayBase() = default;
  UCTArrayBase(const UCTArrayBase &) = default;
  UCTArrayBase &operator=(const UCTArrayBase &) = default;
  virtual ~UCTArrayBase() = default;

  int GetSize() const { return m_count; }
  int GetCapacity() const { return m_capacity; }
  T *GetData() const { return m_block.GetData(); }

  // Grows the capacity by whole steps when n exceeds it; a failed growth throws and changes nothing.
  void SetSize(int n) {
    if (n < 0) n = 0;
    if (n > m_capacity) {
      const int64_t capacity = m_capacity + int64_t(Step) * ((int64_t(n) - m_capacity + Step - 1) / Step);
      // Beyond what a block size can express: as if memory had run out.
      if (capacity > INT32_MAX || uint64_t(capacity) * sizeof(T) > UINT32_MAX) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
      if (m_capacity == 0)
        m_block.Alloc(static_cast<DWORD>(capacity), 0, 1);
      else
        m_block.ReAlloc(static_cast<DWORD>(capacity), 0);
      m_capacity = static_cast<int>(capacity);
    }
    m_count = n;
  }

  void PushBack(const T &x) { Add(x); }
  int Add(const T &x) {
    const T copy = x;  // x may lie inside the block that growth replaces
    SetSize(m_count + 1);
    GetData()[m_count - 1] = copy;
    return m_count - 1;
  }
  // 0 <= i <= GetSize() is the caller's duty.
  void InsertAt(int i, const T &x) {
    const T copy = x;
    const int old = m_count;
    SetSize(m_count + 1);
    if (i >= 0 && i < old) std::memmove(static_cast<void *>(GetData() + i + 1), GetData() + i, sizeof(T) * (old - i));
    GetData()[i] = copy;
  }
  // An index outside 0 to GetSize() - 1 does nothing.
  void RemoveAt(int i) {
    if (i < 0 || i >= m_count) return;
    std::memmove(static_cast<void *>(GetData() + i), GetData() + i + 1, sizeof(T) * (m_count - i - 1));
    --m_count;
  }

  T &operator[](int i) {
    assert(i >= 0 && i < m_count);
    return GetData()[i];
  }
  const T &operator[](int i) const {
    assert(i >= 0 && i < m_count);
    return GetData()[i];
  }
  // An empty element outside 0 to GetSize() - 1.
  T GetAt(int i) const { return (i >= 0 && i < m_count) ? GetData()[i] : T{}; }
  // Unchecked.
  T &GetAtDirect(int i) const { return GetData()[i]; }
  void SetAt(int i, const T &x) {
    assert(i >= 0 && i < m_count);
    GetData()[i] = x;
  }

  // For arrays of object pointers: deletes every non-null element, then empties the array.
  void AllDelete() {
    static_assert(std::is_pointer_v<T>, "AllDelete needs an array of object pointers");
    for (int i = 0; i < m_count; ++i) delete GetData()[i];
    m_count = 0;
  }
  void DeleteAll() { AllDelete(); }

  // Selection sort: a candidate becomes the best of the rest when compare(best, candidate) answers 0.
  void Sort(CompareProc compare) {
    T *d = GetData();
    for (int i = 0; i + 1 < m_count; ++i) {
      int best = i;
      for (int j = i + 1; j < m_count; ++j)
        if (!compare(d[best], d[j])) best = j;
      if (best != i) {
        T t = d[i];
        d[i] = d[best];
        d[best] = t;
      }
    }
  }

 private:
  Block m_block;
  int m_capacity = 0;
  int m_count = 0;
};

template <class T, int Tag = 0>
class UCTArray : public UCTArrayBase<T, UCTHandle<T>, 256> {};

template <class T, int Tag = 0>
class UCTPtrArray : public UCTArrayBase<T, UCTPointer<T>, 8> {};

// The growable arrays used in place of standard containers. Elements lie contiguously in one block of
// the utility library. Elements that are trivially copyable are moved as bytes; any other element is
// constructed in place, copied and moved by its own operations and destroyed when it leaves the array.
// The capacity grows in whole steps (256 elements for UCTArray, 8 for UCTPtrArray) and never shrinks; an
// array of object pointers deletes its objects only through AllDelete. The block underneath doubles its
// room when it must move, so filling n elements one by one costs O(n).
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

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
  UCTArrayBase(const UCTArrayBase &src) {
    if constexpr (kPlain) {
      m_block = src.m_block;
      m_capacity = src.m_capacity;
      m_count = src.m_count;
    } else {
      Reserve(src.m_capacity);
      for (; m_count < src.m_count; ++m_count) new (GetData() + m_count) T(src.GetData()[m_count]);
    }
  }
  UCTArrayBase &operator=(const UCTArrayBase &src) {
    if (this != &src) {
      UCTArrayBase copy(src);
      Swap(copy);
    }
    return *this;
  }
  virtual ~UCTArrayBase() { Destroy(0, m_count); }

  int GetSize() const { return m_count; }
  int GetCapacity() const { return m_capacity; }
  T *GetData() const { return m_block.GetData(); }

  // Grows the capacity by whole steps when n exceeds it; a failed growth throws and changes nothing.
  // New elements of a trivially copyable type are left as the block holds them, others are value-made.
  void SetSize(int n) {
    if (n < 0) n = 0;
    if (n > m_capacity) {
      const int64_t capacity = m_capacity + int64_t(Step) * ((int64_t(n) - m_capacity + Step - 1) / Step);
      // Beyond what a block size can express: as if memory had run out.
      if (capacity > INT32_MAX || uint64_t(capacity) * sizeof(T) > UINT32_MAX) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
      Reserve(static_cast<int>(capacity));
    }
    if constexpr (!kPlain) {
      for (; m_count < n; ++m_count) new (GetData() + m_count) T();
      Destroy(n, m_count);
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
    if (i >= 0 && i < old) {
      if constexpr (kPlain)
        std::memmove(static_cast<void *>(GetData() + i + 1), GetData() + i, sizeof(T) * (old - i));
      else
        for (int k = old; k > i; --k) GetData()[k] = std::move(GetData()[k - 1]);
    }
    GetData()[i] = copy;
  }
  // An index outside 0 to GetSize() - 1 does nothing.
  void RemoveAt(int i) {
    if (i < 0 || i >= m_count) return;
    if constexpr (kPlain) {
      std::memmove(static_cast<void *>(GetData() + i), GetData() + i + 1, sizeof(T) * (m_count - i - 1));
    } else {
      for (int k = i; k + 1 < m_count; ++k) GetData()[k] = std::move(GetData()[k + 1]);
      Destroy(m_count - 1, m_count);
    }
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
      if (best != i) std::swap(d[i], d[best]);
    }
  }

 private:
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

  void Destroy(int from, int to) {
    if constexpr (!kPlain)
      for (int i = from; i < to; ++i) GetData()[i].~T();
  }
  // Room for capacity elements; the elements move to a new block by their own moves when they are not
  // plain bytes. A failure keeps the old block and its elements.
  void Reserve(int capacity) {
    if (capacity <= m_capacity) return;
    if constexpr (kPlain) {
      if (m_capacity == 0)
        m_block.Alloc(static_cast<DWORD>(capacity), 0, 1);
      else
        m_block.ReAlloc(static_cast<DWORD>(capacity), 0);
    } else {
      Block fresh;
      fresh.Alloc(static_cast<DWORD>(capacity), 0, 1);
      int moved = 0;
      try {
        for (; moved < m_count; ++moved) new (fresh.GetData() + moved) T(std::move_if_noexcept(GetData()[moved]));
      } catch (...) {
        for (int i = 0; i < moved; ++i) fresh.GetData()[i].~T();
        throw;
      }
      Destroy(0, m_count);
      const DWORD bytes = fresh.GetMemSize();
      m_block.Attach(fresh.Detach(), bytes);
    }
    m_capacity = capacity;
  }
  void Swap(UCTArrayBase &other) {
    const DWORD mine = m_block.GetMemSize(), theirs = other.m_block.GetMemSize();
    auto *a = m_block.Detach();
    m_block.Attach(other.m_block.Detach(), theirs);
    other.m_block.Attach(a, mine);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_count, other.m_count);
  }

  Block m_block;
  int m_capacity = 0;
  int m_count = 0;
};

template <class T, int Tag = 0>
class UCTArray : public UCTArrayBase<T, UCTHandle<T>, 256> {};

template <class T, int Tag = 0>
class UCTPtrArray : public UCTArrayBase<T, UCTPointer<T>, 8> {};

// Block pools of vector records and the lists over them. A pool hands out slots from blocks of N = 2^S
// records; a slot is named by block << S | slot, the reference the file form uses. Blocks never move,
// so records link to each other by plain pointers while in use. Records are raw storage: the pool
// neither constructs nor destroys them, and a new record is set up by its Init.
#pragma once

#include <cstdint>

#include "common/base/ucexception.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulmem.h"

// Usage bits of one block: W words of 32 slots.
template <int W>
struct UCTListMemFlag {
  uint32_t words[W];

  // The lowest clear bit; 0 when the block is full.
  int FindFree(int &slot) const {
    for (int w = 0; w < W; ++w) {
      if (words[w] == 0xFFFFFFFFu) continue;
      const uint32_t free = ~words[w];
      slot = w * 32 + __builtin_ctz(free);
      return 1;
    }
    return 0;
  }
  int IsUsed(int slot) const { return (words[slot >> 5] >> (slot & 31)) & 1u; }
  void Set(int slot) { words[slot >> 5] |= 1u << (slot & 31); }
  void Clear(int slot) { words[slot >> 5] &= ~(1u << (slot & 31)); }
};

template <class T, int N, int S>
class UCTListMemory {
  static_assert(N == (1 << S) && N % 32 == 0, "a block holds 2^S records in whole usage words");

 public:
  static constexpr int kBlockSize = N;
  static constexpr int kShift = S;
  using Flag = UCTListMemFlag<N / 32>;

  UCTListMemory() { Activate(); }
  UCTListMemory(const UCTListMemory &) = delete;
  UCTListMemory &operator=(const UCTListMemory &) = delete;
  virtual ~UCTListMemory() { FreeAll(); }

  // Makes an inactive pool usable again with one empty block; an active pool keeps its records.
  void Activate() {
    if (m_active) return;
    m_active = 1;
    m_nextFree = 0;
    m_lastUsed = -1;
    m_cachedBlock = 0;
    AddBlock();
  }

  // A block is N records followed by its usage words, zero when new, in one fixed allocation.
  void AddBlock() {
    const int b = m_blocks.GetSize();
    m_blocks.Add(nullptr);
    DWORD error = 0;
    void *block = ulAlloc(sizeof(T) * N + sizeof(Flag), 0, &error);
    if (!block) {
      m_blocks.SetSize(b);
      ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_blocks[b] = static_cast<T *>(block);
  }

  T *New() {
    const int index = m_nextFree;
    T *record = Slot(index);
    Take(index);
    record->Init();
    return record;
  }

  // The block of the index must exist; the record is handed back as it lies.
  T *NewAt(int index) {
    if (index == m_nextFree)
      Take(index);
    else {
      Flags(index >> S).Set(index & (N - 1));
      m_cachedBlock = index >> S;
      if (index > m_lastUsed) m_lastUsed = index;
    }
    return Slot(index);
  }

  int GetIndex(const T *record, int &index) {
    index = -1;
    if (!record) return 0;
    if (InBlock(record, m_cachedBlock, index)) return 1;
    for (int b = 0; b < m_blocks.GetSize(); ++b) {
      if (InBlock(record, b, index)) {
        m_cachedBlock = b;
        return 1;
      }
    }
    return 0;
  }

  // Frees the slot and what the record owns; the record stays linked wherever it was.
  int Delete(T *record) {
    int index;
    if (!GetIndex(record, index)) return 0;
    Flags(index >> S).Clear(index & (N - 1));
    if (index < m_nextFree) {
      m_nextFree = index;
      if (index == m_lastUsed) --m_lastUsed;
    }
    record->Release();
    return 1;
  }

  void FreeAll() {
    if (!m_active) return;
    m_active = 0;
    for (int b = 0; b < m_blocks.GetSize(); ++b) ulFree(m_blocks[b]);
    m_blocks.SetSize(0);
    m_nextFree = 0;
    m_lastUsed = -1;
  }

  int IsActive() const { return m_active; }
  int GetBlockCount() const { return m_blocks.GetSize(); }
  int GetCapacity() const { return m_blocks.GetSize() * N; }
  int GetNextFree() const { return m_nextFree; }
  int GetLastUsed() const { return m_lastUsed; }
  int IsUsed(int index) const {
    return index >= 0 && index < GetCapacity() && Flags(index >> S).IsUsed(index & (N - 1));
  }
  // The slot's address, used or not; the index must lie inside the blocks.
  T *Slot(int index) const { return m_blocks[index >> S] + (index & (N - 1)); }
  // Restores the highest index a stored pool had handed out; it never lies below a slot in use.
  void SetLastUsed(int index) {
    if (index > m_lastUsed) m_lastUsed = index;
  }

 private:
  bool InBlock(const T *record, int b, int &index) const {
    if (b < 0 || b >= m_blocks.GetSize()) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_blocks[b]);
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    if (at < base || at >= base + sizeof(T) * N) return false;
    index = (b << S) | static_cast<int>((at - base) / sizeof(T));
    return true;
  }

  // Takes the slot at nextFree. When the block that the last slot adds cannot be had, the slot is
  // given back: nextFree must never point past the blocks.
  void Take(int index) {
    const int lastUsed = m_lastUsed;
    Flags(index >> S).Set(index & (N - 1));
    m_cachedBlock = index >> S;
    try {
      FindNextFree();
    } catch (...) {
      Flags(index >> S).Clear(index & (N - 1));
      m_nextFree = index;
      m_lastUsed = lastUsed;
      throw;
    }
  }

  void FindNextFree() {
    if (m_nextFree == m_lastUsed + 1) {
      ++m_nextFree;
      ++m_lastUsed;
    } else {
      // nextFree is always the lowest free slot, so every block below the one just taken from is
      // full: the scan from block 0 may start there and finds the same slot.
      const int from = m_nextFree >> S;
      m_nextFree = GetCapacity();
      for (int b = from; b < m_blocks.GetSize(); ++b) {
        int slot;
        if (Flags(b).FindFree(slot)) {
          m_nextFree = (b << S) | slot;
          break;
        }
      }
    }
    if (m_nextFree >= GetCapacity()) AddBlock();
  }

  Flag &Flags(int b) const { return *reinterpret_cast<Flag *>(m_blocks[b] + N); }

  int32_t m_active = 0;
  UCTArray<T *> m_blocks;
  int32_t m_nextFree = 0;
  int32_t m_lastUsed = -1;
  int32_t m_cachedBlock = 0;
};

// What both list kinds share: the pool they allocate from, head, tail and count. Destroying a list
// frees nothing.
template <class T, int N, int S>
class UCTListBase {
 public:
  using Pool = UCTListMemory<T, N, S>;

  // Empties the list (without freeing) and binds it to a pool.
  void Bind(Pool *pool) {
    m_pool = pool;
    Reset();
  }
  void Reset() {
    m_head = m_tail = nullptr;
    m_count = 0;
  }
  // A new record from the pool, linked after the tail.
  T *AddTail() {
    T *r = m_pool->New();
    LinkTail(r);
    return r;
  }
  void LinkTail(T *r) {
    r->next = nullptr;
    if constexpr (requires { r->prev; }) r->prev = m_tail;
    if (m_tail)
      m_tail->next = r;
    else
      m_head = r;
    m_tail = r;
    ++m_count;
  }
  void RemoveAll() {
    for (T *r = m_head; r;) {
      T *next = r->next;
      m_pool->Delete(r);
      r = next;
    }
    Reset();
  }
  T *GetHead() const { return m_head; }
  T *GetTail() const { return m_tail; }
  int GetCount() const { return m_count; }
  Pool *GetPool() const { return m_pool; }

 protected:
  Pool *m_pool;
  T *m_head;
  T *m_tail;
  int32_t m_count;
};

// Doubly linked through the records' own next and prev.
template <class T, int N, int S>
class UCTWList : public UCTListBase<T, N, S> {
  using Base = UCTListBase<T, N, S>;
  using Base::m_count;
  using Base::m_head;
  using Base::m_tail;

 public:
  using Base::LinkTail;
  // Links r directly in front of before (a member of this list), or at the tail when before is null.
  void LinkBefore(T *r, T *before) {
    if (!before) {
      LinkTail(r);
      return;
    }
    r->next = before;
    r->prev = before->prev;
    if (before->prev)
      before->prev->next = r;
    else
      m_head = r;
    before->prev = r;
    ++m_count;
  }
  void Unlink(T *r) {
    if (r->prev)
      r->prev->next = r->next;
    else
      m_head = r->next;
    if (r->next)
      r->next->prev = r->prev;
    else
      m_tail = r->prev;
    r->next = r->prev = nullptr;
    --m_count;
  }
  // Turns the list round: next and prev of every record, head and tail.
  void ReverseLinks() {
    for (T *r = m_head; r;) {
      T *next = r->next;
      r->next = r->prev;
      r->prev = next;
      r = next;
    }
    T *h = m_head;
    m_head = m_tail;
    m_tail = h;
  }
};

// Singly linked through next.
template <class T, int N, int S>
class UCTList : public UCTListBase<T, N, S> {
  using Base = UCTListBase<T, N, S>;
  using Base::m_head;
  using Base::m_tail;

 public:
  // Puts the records in the opposite order.
  void ReverseOrder() {
    T *prev = nullptr;
    m_tail = m_head;
    for (T *r = m_head; r;) {
      T *next = r->next;
      r->next = prev;
      prev = r;
      r = next;
    }
    m_head = prev;
  }
};

template <class T>
struct UCTPtrWListNode {
  UCTPtrWListNode *next;
  UCTPtrWListNode *prev;
  T *data;

  void Init() {
    next = prev = nullptr;
    data = nullptr;
  }
  void Release() {}
};

// Nodes pointing at records the list does not own.
template <class T, int N, int S>
class UCTPtrWList : public UCTWList<UCTPtrWListNode<T>, N, S> {
 public:
  using Node = UCTPtrWListNode<T>;

  Node *AddTail(T *data) {
    Node *n = UCTWList<Node, N, S>::AddTail();
    n->data = data;
    return n;
  }
  // Unlinks and frees the first node that points at data; 0 when there is none.
  int Remove(T *data) {
    for (Node *n = this->GetHead(); n; n = n->next) {
      if (n->data == data) {
        this->Unlink(n);
        this->GetPool()->Delete(n);
        return 1;
      }
    }
    return 0;
  }
};

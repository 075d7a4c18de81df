/*
 * Keeps the free extents as a list of records and serves a request from the first one large
 * enough. Taking shrinks an extent from its front or retires its record; giving back merges with
 * the neighbours it touches. The groups own the records, so the free and spare lists hold plain
 * pointers and a retired record is reused, not deleted.
 */
#include "common/vmem/ucgarbage.h"

namespace {
constexpr size_t kGroupRecords = 256;
}

UCGarbageBlock::RequestType UCGarbageBlock::Request(uint64_t *position, uint64_t size) {
  // A refusal leaves position untouched. Taking 1024 of [0, 4096) answers 0 and leaves [1024,
  // 4096) with size 3072; an exact fit changes no field, as the caller retires the record.
  if (m_size < size) return kTooSmall;
  *position = m_begin;
  if (m_size == size) return kExact;
  m_begin += size;
  m_size -= size;
  return kSplit;
}

UCGarbage::~UCGarbage() { Destroy(); }

void UCGarbage::Create(unsigned int size) {
  UCGarbageBlock *b = CreateBlock();
  b->SetBeginPos(0);
  b->SetEndPos(size);
  b->SetSize(size);
  m_free.push_back(b);
}

void UCGarbage::Release(size_t index) {
  m_spare.push_back(m_free[index]);
  m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(index));
}

int UCGarbage::Request(uint64_t *position, uint64_t size) {
  for (size_t i = 0; i < m_free.size(); ++i) {
    switch (m_free[i]->Request(position, size)) {
      case UCGarbageBlock::kSplit:
        return 1;
      case UCGarbageBlock::kExact:
        Release(i);
        return 1;
      case UCGarbageBlock::kTooSmall:
        break;
    }
  }
  return 0;
}

void UCGarbage::Add(uint64_t begin, uint64_t end, uint64_t size) {
  bool mergedBefore = false;
  bool mergedAfter = false;
  // There is no step forward after a Release, because erase has moved the next record to index i.
  // With [0, 1000) and [2000, 3000) free, adding [1000, 2000) retires both and appends [0, 3000)
  // with size 3000.
  for (size_t i = 0; i < m_free.size() && !(mergedBefore && mergedAfter);) {
    UCGarbageBlock *b = m_free[i];
    if (!mergedBefore && b->GetEndPos() == begin) {
      begin = b->GetBeginPos();
      size += b->GetSize();
      mergedBefore = true;
      Release(i);
    } else if (!mergedAfter && b->GetBeginPos() == end) {
      end = b->GetEndPos();
      size += b->GetSize();
      mergedAfter = true;
      Release(i);
    } else {
      ++i;
    }
  }
  UCGarbageBlock *b = CreateBlock();
  b->SetBeginPos(begin);
  b->SetEndPos(end);
  b->SetSize(size);
  m_free.push_back(b);
}

void UCGarbage::Enlarge(unsigned int amount, uint64_t oldEnd) {
  for (UCGarbageBlock *b : m_free) {
    if (b->GetEndPos() == oldEnd) {
      b->Resize(amount);
      return;
    }
  }
  UCGarbageBlock *b = CreateBlock();
  b->SetBeginPos(oldEnd);
  b->SetEndPos(oldEnd + amount);
  b->SetSize(amount);
  m_free.push_back(b);
}

UCGarbageBlock *UCGarbage::CreateBlock() {
  if (!m_spare.empty()) {
    UCGarbageBlock *b = m_spare.back();
    m_spare.pop_back();
    return b;
  }
  UCGarbageBlock *group = new UCGarbageBlock[kGroupRecords]();
  m_groups.push_back(group);
  // Pushed from the last down, so that back() hands out group[1] next, after the group[0] returned
  // here.
  for (size_t i = kGroupRecords - 1; i >= 1; --i) m_spare.push_back(&group[i]);
  return &group[0];
}

void UCGarbage::Destroy() {
  for (UCGarbageBlock *g : m_groups) delete[] g;
  m_groups.clear();
  m_spare.clear();
  m_free.clear();
}

// The free extents of the swap file. Records come from groups of 256 and are reused, so giving back and
// taking extents rarely allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UCGarbageBlock {
 public:
  enum RequestType { kTooSmall = 0, kSplit = 1, kExact = 2 };

  uint64_t GetBeginPos() const { return m_begin; }
  uint64_t GetEndPos() const { return m_end; }
  uint64_t GetSize() const { return m_size; }
  void SetBeginPos(uint64_t v) { m_begin = v; }
  void SetEndPos(uint64_t v) { m_end = v; }
  void SetSize(uint64_t v) { m_size = v; }
  void Resize(uint64_t add) {
    m_end += add;
    m_size += add;
  }
  void ResizeForward(uint64_t add) {
    m_begin -= add;
    m_size += add;
  }
  bool operator<(const UCGarbageBlock &o) const { return m_begin < o.m_begin; }
  bool operator==(const UCGarbageBlock &o) const { return m_begin == o.m_begin; }

  // Takes size bytes from the front of the extent.
  RequestType Request(uint64_t *position, uint64_t size);

 private:
  uint64_t m_begin = 0;
  uint64_t m_end = 0;
  uint64_t m_size = 0;
};

class UCGarbage {
 public:
  UCGarbage() = default;
  virtual ~UCGarbage();
  UCGarbage(const UCGarbage &) = delete;
  UCGarbage &operator=(const UCGarbage &) = delete;

  void Create(unsigned int size);
  // First fit in list order; 1 with the position of a free extent of that size, 0 when none fits.
  int Request(uint64_t *position, uint64_t size);
  // Gives an extent back, merged with the free extents that touch it on either side.
  void Add(uint64_t begin, uint64_t end, uint64_t size);
  // The file grew by amount at oldEnd.
  void Enlarge(unsigned int amount, uint64_t oldEnd);
  void Destroy();

  const std::vector<UCGarbageBlock *> &GetFreeExtents() const { return m_free; }

 protected:
  UCGarbageBlock *CreateBlock();

 private:
  void Release(size_t index);

  std::vector<UCGarbageBlock *> m_groups;
  std::vector<UCGarbageBlock *> m_spare;
  std::vector<UCGarbageBlock *> m_free;
};

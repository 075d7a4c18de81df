// An image paired with one 32-bit word per block: the page renderer's display cache (flag bits per
// block) and the backup image (a state per block).
#pragma once

#include <cstdint>

#include "common/image/ucvoffscreen.h"
#include "common/memory/uctarray.h"

class UCVirtualMemory;

// Owns the attached image, hence no copying. The image has to be attached before Create, which
// otherwise leaves the object without words.
class UCVOffscreenCache {
 public:
  enum : uint32_t {
    kCached = 1,
    kDrawn = 2,
    kRendererMarks = 112,
    // 1 + 2 + 112. kKeepMemory is not among them, so ClearAllFlag also frees the memory of the
    // blocks it touches.
    kAllFlags = 115,
    kKeepMemory = 0x80000000u,  // with a clear of kCached: the block's memory stays
  };

  UCVOffscreenCache() = default;
  UCVOffscreenCache(const UCVOffscreenCache &) = delete;
  UCVOffscreenCache &operator=(const UCVOffscreenCache &) = delete;
  virtual ~UCVOffscreenCache();
  virtual void Create(UCVirtualMemory *memory, int width, int height, double resolution);
  virtual void Destroy();

  UCVOffscreen *GetThisOffscreen() const { return m_pImage; }
  // Only the pointer changes: the previous image is not deleted and the words keep their old count
  // until Create runs.
  void SetThisOffscreen(UCVOffscreen *image) { m_pImage = image; }

  int IsFlag(int x, int y, unsigned int mask) const;
  // Two arguments are a block index and a mask, three are a pixel position and a mask: IsFlag(1,
  // 16) asks about block 1.
  int IsFlag(int index, unsigned int mask) const;
  void SetFlag(int index, unsigned int mask, int on);
  void SetFlag(const UCTArray<tagRECT> &blocks, unsigned int mask, int on);
  // Null: every block.
  void SetFlag(const UCRect *area, unsigned int mask, int on);

  void ClearAllFlag(const UCRect *area) { SetFlag(area, kAllFlags, 0); }
  void ClearAllFlag(const UCTArray<tagRECT> &blocks) { SetFlag(blocks, kAllFlags, 0); }
  // Switching off also frees the blocks; to keep their pixels, call SetFlag with kCached |
  // kKeepMemory and 0.
  void SetCached(const UCRect *area, int on) { SetFlag(area, kCached, on); }
  void SetCached(int index, int on) { SetFlag(index, kCached, on); }
  void SetCached(const UCTArray<tagRECT> &blocks, int on) { SetFlag(blocks, kCached, on); }
  int IsCached(int x, int y) const { return IsFlag(x, y, kCached); }
  void SetDrawn(const UCRect *area, int on) { SetFlag(area, kDrawn, on); }
  void SetDrawn(const UCTArray<tagRECT> &blocks, int on) { SetFlag(blocks, kDrawn, on); }
  int IsDrawn(int x, int y) const { return IsFlag(x, y, kDrawn); }
  int IsDrawn(int index) const { return IsFlag(index, kDrawn); }

  void RenderBackground(const UCRect &area, uint32_t colour1, uint32_t colour2, int allBlocks);

 private:
  UCTArray<uint32_t> m_flags;
  UCVOffscreen *m_pImage = nullptr;
};

// Unlike the cache's flag bits, a state is one whole value: SetState replaces the old one instead
// of combining with it. Ownership and the order of attaching and Create are the same as for the
// cache.
class UCVOffscreenBackup {
 public:
  using BACKUP_STATE = uint32_t;

  UCVOffscreenBackup() = default;
  UCVOffscreenBackup(const UCVOffscreenBackup &) = delete;
  UCVOffscreenBackup &operator=(const UCVOffscreenBackup &) = delete;
  virtual ~UCVOffscreenBackup();
  virtual void Create(UCVirtualMemory *memory, int width, int height, double resolution);
  virtual void Destroy();

  UCVOffscreen *GetThisOffscreen() const { return m_pImage; }
  void SetThisOffscreen(UCVOffscreen *image) { m_pImage = image; }

  BACKUP_STATE GetState(int x, int y) const;
  // State 0 (no backup) also frees the block's memory.
  void SetState(const UCTArray<tagRECT> &blocks, BACKUP_STATE state);
  // Null means every block. A block that the area only partly covers takes the state as a whole.
  void SetState(const UCRect *area, BACKUP_STATE state);

 private:
  void SetOne(int index, BACKUP_STATE state);

  UCVOffscreen *m_pImage = nullptr;
  // Indexed by block, one entry for each block of the image after Create.
  UCTArray<BACKUP_STATE> m_states;
};

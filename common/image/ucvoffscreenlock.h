// Scope objects over the image lock and the mono thresholds, and the walk over the blocks of an area.
#pragma once

#include <cstddef>
#include <vector>

#include "common/image/ucvoffscreen.h"

// Locks an image for its lifetime. An inner lock restores the outer lock's cursor and mode when it ends,
// so a called function never disturbs its caller's cursor.
class UCVOffscreenAutoLock {
 public:
  UCVOffscreenAutoLock() { Initialize(); }
  UCVOffscreenAutoLock(UCVOffscreen *image, int write) {
    Initialize();
    Lock(image, write);
  }
  UCVOffscreenAutoLock(UCVOffscreen *image, int x, int y, int write) {
    Initialize();
    Lock(image, x, y, write);
  }
  UCVOffscreenAutoLock(const UCVOffscreenAutoLock &) = default;
  UCVOffscreenAutoLock &operator=(const UCVOffscreenAutoLock &) = default;
  virtual ~UCVOffscreenAutoLock();

  // The two-argument form starts with the cursor outside the image, holding no block.
  void Lock(UCVOffscreen *image, int write) { Lock(image, -1, -1, write); }
  void Lock(UCVOffscreen *image, int x, int y, int write);
  // Unlocks once and forgets the image, without restoring an outer cursor.
  void Unlock();

 protected:
  void Initialize();

 private:
  UCVOffscreen *m_pImage;
  int m_bNested;
  int m_nSavedX;
  int m_nSavedY;
  int m_bSavedWriteMode;
};

// Holds blocks of a locked image in memory and gives their pixel addresses without moving the image's
// cursor, so that other threads may read (or, on a write-locked image, write) them while the owner
// waits: the addresses stay valid until this ends. Blocks are taken and given back on the owner's thread.
class UCVOffscreenBlockPins {
 public:
  explicit UCVOffscreenBlockPins(UCVOffscreen *image) : m_pImage(image) {}
  UCVOffscreenBlockPins(const UCVOffscreenBlockPins &) = delete;
  UCVOffscreenBlockPins &operator=(const UCVOffscreenBlockPins &) = delete;
  ~UCVOffscreenBlockPins();

  // The byte holding pixel (x, y), as the cursor would give it there; null outside the image or where
  // the block holds no pixels.
  unsigned char *Address(int x, int y);
  // As Address, for a block asked for before, without locking anything: safe on several threads at once
  // while no Address or Release runs. Null for a block not asked for.
  unsigned char *Held(int x, int y) const;
  // Gives every block back; the addresses given so far are no longer valid.
  void Release();
  // The memory of the blocks this holds locked.
  size_t GetHeldBytes() const { return m_held.size() * size_t(m_pImage->GetBlockBytes()); }

 private:
  UCVOffscreen *m_pImage;
  std::vector<unsigned char *> m_base;
  std::vector<char> m_seen;
  std::vector<int> m_held;
};

// Sets an image's two mono thresholds for a while.
class UCVOffscreenParamLock {
 public:
  UCVOffscreenParamLock() { Initialize(); }
  UCVOffscreenParamLock(UCVOffscreen *image, int transThreshold, int bwThreshold) {
    Initialize();
    Lock(image, transThreshold, bwThreshold);
  }
  UCVOffscreenParamLock(const UCVOffscreenParamLock &) = default;
  UCVOffscreenParamLock &operator=(const UCVOffscreenParamLock &) = default;
  virtual ~UCVOffscreenParamLock() { Unlock(); }

  void Lock(UCVOffscreen *image, int transThreshold, int bwThreshold);
  void Unlock();

 protected:
  void Initialize() {
    m_pImage = nullptr;
    m_nSavedTrans = 127;
    m_nSavedBW = 128;
  }

 private:
  UCVOffscreen *m_pImage;
  int m_nSavedTrans;
  int m_nSavedBW;
};

// Pieces of the blocks covering an area: block rows from the top, left to right in each row, clipped to
// the area (clip non-zero) or only to the image.
class UCBlockGetter {
 public:
  UCBlockGetter(UCVOffscreen *image, const UCRect &area, int clip);
  UCBlockGetter(const UCBlockGetter &) = default;
  UCBlockGetter &operator=(const UCBlockGetter &) = default;
  virtual ~UCBlockGetter() = default;

  int GetNextBlock(UCRect &piece);
  int IsExist() const { return m_nCurRow <= m_nLastRow; }

 private:
  UCRect m_rcClip;
  int m_nFirstColumn;
  int m_nLastColumn;
  int m_nFirstRow;
  int m_nLastRow;
  int m_nCurColumn;
  int m_nCurRow;
};

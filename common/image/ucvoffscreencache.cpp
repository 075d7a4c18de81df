/*
 * Keeps one 32-bit word per block beside a block image: Create sizes the words from the image it
 * has just built, Destroy empties both, and the destructors delete the attached image. Callers
 * name blocks by index, pixel, rectangle list or area, and the setters narrow each of these down
 * to a block index before a word changes. Some changes to a word also destroy the block, so the
 * words decide how long pixel memory lives. With no words yet, lookups answer 0 and setters do
 * nothing.
 */
#include "common/image/ucvoffscreencache.h"

namespace {

// The block holding the top-left corner of a rectangle, or -1 outside the image.
int CornerBlock(const UCVOffscreen *image, const tagRECT &r) { return image ? image->GetBlockIndex(r.left, r.top) : -1; }

// Creates the image; when that fails the image is deleted and the error passes on.
void CreateOwnedImage(UCVOffscreen *&image, UCVirtualMemory *memory, int width, int height, double resolution) {
  // No image is not an error: the caller then sizes its word array to zero.
  if (!image) return;
  try {
    image->Create(memory, width, height, resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    // The pointer is the owner's own member, so nulling it keeps the destructor from deleting the
    // image a second time.
    image = nullptr;
    throw;
  }
}

}  // namespace

// ---- UCVOffscreenCache

UCVOffscreenCache::~UCVOffscreenCache() { UCVOffscreen::DeleteOffscreen(m_pImage); }

void UCVOffscreenCache::Create(UCVirtualMemory *memory, int width, int height, double resolution) {
  CreateOwnedImage(m_pImage, memory, width, height, resolution);
  const int n = m_pImage ? m_pImage->GetBlockCount(nullptr, nullptr) : 0;
  m_flags.SetSize(n);
  for (int i = 0; i < n; ++i) m_flags[i] = 0;
}

void UCVOffscreenCache::Destroy() {
  m_flags.SetSize(0);
  if (m_pImage) m_pImage->Destroy();
}

int UCVOffscreenCache::IsFlag(int x, int y, unsigned int mask) const {
  const int index = m_pImage ? m_pImage->GetBlockIndex(x, y) : -1;
  return index < 0 ? 0 : IsFlag(index, mask);
}

int UCVOffscreenCache::IsFlag(int index, unsigned int mask) const {
  if (index < 0 || index >= m_flags.GetSize()) return 0;
  // All bits of the mask must be set: a word of 1 fails mask 3. A mask of 0 gives 1 for any valid
  // index.
  return (m_flags[index] & mask) == mask;
}

void UCVOffscreenCache::SetFlag(int index, unsigned int mask, int on) {
  if (index < 0 || index >= m_flags.GetSize()) return;
  if (on) {
    m_flags[index] |= mask;
    return;
  }
  m_flags[index] &= ~mask;
  // The test looks at the mask, not at the old word, so clearing kCached destroys the block even
  // if the flag was not set. Mask 1 frees the memory, mask 0x80000001 keeps it.
  if ((mask & kCached) && !(mask & kKeepMemory) && m_pImage) m_pImage->DestroyBlock(index);
}

void UCVOffscreenCache::SetFlag(const UCTArray<tagRECT> &blocks, unsigned int mask, int on) {
  for (int i = 0; i < blocks.GetSize(); ++i) {
    const int index = CornerBlock(m_pImage, blocks[i]);
    if (index >= 0) SetFlag(index, mask, on);
  }
}

void UCVOffscreenCache::SetFlag(const UCRect *area, unsigned int mask, int on) {
  if (!area) {
    for (int i = 0; i < m_flags.GetSize(); ++i) SetFlag(i, mask, on);
    return;
  }
  if (!m_pImage) return;
  UCTArray<tagRECT> blocks;
  m_pImage->GetBlockArea(*area, blocks, 1);
  SetFlag(blocks, mask, on);
}

void UCVOffscreenCache::RenderBackground(const UCRect &area, uint32_t colour1, uint32_t colour2, int allBlocks) {
  if (m_pImage) m_pImage->RenderBackground(area, colour1, colour2, allBlocks);
}

// ---- UCVOffscreenBackup

UCVOffscreenBackup::~UCVOffscreenBackup() { UCVOffscreen::DeleteOffscreen(m_pImage); }

void UCVOffscreenBackup::Create(UCVirtualMemory *memory, int width, int height, double resolution) {
  CreateOwnedImage(m_pImage, memory, width, height, resolution);
  const int n = m_pImage ? m_pImage->GetBlockCount(nullptr, nullptr) : 0;
  m_states.SetSize(n);
  for (int i = 0; i < n; ++i) m_states[i] = 0;
}

void UCVOffscreenBackup::Destroy() {
  m_states.SetSize(0);
  if (m_pImage) m_pImage->Destroy();
}

UCVOffscreenBackup::BACKUP_STATE UCVOffscreenBackup::GetState(int x, int y) const {
  const int index = m_pImage ? m_pImage->GetBlockIndex(x, y) : -1;
  return (index < 0 || index >= m_states.GetSize()) ? 0 : m_states[index];
}

void UCVOffscreenBackup::SetOne(int index, BACKUP_STATE state) {
  // Takes the -1 that CornerBlock returns for a rectangle outside the image, so SetState passes it
  // on unchecked.
  if (index < 0 || index >= m_states.GetSize()) return;
  m_states[index] = state;
  if (state == 0 && m_pImage) m_pImage->DestroyBlock(index);
}

void UCVOffscreenBackup::SetState(const UCTArray<tagRECT> &blocks, BACKUP_STATE state) {
  for (int i = 0; i < blocks.GetSize(); ++i) SetOne(CornerBlock(m_pImage, blocks[i]), state);
}

void UCVOffscreenBackup::SetState(const UCRect *area, BACKUP_STATE state) {
  if (!area) {
    for (int i = 0; i < m_states.GetSize(); ++i) SetOne(i, state);
    return;
  }
  if (!m_pImage) return;
  UCTArray<tagRECT> blocks;
  m_pImage->GetBlockArea(*area, blocks, 1);
  SetState(blocks, state);
}

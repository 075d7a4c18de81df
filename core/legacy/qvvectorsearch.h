// The spatial index of an older vector database: which packets' extents overlap a rectangle, listed by
// packet ID. A balanced tree of nodes of up to 20 slots, ordered by Z-order cell codes of the tree's
// area; nodes split at 21 slots and are dissolved into a sibling when left with 6 or fewer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/legacy/qvvectorbase.h"

class QVVectorPacket;

inline constexpr int QVGDB_SLOTS = 21;

struct _VGDBNODE {
  int32_t parent;  // the root's parent is itself; while free, the next free node
  int32_t parentSlot;
  int32_t leaf;
  int32_t count;
  uint32_t dz[QVGDB_SLOTS];
  tagRECT extent[QVGDB_SLOTS];  // relative to the search rectangle
  int32_t data[QVGDB_SLOTS];    // packet (leaf) or child node
};

class QVVectorSearch : public QVVectorBase {
 public:
  QVVectorSearch() = default;
  QVVectorSearch(const QVVectorSearch &src) { *this = src; }
  QVVectorSearch &operator=(const QVVectorSearch &src);
  ~QVVectorSearch() override { Release(); }

  void Init(const tagRECT &area);
  void Release();
  void Cleanup();
  int IsInit() const { return m_init; }
  // A packet that fails to go in stays out of the index.
  void InsertTree(QVVectorPacket *table, int packet);
  void DeleteTree(QVVectorPacket *table, int packet);
  void SearchTree(QVVectorPacket *table, const tagRECT &rect);
  int GetFindCount() const { return static_cast<int>(m_find.size()); }
  int GetFindPacket(int i) const { return m_find[static_cast<size_t>(i)]; }
  const tagRECT &GetSearchRect() const { return m_area; }

  // Cell codes: depth in the top 5 bits, the bisection path in the low 27.
  static uint32_t GetDZ(tagPOINT p, int32_t width, int32_t height);
  static void SetDZSize(uint32_t &code, int n) { code = (code & kPathMask) | (static_cast<uint32_t>(n) << 27); }
  static int GetDZSize(uint32_t code) { return static_cast<int>(code >> 27); }
  static int IsInclusionDZ(uint32_t a, uint32_t b);

  int GetRootNode() const { return m_root; }
  const _VGDBNODE &GetNode(int i) const { return m_blocks[static_cast<size_t>(i >> 10)][i & 1023]; }

 protected:
  static constexpr uint32_t kPathMask = (1u << 27) - 1;

  _VGDBNODE &Node(int i) { return m_blocks[static_cast<size_t>(i >> 10)][i & 1023]; }
  void ReallocNode(int n);
  int NewNode();
  void DelNode(int i);
  void InsSpaceNodeSlot(int node, int pos);
  void DelSpaceNodeSlot(int node, int pos);
  void InsertNode(int node, uint32_t code, const tagRECT &extent, int32_t data);
  void DivideNode(int node);
  void DeleteNode(int leaf, int pos);
  void CombineNode(int node);
  void SearchNode(int node, const tagRECT &rect);
  void SetFindTbl(int packet);
  // Records where a slot's packet or child now sits.
  void Place(int node, int pos);
  tagRECT SlotUnion(int node) const;
  void SetParentExtents(int node);

 private:
  int m_init = 0;
  tagRECT m_area{};
  std::vector<std::unique_ptr<_VGDBNODE[]>> m_blocks;
  int m_capacity = 0;
  int m_high = 0;
  int m_free = 0;
  int m_root = 0;
  std::vector<int> m_find;
  QVVectorPacket *m_table = nullptr;
};

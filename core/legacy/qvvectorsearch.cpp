/*
 * Keeps packets in a balanced tree keyed by the cell code of their extent's centre, and answers
 * rectangle queries by descending through the slots whose extents overlap. Inserting walks down to
 * a leaf and may split nodes upwards; deleting goes straight to the leaf noted in the packet table
 * and may merge nodes upwards. Packets and child nodes both record their node and slot, so every
 * shift of slots has to update them. The packet table is held only during a public call. Nodes
 * refer to each other by number, and 0 means none.
 */
#include "core/legacy/qvvectorsearch.h"

#include <algorithm>
#include <cstdlib>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/legacy/qvvectordata.h"

namespace {
// With 1024 nodes a block this caps the tree at 262144 node numbers, number 0 included.
constexpr int kNodeBlocks = 256;
// The arrays have one slot more than this, so the 21st entry can be stored first and the node
// split afterwards.
constexpr int kMaxSlots = 20;
constexpr int kMinSlots = 7;  // fewer after a deletion dissolves the node
// Right is less than left, so ValidBoth rejects it. It stands for a node without a single valid
// slot extent.
constexpr tagRECT kNoExtent{1, 1, 0, 0};

// The states a consistent tree never reaches.
[[noreturn]] void Internal() { throw UCException(UC_ERR_PARAMETER, 0u); }

bool ValidBoth(const tagRECT &r) { return r.right >= r.left && r.bottom >= r.top; }

// The lowest path bit below `depth` where the two codes differ, or -1.
int FirstDiff(uint32_t a, uint32_t b, int depth) {
  // Bit 0 is the first bisection, so the lowest differing bit is the coarsest one. The mask keeps
  // the depth field in the top 5 bits out of the comparison.
  const uint32_t mask = depth >= 27 ? (1u << 27) - 1 : (1u << depth) - 1;
  const uint32_t d = (a ^ b) & mask;
  // The zero test comes first because __builtin_ctz is undefined for 0.
  return d ? __builtin_ctz(d) : -1;
}
}  // namespace

QVVectorSearch &QVVectorSearch::operator=(const QVVectorSearch &src) {
  if (this == &src) return *this;
  QVVectorBase::operator=(src);
  // Links are node numbers, not pointers, so copying block by block keeps the whole tree intact.
  std::vector<std::unique_ptr<_VGDBNODE[]>> blocks;
  for (const auto &b : src.m_blocks) {
    blocks.push_back(std::make_unique<_VGDBNODE[]>(1024));
    std::copy(b.get(), b.get() + 1024, blocks.back().get());
  }
  m_blocks.swap(blocks);
  m_init = src.m_init;
  m_area = src.m_area;
  m_capacity = src.m_capacity;
  m_high = src.m_high;
  m_free = src.m_free;
  m_root = src.m_root;
  m_find = src.m_find;
  m_table = nullptr;
  return *this;
}

void QVVectorSearch::Init(const tagRECT &area) {
  // A second Init changes nothing, not even the area, until Release has been called.
  if (m_init) return;
  m_area = area;
  m_capacity = m_high = m_free = m_root = 0;
  m_find.clear();
  m_init = 1;
}

void QVVectorSearch::Release() {
  m_blocks.clear();
  m_capacity = m_high = m_free = m_root = 0;
  m_find.clear();
  m_find.shrink_to_fit();
  m_init = 0;
}

void QVVectorSearch::Cleanup() {
  if (!m_init) return;
  // Keeps the blocks for reuse and starts handing out nodes at 1 again.
  if (m_capacity) m_high = 1;
  m_free = 0;
  m_root = 0;
  m_find.clear();
}

// Halves the area 27 times, x on even bits and y on odd ones, and sets a bit when the point lies
// in the upper half. For (3000, 1000) in 4096 by 4096, bit 0 is set (3000 >= 2048, 952 left), bits
// 1 to 3 are clear, and bit 4 is set (952 >= 512). Once a side has shrunk to 0, its further bits
// are set for any coordinate that isn't negative.
uint32_t QVVectorSearch::GetDZ(tagPOINT p, int32_t w, int32_t h) {
  uint32_t code = 0;
  for (int k = 0; k < 27; ++k) {
    if (k % 2 == 0) {
      w /= 2;
      if (p.x >= w) {
        p.x -= w;
        code |= 1u << k;
      }
    } else {
      h /= 2;
      if (p.y >= h) {
        p.y -= h;
        code |= 1u << k;
      }
    }
  }
  SetDZSize(code, 27);
  return code;
}

// True when a's path is a prefix of b's, so that cell a contains cell b. Equal codes include each
// other, and a code of depth 0 includes everything.
int QVVectorSearch::IsInclusionDZ(uint32_t a, uint32_t b) {
  const int da = GetDZSize(a);
  return da <= GetDZSize(b) && FirstDiff(a, b, da) < 0;
}

void QVVectorSearch::ReallocNode(int n) {
  while (m_capacity < n) {
    if (static_cast<int>(m_blocks.size()) >= kNodeBlocks) Internal();
    // Growing the vector moves only the block pointers, so references to nodes stay valid while
    // new nodes are made.
    m_blocks.push_back(std::make_unique<_VGDBNODE[]>(1024));
    // Number 0 is skipped from the first block on, which leaves it free to mean "no node".
    if (m_capacity == 0) {
      m_high = 1;
      m_free = 0;
      m_root = 0;
    }
    m_capacity += 1024;
  }
}

int QVVectorSearch::NewNode() {
  int i = m_free;
  if (i) {
    // The last node of the free list points to itself, so that ends the list rather than 0.
    const int next = Node(i).parent;
    m_free = next == i ? 0 : next;
  } else {
    if (m_capacity == 0 || m_high >= m_capacity) ReallocNode(m_capacity + 1);
    i = m_high++;
  }
  Node(i) = _VGDBNODE{};
  return i;
}

void QVVectorSearch::DelNode(int i) {
  Node(i).parent = m_free ? m_free : i;
  m_free = i;
}

// Must run for every slot that gets new contents, or later deletions and upward walks would land
// in the wrong place.
void QVVectorSearch::Place(int node, int pos) {
  _VGDBNODE &n = Node(node);
  if (n.leaf) {
    m_table->SetPacketGDBNode(n.data[pos], node);
    m_table->SetPacketGDBSlot(n.data[pos], pos);
  } else {
    _VGDBNODE &child = Node(n.data[pos]);
    child.parent = node;
    child.parentSlot = pos;
  }
}

// Opens a gap at pos, working from the top down so nothing is overwritten before it is copied. The
// caller fills the gap, calls Place for it and raises the count.
void QVVectorSearch::InsSpaceNodeSlot(int node, int pos) {
  _VGDBNODE &n = Node(node);
  for (int s = n.count; s > pos; --s) {
    n.dz[s] = n.dz[s - 1];
    n.extent[s] = n.extent[s - 1];
    n.data[s] = n.data[s - 1];
    if (n.leaf)
      m_table->IncPacketGDBSlot(n.data[s]);
    else
      ++Node(n.data[s]).parentSlot;
  }
}

// Closes the gap over pos. The owner of the removed slot isn't told, and the caller lowers the
// count.
void QVVectorSearch::DelSpaceNodeSlot(int node, int pos) {
  _VGDBNODE &n = Node(node);
  for (int s = pos; s + 1 < n.count; ++s) {
    n.dz[s] = n.dz[s + 1];
    n.extent[s] = n.extent[s + 1];
    n.data[s] = n.data[s + 1];
    if (n.leaf)
      m_table->DecPacketGDBSlot(n.data[s]);
    else
      --Node(n.data[s]).parentSlot;
  }
}

tagRECT QVVectorSearch::SlotUnion(int node) const {
  const _VGDBNODE &n = GetNode(node);
  tagRECT u = kNoExtent;
  for (int s = 0; s < n.count; ++s)
    if (ValidBoth(n.extent[s])) UnionRect(u, u, n.extent[s]);
  return u;
}

// Recomputes each union from scratch, since removing a slot can shrink an extent and widening
// alone can't show that.
void QVVectorSearch::SetParentExtents(int node) {
  while (node != m_root) {
    const _VGDBNODE &n = Node(node);
    Node(n.parent).extent[n.parentSlot] = SlotUnion(node);
    node = n.parent;
  }
}

void QVVectorSearch::InsertNode(int node, uint32_t code, const tagRECT &extent, int32_t data) {
  _VGDBNODE &n = Node(node);
  const int depth = GetDZSize(code);
  int pos = 0;
  // Slots stay in path order with a cell placed after the cells it contains. A new code therefore
  // goes past slots it includes and stops before the first one that includes it, an equal one too.
  // That way the first match on a descent is the deepest one.
  for (; pos < n.count; ++pos) {
    const uint32_t s = n.dz[pos];
    const int sd = GetDZSize(s);
    if (sd > depth) {
      if (IsInclusionDZ(code, s)) continue;
      if (!(code >> FirstDiff(code, s, depth) & 1u)) break;
    } else {
      if (IsInclusionDZ(s, code)) break;
      if (!(code >> FirstDiff(code, s, sd) & 1u)) break;
    }
  }
  const int before = n.count;
  InsSpaceNodeSlot(node, pos);
  n.dz[pos] = code;
  n.extent[pos] = extent;
  n.data[pos] = data;
  ++n.count;
  Place(node, pos);
  // An insertion can only enlarge extents, so widening the ancestors is enough. It is done before
  // the split, which relies on it.
  if (ValidBoth(extent)) {
    for (int at = node; at != m_root;) {
      const _VGDBNODE &c = Node(at);
      tagRECT &e = Node(c.parent).extent[c.parentSlot];
      UnionRect(e, e, extent);
      at = c.parent;
    }
  }
  if (before == kMaxSlots) DivideNode(node);
}

void QVVectorSearch::DivideNode(int node) {
  // A split adds a slot to the parent, which may then be full itself, so the loop climbs until a
  // node has room or a new root is made.
  while (Node(node).count >= QVGDB_SLOTS) {
    _VGDBNODE &n = Node(node);
    const bool isRoot = node == m_root;
    int first = 0, last = n.count;  // the moving group [first, last)
    uint32_t newCode = 0;
    if (n.leaf) {
      // The root has no slot of its own, so its cell is the whole area, depth 0.
      const uint32_t own = isRoot ? 0 : Node(n.parent).dz[n.parentSlot];
      const int d = GetDZSize(own);
      uint32_t path = own & kPathMask;
      int decided = 0;
      bool chosen = false;
      // Follows the bits below the node's own depth and keeps the larger half until fewer than 15
      // slots remain. With 21 slots splitting 16 to 5 and then 9 to 7, 9 slots move and 12 stay. A
      // group of 15 or more has a larger half of at least 8, so a group chosen here has 8 to 14
      // slots and leaves 7 to 13, not below the minimum.
      for (int k = d; k < 27; ++k) {
        // Path order puts the slots with a clear bit first, so one boundary divides the group.
        int mid = first;
        while (mid < last && !(n.dz[mid] >> k & 1u)) ++mid;
        const int clear = mid - first, set = last - mid;
        if (clear == 0 || set == 0) {
          if (set) path |= 1u << k;
          ++decided;
          continue;
        }
        if (clear < set) {
          path |= 1u << k;
          first = mid;
        } else {
          last = mid;
        }
        ++decided;
        if (last - first < 15) {
          chosen = true;
          break;
        }
      }
      if (!chosen) {
        first = 0;
        last = 10;
      }
      newCode = path;
      SetDZSize(newCode, std::min(27, d + decided));
    } else {
      int bestI = 0, bestStart = 0, bestDist = 1 << 30;
      // A cell and the slots before it that it contains can move together under that cell's code.
      // The run nearest to 10 slots wins: slots 4 to 12 under slot 12 make 9, a distance of 1. The
      // last slot is never a candidate, so it stays in the old node.
      for (int i = 0; i < kMaxSlots; ++i) {
        int start = i;
        while (start > 0 && IsInclusionDZ(n.dz[i], n.dz[start - 1])) --start;
        const int dist = std::abs(i - start + 1 - 10);
        if (dist < bestDist) {
          bestDist = dist;
          bestI = i;
          bestStart = start;
        }
      }
      first = bestStart;
      last = bestI + 1;
      newCode = n.dz[bestI];
    }
    const int made = NewNode();
    _VGDBNODE &old = Node(node);
    _VGDBNODE &fresh = Node(made);
    fresh.leaf = old.leaf;
    int kept = 0;
    // The kept slots are closed up in place; kept never passes s, so no slot is overwritten before
    // it has been read.
    for (int s = 0; s < old.count; ++s) {
      if (s >= first && s < last) {
        const int at = fresh.count++;
        fresh.dz[at] = old.dz[s], fresh.extent[at] = old.extent[s], fresh.data[at] = old.data[s];
      } else {
        old.dz[kept] = old.dz[s], old.extent[kept] = old.extent[s], old.data[kept] = old.data[s];
        ++kept;
      }
    }
    old.count = kept;
    // Both halves need this, as the slots that stay may have changed position too.
    for (int s = 0; s < fresh.count; ++s) Place(made, s);
    for (int s = 0; s < old.count; ++s) Place(node, s);
    const tagRECT freshExtent = SlotUnion(made), oldExtent = SlotUnion(node);
    if (isRoot) {
      const int root = NewNode();
      _VGDBNODE &r = Node(root);
      r.parent = root;
      r.leaf = 0;
      r.count = 2;
      // The smaller cell goes first and the whole area second, so a descent tries the new node
      // before falling back on the old one.
      r.dz[0] = newCode, r.extent[0] = freshExtent, r.data[0] = made;
      r.dz[1] = 0, r.extent[1] = oldExtent, r.data[1] = node;
      m_root = root;
      Place(root, 0);
      Place(root, 1);
      return;
    }
    const int parent = Node(node).parent, pos = Node(node).parentSlot;
    // The new node goes in just before the old one, whose slot moves to pos + 1. Higher extents
    // stay as they are, because the two halves cover what the node covered before.
    InsSpaceNodeSlot(parent, pos);
    _VGDBNODE &p = Node(parent);
    p.dz[pos] = newCode, p.extent[pos] = freshExtent, p.data[pos] = made;
    p.extent[pos + 1] = oldExtent;
    ++p.count;
    Place(parent, pos);
    Place(parent, pos + 1);
    node = parent;
  }
}

void QVVectorSearch::DeleteNode(int leaf, int pos) {
  _VGDBNODE &n = Node(leaf);
  if (!n.leaf || pos < 0 || pos >= n.count) Internal();
  DelSpaceNodeSlot(leaf, pos);
  --n.count;
  SetParentExtents(leaf);
  if (n.count < kMinSlots) CombineNode(leaf);
}

// Repairs an underfull node and climbs while the parent also falls to 6 slots or fewer. A node
// with slots hands them to a sibling, while an empty leaf is simply cut off.
void QVVectorSearch::CombineNode(int node) {
  for (;;) {
    _VGDBNODE &n = Node(node);
    if (n.count > 0) {
      if (node == m_root) {
        // A root may hold few slots, but an inner root with a single child is dropped and the
        // child takes its place.
        if (n.leaf || n.count != 1) return;
        const int child = n.data[0];
        Node(child).parent = child;
        Node(child).parentSlot = 0;
        m_root = child;
        DelNode(node);
        node = child;
        continue;
      }
      const int parent = n.parent;
      // There is no sibling to merge into, so the parent is dealt with first.
      if (Node(parent).count == 1) {
        node = parent;
        continue;
      }
      const int ps = n.parentSlot;
      const uint32_t code = Node(parent).dz[ps];
      // Slots of the dissolved node, taken out before the tree changes under them.
      const int count = n.count;
      uint32_t dz[QVGDB_SLOTS];
      tagRECT ex[QVGDB_SLOTS];
      int32_t data[QVGDB_SLOTS];
      std::copy(n.dz, n.dz + count, dz);
      std::copy(n.extent, n.extent + count, ex);
      std::copy(n.data, n.data + count, data);
      int target = 0;
      // The last slot has no later one to take over its cell, so the slot before it inherits the
      // wider code. The last slots below get it too, or descents into that cell would find no
      // match.
      if (ps == Node(parent).count - 1) {
        _VGDBNODE &p = Node(parent);
        --p.count;
        p.dz[p.count - 1] = code;
        target = p.data[p.count - 1];
        for (int at = target; !Node(at).leaf;) {
          _VGDBNODE &a = Node(at);
          a.dz[a.count - 1] = code;
          at = a.data[a.count - 1];
        }
      } else {
        // Otherwise the first remaining slot whose cell contains the dissolved one receives the
        // entries. It is on the same level, so leaf entries end up in a leaf.
        DelSpaceNodeSlot(parent, ps);
        _VGDBNODE &p = Node(parent);
        --p.count;
        for (int s = 0; s < p.count && !target; ++s)
          if (IsInclusionDZ(p.dz[s], code)) target = p.data[s];
        if (!target) Internal();
      }
      DelNode(node);
      for (int s = 0; s < count; ++s) InsertNode(target, dz[s], ex[s], data[s]);
      if (Node(parent).count > kMinSlots - 1) return;
      node = parent;
      continue;
    }
    if (!n.leaf) Internal();
    if (node == m_root) {
      DelNode(node);
      // The next insertion starts a new root leaf.
      m_root = 0;
      return;
    }
    int below = node, up = n.parent;
    while (up != m_root && Node(up).count <= 1) {
      below = up;
      up = Node(up).parent;
    }
    const int slot = Node(below).parentSlot;
    // Free the empty node and the single-slot chain above it.
    for (int at = node; at != up;) {
      // The parent has to be read first, because DelNode reuses that field for the free list.
      const int next = Node(at).parent;
      DelNode(at);
      at = next;
    }
    DelSpaceNodeSlot(up, slot);
    --Node(up).count;
    if (Node(up).count > kMinSlots - 1) return;
    node = up;
  }
}

void QVVectorSearch::InsertTree(QVVectorPacket *table, int packet) {
  if (!m_init || !table) return;
  m_table = table;
  try {
    if (!m_root) {
      m_root = NewNode();
      Node(m_root).parent = m_root;
      Node(m_root).leaf = 1;
    }
    tagRECT clip{};
    // Only the part inside the area is indexed, relative to the area's corner. In an area of 0 to
    // 4096, {-50, 300, 50, 320} is stored as {0, 300, 50, 320} and coded by its centre (25, 310).
    // The differences are taken in 64 bits because an area may be wider than 32 bits can hold.
    if (IntersectRect(clip, table->GetPacketExtent(packet), m_area)) {
      const int64_t l = static_cast<int64_t>(clip.left) - m_area.left, r = static_cast<int64_t>(clip.right) - m_area.left;
      const int64_t t = static_cast<int64_t>(clip.top) - m_area.top, b = static_cast<int64_t>(clip.bottom) - m_area.top;
      const tagRECT rel{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
      const int64_t w = static_cast<int64_t>(m_area.right) - m_area.left;
      const int64_t h = static_cast<int64_t>(m_area.bottom) - m_area.top;
      const uint32_t code = GetDZ(tagPOINT{static_cast<LONG>((l + r) / 2), static_cast<LONG>((t + b) / 2)},
                                  static_cast<int32_t>(std::min<int64_t>(w, 2147483647)),
                                  static_cast<int32_t>(std::min<int64_t>(h, 2147483647)));
      int node = m_root;
      while (!Node(node).leaf) {
        const _VGDBNODE &n = Node(node);
        int next = 0;
        for (int s = 0; s < n.count && !next; ++s)
          if (IsInclusionDZ(n.dz[s], code)) next = n.data[s];
        if (!next) Internal();
        node = next;
      }
      InsertNode(node, code, rel, packet);
    }
  } catch (const UCException &) {
    // The packet stays out of the index.
  }
  m_table = nullptr;
}

// Finds the slot through the packet's own record, not its extent, so the extent may already have
// changed. A packet that isn't indexed is ignored.
void QVVectorSearch::DeleteTree(QVVectorPacket *table, int packet) {
  if (!m_init || !table) return;
  const int node = table->GetPacketGDBNode(packet);
  if (!node) return;
  m_table = table;
  try {
    DeleteNode(node, table->GetPacketGDBSlot(packet));
  } catch (...) {
    m_table = nullptr;
    throw;
  }
  // Cleared only after the removal, and it makes a second delete do nothing.
  table->SetPacketGDBNode(packet, 0);
  table->SetPacketGDBSlot(packet, 0);
  m_table = nullptr;
}

void QVVectorSearch::SearchTree(QVVectorPacket *table, const tagRECT &rect) {
  if (!m_init || m_capacity == 0) return;
  m_table = table;
  m_find.clear();
  // Stored extents are relative to the area's corner, so the query is shifted the same way.
  const tagRECT q{static_cast<LONG>(static_cast<int64_t>(rect.left) - m_area.left),
                  static_cast<LONG>(static_cast<int64_t>(rect.top) - m_area.top),
                  static_cast<LONG>(static_cast<int64_t>(rect.right) - m_area.left),
                  static_cast<LONG>(static_cast<int64_t>(rect.bottom) - m_area.top)};
  if (m_root) SearchNode(m_root, q);
  m_table = nullptr;
}

void QVVectorSearch::SearchNode(int node, const tagRECT &rect) {
  const _VGDBNODE &n = Node(node);
  for (int s = 0; s < n.count; ++s) {
    tagRECT x;
    // A slot that misses the rectangle rules out its whole subtree, which is why parent extents
    // must cover their children.
    if (!IntersectRect(x, n.extent[s], rect)) continue;
    if (n.leaf)
      SetFindTbl(n.data[s]);
    else
      SearchNode(n.data[s], rect);
  }
}

void QVVectorSearch::SetFindTbl(int packet) {
  const int32_t id = m_table->GetPacketID(packet);
  // Inserting after equal IDs keeps them in the order the search met them.
  const auto at = std::upper_bound(m_find.begin(), m_find.end(), id,
                                   [this](int32_t v, int p) { return v < m_table->GetPacketID(p); });
  // Kept as an index because reserve may move the storage and invalidate the iterator.
  const auto pos = at - m_find.begin();
  if (m_find.capacity() == m_find.size()) m_find.reserve(m_find.size() + 1024);
  m_find.insert(m_find.begin() + pos, packet);
}

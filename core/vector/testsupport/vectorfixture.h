// Shared by the vector tests: stores written to and read from bytes, a store with every kind of
// record and holes in its pools, and a small layer that uses its store and index as the vector layer does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"

using Bytes = std::vector<uint8_t>;

// endian 4 little, 8 big.
Bytes WriteStore(QVVec4DataBase &store, uint32_t endian);
void ReadStore(QVVec4DataBase &store, const Bytes &bytes, uint32_t endian);

// Three strokes (one deleted in the middle), pen heads of kinds 0, 1 and 2, samples, corners of kinds
// 1 and 3, head and tail cuts; the pools have holes.
void BuildSampleStore(QVVec4DataBase &store);

// What the vector layer does with its store and index: build both for a size in pixels, write the
// store after its own data, and read it back into a new store with the index rebuilt. Its stores
// belong to no layer.
class QVVecTestLayer {
 public:
  QVVecTestLayer(int width, int height);
  QVVec4DataBase *GetDataBase() { return m_store.get(); }
  QVVec4Search *GetSearch() { return m_search.get(); }
  Bytes Write(uint32_t endian);
  void Read(const Bytes &bytes, uint32_t endian);

 private:
  int m_width, m_height;
  std::unique_ptr<QVVec4DataBase> m_store;
  std::unique_ptr<QVVec4Search> m_search;
};

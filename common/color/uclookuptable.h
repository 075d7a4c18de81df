// A channel look-up table: entry i is the output for input value i. Kind 1 maps 8-bit channels (256
// bytes), kind 2 maps 16-bit channels (65536 words); kind 0 holds no table.
#pragma once

#include <cstdint>

#include "common/memory/ucpointer.h"

class UCLookUpTable {
 public:
  UCLookUpTable() : m_type(0) {}
  UCLookUpTable(const UCLookUpTable &src);
  UCLookUpTable &operator=(const UCLookUpTable &src);
  ~UCLookUpTable();

  // Replaces any table with an identity table of kind 1 or 2.
  void Create(int type);
  void Destroy();
  void Init();
  int IsValid() const { return m_block.IsValid(); }
  int GetTableType() const { return m_type; }
  unsigned char *Get32BitTable() const;
  unsigned short *Get64BitTable() const;

  void Copy(const UCLookUpTable &src);
  // Composition: afterwards the table maps x to next(this(x)).
  void Merge(const UCLookUpTable &next);
  // The table maps x to second(first(x)).
  void Merge(const UCLookUpTable &first, const UCLookUpTable &second);

 private:
  UCPointer m_block;
  int m_type;
};

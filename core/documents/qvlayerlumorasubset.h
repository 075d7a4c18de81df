// Layer subsets: a subset is a named list of entry names, the subset list an ordered collection of
// subsets looked up by name. Names and entries compare without regard to letter case (CP932-aware).
#pragma once

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "common/string/ucstringarray.h"

class QVLayerLumoraSubset {
 public:
  QVLayerLumoraSubset() = default;
  // Entries are added one by one, as Clone does.
  QVLayerLumoraSubset(const QVLayerLumoraSubset &src);
  QVLayerLumoraSubset &operator=(const QVLayerLumoraSubset &src);
  virtual ~QVLayerLumoraSubset();

  void SetSubsetName(const UCString &name) { m_name = name; }
  void GetSubsetName(UCString &out) const { out = m_name; }
  int GetSubsetEntryCount() const { return m_entries.GetSize(); }
  // Leaves out unchanged for an index outside the entries.
  void GetSubsetEntry(int index, UCString &out) const;
  // Nothing when an equal entry exists.
  void AddSubsetEntry(const UCString &entry);
  // The last equal entry goes.
  void DelSubsetEntry(const UCString &entry);
  void DelAllSubsetEntry() { m_entries.AllDelete(); }
  QVLayerLumoraSubset *Clone() const { return new QVLayerLumoraSubset(*this); }

 private:
  UCString m_name;
  UCStringArray m_entries;
};

class QVLayerLumoraSubsetArray {
 public:
  QVLayerLumoraSubsetArray() = default;
  // Copies are deep: no subset is shared between two lists.
  QVLayerLumoraSubsetArray(const QVLayerLumoraSubsetArray &src) : m_subsets(src.m_subsets) {}
  QVLayerLumoraSubsetArray &operator=(const QVLayerLumoraSubsetArray &src);
  virtual ~QVLayerLumoraSubsetArray() = default;

  int GetSubsetCount() const { return m_subsets.GetSize(); }
  int GetSize() const { return m_subsets.GetSize(); }
  // 0 <= index < count is the caller's duty.
  QVLayerLumoraSubset *GetAt(int index) { return m_subsets.GetAt(index); }
  const QVLayerLumoraSubset *GetAt(int index) const { return m_subsets.GetAt(index); }
  UCTArray<QVLayerLumoraSubset *> *GetArrayPointer() { return m_subsets.GetArrayPointer(); }

  // The list takes the subset over.
  void PushBack(QVLayerLumoraSubset *subset) { m_subsets.PushBack(subset); }
  // Before index when it lies inside the list, else at the end.
  void InsertAt(int index, QVLayerLumoraSubset *subset) { m_subsets.InsertAt(index, subset); }
  // Takes the subset out without deleting it; the caller owns it then.
  void RemoveAt(int index) { m_subsets.RemoveAt(index); }
  void DelSubset(int index);
  void DelSubset(UCString name);
  void DelAllSubset() { m_subsets.AllDelete(); }
  void Clear() { m_subsets.Clear(); }

  void GetSubsetName(int index, UCString &out) const;
  QVLayerLumoraSubset *GetSubsetPointer(const UCString &name);
  const QVLayerLumoraSubset *GetSubsetPointer(const UCString &name) const;
  // Nothing when a subset of an equal name exists.
  void AddSubset(UCString name);
  // Makes the subset when it is missing.
  void AddSubsetEntry(UCString name, UCString entry);
  void DelSubsetEntry(UCString name, UCString entry);
  int GetSubsetEntryCount(const UCString &name) const;
  void GetSubsetEntryName(const UCString &name, int index, UCString &out) const;
  // The target gets copies of every subset, in order, in place of its own.
  void Clone(QVLayerLumoraSubsetArray &target) const;
  // The language set (Japanese, English) and the colour set (monochrome, colour), nothing else.
  void InitSubset();

 private:
  int Find(const UCString &name) const;

  UCTOwningArray<QVLayerLumoraSubset> m_subsets;
};

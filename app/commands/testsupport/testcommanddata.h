// Records of the stored form's every kind of field, for the tests and the fuzz target: fixed words, a
// text, a counted list and a field that a later version appended.
#pragma once

#include <cstdint>
#include <vector>

#include "app/commands/commanddata.h"

class CTestCommandData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return text.IsEmpty() ? 1 : 0; }
  void CopyFrom(const CCommandDataBase &other) override {
    if (const auto *o = dynamic_cast<const CTestCommandData *>(&other)) {
      number = o->number;
      text = o->text;
      values = o->values;
      appended = o->appended;
    }
  }
  void Serialize(UCArchive &ar) override {
    SerializeRecord(*this, ar, [](CTestCommandData &r, UCArchive &a) {
      if (a.IsSaving()) {
        a << r.number << r.text << static_cast<uint32_t>(r.values.size());
        for (int32_t v : r.values) a << v;
        a << r.appended;
        return;
      }
      a >> r.number >> r.text;
      r.values.assign(ReadCount(a, 4), 0);
      for (int32_t &v : r.values) a >> v;
      if (a.GetRemainingSectionSize() > 0) a >> r.appended;
    });
  }
  bool SameFields(const CTestCommandData &o) const {
    return number == o.number && text == o.text && values == o.values && appended == o.appended;
  }

  int32_t number = 0;
  UCString text;
  std::vector<int32_t> values;
  int32_t appended = 7;  // what a record written before the field existed gets
};

// A record whose section holds no field.
class CEmptyCommandData : public CCommandDataBase {
 public:
  void Serialize(UCArchive &ar) override { SerializeRecord(*this, ar, [](CEmptyCommandData &, UCArchive &) {}); }
};

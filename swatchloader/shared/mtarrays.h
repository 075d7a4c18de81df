// The installer's owning lists of texts and paths.
#pragma once

#include <memory>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

// Owns the strings behind its pointers and deletes them at its end. Copying is ruled out, as two
// lists would delete the same strings.
class MTStringArray : public UCTArray<UCString *> {
 public:
  MTStringArray() = default;
  MTStringArray(const MTStringArray &) = delete;
  MTStringArray &operator=(const MTStringArray &) = delete;
  ~MTStringArray() override { AllDelete(); }
  void Append(const char *text) { Take(std::make_unique<UCString>(text)); }
  void Take(std::unique_ptr<UCString> text) {
    // Add comes before release: should it throw, the unique_ptr still owns the text and frees it.
    Add(text.get());
    text.release();
  }
};

class MTFilePathArray : public UCTArray<UCFilePath *> {
 public:
  MTFilePathArray() = default;
  MTFilePathArray(const MTFilePathArray &) = delete;
  MTFilePathArray &operator=(const MTFilePathArray &) = delete;
  ~MTFilePathArray() override { AllDelete(); }
  // Stores a copy, so the caller's path may go away.
  void Append(const UCFilePath &path) {
    auto copy = std::make_unique<UCFilePath>(path);
    Add(copy.get());
    copy.release();
  }
};

// The object syntax of a type layer's engine data ("<< /Key value >>", "[ ... ]", "(string)",
// bare tokens) parsed into a tree of items, and typed reads of that tree by key paths. Scalars stay
// text until read, so a value that does not convert leaves the caller's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/string/ucwidestring.h"

class PsdTextOptionNode;

class PsdTextOptionItem {
 public:
  virtual ~PsdTextOptionItem() = default;
  // Depth searches: depth counts dictionaries from the item the search starts at.
  virtual bool GetFloatAtDepth(const std::string &key, int depth, int *current, int index,
                               float *out) = 0;
  virtual bool GetBoolAtDepth(const std::string &key, int depth, int *current, int index,
                              bool *out) = 0;
  virtual bool GetIntAtDepth(const std::string &key, int depth, int *current, int index,
                             int32_t *out) = 0;
  virtual bool IsDictionary() const = 0;
  virtual PsdTextOptionNode *FindChild(const std::string &key) const = 0;
  virtual int GetCount() const = 0;
  virtual PsdTextOptionItem *GetAt(int index) const = 0;
  virtual bool GetString(UCWideString &out) const = 0;
  virtual bool GetFloatArray(std::vector<float> &out) const = 0;
  virtual bool GetIntArray(std::vector<int32_t> &out) const = 0;
  virtual bool GetFloat(float *out) const = 0;
  virtual bool GetBool(bool *out) const = 0;
  virtual bool GetInt(int32_t *out) const = 0;
};

class PsdTextOptionNode {
 public:
  explicit PsdTextOptionNode(std::string key) : key(std::move(key)) {}
  std::unique_ptr<PsdTextOptionItem> item;
  std::string key;  // with its leading "/"; "Root" for a tree's root
};

// Every failed lookup answers this node (key "null", no item); no tree owns it.
PsdTextOptionNode *PsdTextOptionNullNode();

class PsdTextOptionItemAttribute : public PsdTextOptionItem {
 public:
  bool GetFloatAtDepth(const std::string &key, int depth, int *current, int index,
                       float *out) override;
  bool GetBoolAtDepth(const std::string &key, int depth, int *current, int index,
                      bool *out) override;
  bool GetIntAtDepth(const std::string &key, int depth, int *current, int index,
                     int32_t *out) override;
  bool IsDictionary() const override { return true; }
  PsdTextOptionNode *FindChild(const std::string &key) const override;
  int GetCount() const override { return 0; }
  PsdTextOptionItem *GetAt(int) const override { return nullptr; }
  bool GetString(UCWideString &) const override { return false; }
  bool GetFloatArray(std::vector<float> &) const override { return false; }
  bool GetIntArray(std::vector<int32_t> &) const override { return false; }
  bool GetFloat(float *) const override { return false; }
  bool GetBool(bool *) const override { return false; }
  bool GetInt(int32_t *) const override { return false; }

  // A later node of the same key takes the earlier one's place.
  void Insert(std::unique_ptr<PsdTextOptionNode> node);

 private:
  template <class Call>
  bool DepthSearch(const std::string &key, int depth, int *current, Call call);
  std::map<std::string, std::unique_ptr<PsdTextOptionNode>> m_children;
};

// An array of dictionaries.
class PsdTextOptionItemArray : public PsdTextOptionItem {
 public:
  bool GetFloatAtDepth(const std::string &, int, int *, int, float *) override { return true; }
  bool GetBoolAtDepth(const std::string &, int, int *, int, bool *) override { return true; }
  bool GetIntAtDepth(const std::string &key, int depth, int *current, int index,
                     int32_t *out) override;
  bool IsDictionary() const override { return false; }
  PsdTextOptionNode *FindChild(const std::string &) const override {
    return PsdTextOptionNullNode();
  }
  int GetCount() const override { return static_cast<int>(m_elements.size()); }
  PsdTextOptionItem *GetAt(int index) const override { return m_elements[index].get(); }
  bool GetString(UCWideString &) const override { return false; }
  bool GetFloatArray(std::vector<float> &) const override { return false; }
  bool GetIntArray(std::vector<int32_t> &) const override { return false; }
  bool GetFloat(float *) const override { return false; }
  bool GetBool(bool *) const override { return false; }
  bool GetInt(int32_t *) const override { return false; }

  void Append(std::unique_ptr<PsdTextOptionItem> item) { m_elements.push_back(std::move(item)); }

 private:
  std::vector<std::unique_ptr<PsdTextOptionItem>> m_elements;
};

// A token, a string, or an array of scalar tokens.
class PsdTextOptionItemValue : public PsdTextOptionItem {
 public:
  bool GetFloatAtDepth(const std::string &key, int depth, int *current, int index,
                       float *out) override;
  bool GetBoolAtDepth(const std::string &key, int depth, int *current, int index,
                      bool *out) override;
  bool GetIntAtDepth(const std::string &key, int depth, int *current, int index,
                     int32_t *out) override;
  bool IsDictionary() const override { return false; }
  PsdTextOptionNode *FindChild(const std::string &) const override {
    return PsdTextOptionNullNode();
  }
  int GetCount() const override { return 0; }
  PsdTextOptionItem *GetAt(int) const override { return nullptr; }
  bool GetString(UCWideString &out) const override;
  bool GetFloatArray(std::vector<float> &out) const override;
  bool GetIntArray(std::vector<int32_t> &out) const override;
  bool GetFloat(float *out) const override;
  bool GetBool(bool *out) const override;
  bool GetInt(int32_t *out) const override;

  // Raw content of a parenthesised string: escapes removed, then big-endian UTF-16 pairs.
  void SetStringBytes(const uint8_t *bytes, size_t count);

  std::string text;
  std::u16string wide;
  bool hasWide = false;  // wide is set only for a string
  std::vector<std::string> elements;
};

class PsdTextOptionParser {
 public:
  // Nested dictionaries and arrays beyond this depth fail the parse, so no input exhausts the stack.
  static constexpr int kMaxDepth = 256;
  // Engine data is a few hundred kilobytes at most; longer windows are refused unread.
  static constexpr size_t kMaxLength = size_t{16} << 20;

  // The window is not copied; it must outlive the parse.
  PsdTextOptionParser(const uint8_t *bytes, size_t count);

  // The caller owns the root (key "Root"); null when the text is malformed.
  bool ParseRoot(std::unique_ptr<PsdTextOptionNode> &out);

 private:
  struct Range {
    size_t start, end;
  };
  enum class Kind { None, Array, Dictionary, Scalar };

  size_t SkipBlanks(size_t p) const;
  bool IsEscaped(size_t p) const { return m_escaped[p] != 0; }
  bool At(size_t p, std::string_view seq) const;
  std::vector<size_t> FindAll(std::string_view seq, size_t start, size_t end) const;
  // One kind of bracket over the whole window, found once: its tokens outside strings, and for each
  // opening one the closing one that brings the nesting back to where it stood before it.
  struct Brackets {
    std::vector<size_t> opens, closes;
    std::vector<size_t> partner;  // per open; SIZE_MAX when none
  };
  Brackets Index(std::string_view open, std::string_view close,
                 const std::vector<std::pair<size_t, size_t>> &strings) const;
  bool Match(const Brackets &b, size_t tokenSize, size_t start, size_t end, size_t *s,
             size_t *e) const;
  Kind Classify(size_t start, size_t end) const;

  bool ParseValue(PsdTextOptionNode &node, size_t start, size_t end, int depth, size_t *next);
  bool ParseScalar(std::unique_ptr<PsdTextOptionItem> &out, size_t start, size_t end,
                   size_t *next);
  bool ParseDictionary(std::unique_ptr<PsdTextOptionItem> &out, size_t start, size_t end,
                       int depth, size_t *next);
  bool ParseArray(std::unique_ptr<PsdTextOptionItem> &out, size_t start, size_t end, int depth,
                  size_t *next);

  const uint8_t *m_bytes;
  size_t m_count;
  std::vector<uint8_t> m_escaped;  // 1 where a byte follows an odd run of backslashes
  Brackets m_dictionaries, m_arrays;
};

using PsdKeyPath = std::initializer_list<const char *>;

// The node after the last key, or the null node when a key is missing or a step is no dictionary.
PsdTextOptionNode *FindOptionNode(PsdTextOptionNode *start, PsdKeyPath keys);

// Each leaves out untouched unless the whole path exists and ends in an item of the right kind;
// arrays are appended to. They always answer true.
bool ReadOptionString(PsdTextOptionNode *start, UCWideString *out, PsdKeyPath keys);
bool ReadOptionInt(PsdTextOptionNode *start, int32_t *out, PsdKeyPath keys);
bool ReadOptionFloat(PsdTextOptionNode *start, float *out, PsdKeyPath keys);
bool ReadOptionBool(PsdTextOptionNode *start, bool *out, PsdKeyPath keys);
bool ReadOptionFloatArray(PsdTextOptionNode *start, std::vector<float> *out, PsdKeyPath keys);
bool ReadOptionIntArray(PsdTextOptionNode *start, std::vector<int32_t> *out, PsdKeyPath keys);

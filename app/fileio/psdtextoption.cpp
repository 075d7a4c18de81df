/*
 * Parses the bracketed text of engine data into a tree and reads values from it. The constructor
 * first marks escaped bytes, strings and bracket pairs for the whole input; ParseRoot then
 * descends through ParseValue, and each parse step reports where the next one has to start.
 * Dictionaries hold nodes by key, arrays hold dictionaries, and a value item holds a single token,
 * a string or a list of tokens that stay text until they are read. FindOptionNode and the
 * ReadOption functions walk the finished tree and leave the caller's variable alone if a path
 * leads nowhere.
 */
#include "app/fileio/psdtextoption.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace {

// Reads like a formatted stream extraction: blanks, a sign, digits; stops at the first byte that
// does not fit. False when the text starts with no number.
bool ConvertFloat(const std::string &text, float *out) {
  // Blanks and the sign are handled by hand because std::from_chars accepts neither leading blanks
  // nor a plus.
  const char *p = text.c_str();
  const char *end = p + text.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Demands a digit, or a point followed by one. This keeps out "inf", "nan" and a second sign,
  // which from_chars would accept; ".5" passes and "." does not.
  if (p >= end || !(std::isdigit(static_cast<unsigned char>(*p)) ||
                    (*p == '.' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1])))))
    return false;
  double value = 0;
  // Trailing bytes are ignored, so "12px" gives 12. A number too large for a double, such as
  // 1e999, ends as infinity with its sign and is not a failure.
  auto result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec != std::errc()) {
    if (result.ec != std::errc::result_out_of_range) return false;
    value = std::numeric_limits<double>::infinity();
  }
  *out = static_cast<float>(negative ? -value : value);
  return true;
}

// Takes the leading digits only, so "12.7" gives 12. On failure the output is not written, and the
// callers rely on that to keep a default.
bool ConvertInt(const std::string &text, int32_t *out) {
  const char *p = text.c_str();
  const char *end = p + text.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p >= end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t value = 0;
  while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + (*p++ - '0');
    // Allows one more than the maximum, because 2147483648 is valid after a minus. Leaving the
    // loop here also keeps the 64-bit value from overflowing on long digit runs.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (negative) value = -value;
  // Catches that one extra value when there was no minus.
  if (value > std::numeric_limits<int32_t>::max()) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Narrower than std::isspace: a tab is not skipped between tokens.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

// One shared node stands for "not found", so callers can compare addresses and keep chaining
// lookups without testing for null. Nothing may be stored in it, since every failed lookup returns
// the same node.
PsdTextOptionNode *PsdTextOptionNullNode() {
  static PsdTextOptionNode node("null");
  return &node;
}

// ---- dictionary

template <class Call>
bool PsdTextOptionItemAttribute::DepthSearch(const std::string &key, int depth, int *current,
                                             Call call) {
  // The counter holds the level of the dictionary being searched and is lowered again on the way
  // out, so siblings start from the same level. For "/Font" at depth 2 with the counter at 0, the
  // outer dictionary raises it to 1 and tries its children; an inner one raises it to 2, finds the
  // key, and the value answers because depth and counter agree.
  ++*current;
  bool found = false;
  if (depth == *current) {
    auto it = m_children.find(key);
    if (it != m_children.end() && it->second->item) found = call(*it->second->item);
  } else {
    // Above the wanted level the key is not compared at all: children are tried in turn until one
    // of them reports a hit.
    for (auto &[name, node] : m_children) {
      if (node->item && call(*node->item)) {
        found = true;
        break;
      }
    }
  }
  --*current;
  return found;
}

bool PsdTextOptionItemAttribute::GetFloatAtDepth(const std::string &key, int depth, int *current,
                                                 int index, float *out) {
  // The same counter pointer goes down with the call, which is what lets the levels below know how
  // deep they are.
  return DepthSearch(key, depth, current, [&](PsdTextOptionItem &item) {
    return item.GetFloatAtDepth(key, depth, current, index, out);
  });
}

bool PsdTextOptionItemAttribute::GetBoolAtDepth(const std::string &key, int depth, int *current,
                                                int index, bool *out) {
  return DepthSearch(key, depth, current, [&](PsdTextOptionItem &item) {
    return item.GetBoolAtDepth(key, depth, current, index, out);
  });
}

bool PsdTextOptionItemAttribute::GetIntAtDepth(const std::string &key, int depth, int *current,
                                               int index, int32_t *out) {
  return DepthSearch(key, depth, current, [&](PsdTextOptionItem &item) {
    return item.GetIntAtDepth(key, depth, current, index, out);
  });
}

// The tree keeps ownership of the returned node. A missing key gives the null node and not a null
// pointer.
PsdTextOptionNode *PsdTextOptionItemAttribute::FindChild(const std::string &key) const {
  auto it = m_children.find(key);
  return it == m_children.end() ? PsdTextOptionNullNode() : it->second.get();
}

// A repeated key replaces the earlier node and frees it, so "/A 1 /A 2" reads as 2. The node must
// not be null, since its key is read first.
void PsdTextOptionItemAttribute::Insert(std::unique_ptr<PsdTextOptionNode> node) {
  std::string key = node->key;
  m_children[key] = std::move(node);
}

// ---- array of dictionaries

bool PsdTextOptionItemArray::GetIntAtDepth(const std::string &key, int depth, int *current,
                                           int index, int32_t *out) {
  // An array adds no level of its own; the element it picks raises the counter. An index out of
  // range counts as not found.
  if (index < 0 || index >= GetCount()) return false;
  return m_elements[index]->GetIntAtDepth(key, depth, current, index, out);
}

// ---- scalar value

bool PsdTextOptionItemValue::GetFloatAtDepth(const std::string &, int depth, int *current, int,
                                             float *out) {
  // A value answers only at the exact level. Once there, it reports a hit even if the text is no
  // number, and the output then keeps its old content.
  if (depth != *current) return false;
  ConvertFloat(text, out);
  return true;
}

bool PsdTextOptionItemValue::GetBoolAtDepth(const std::string &, int depth, int *current, int,
                                            bool *out) {
  if (depth != *current) return false;
  *out = text == "true";
  return true;
}

bool PsdTextOptionItemValue::GetIntAtDepth(const std::string &, int depth, int *current, int,
                                           int32_t *out) {
  if (depth != *current) return false;
  ConvertInt(text, out);
  return true;
}

// Text exists only for values written in parentheses. A number or a list returns false and leaves
// the output untouched.
bool PsdTextOptionItemValue::GetString(UCWideString &out) const {
  if (!hasWide) return false;
  out = wide.c_str();
  return true;
}

// Appends to the vector. A token that is no number counts as 0, so that the others keep their
// positions: 1 x 3 gives 1, 0, 3.
bool PsdTextOptionItemValue::GetFloatArray(std::vector<float> &out) const {
  for (const std::string &e : elements) {
    float v = 0.0f;
    ConvertFloat(e, &v);
    out.push_back(v);
  }
  return true;
}

bool PsdTextOptionItemValue::GetIntArray(std::vector<int32_t> &out) const {
  for (const std::string &e : elements) {
    int32_t v = 0;
    ConvertInt(e, &v);
    out.push_back(v);
  }
  return true;
}

// Text is empty for strings and lists, and reading those as a number writes 0. Text that is
// present but no number leaves the output as it was.
bool PsdTextOptionItemValue::GetFloat(float *out) const {
  if (text.empty())
    *out = 0.0f;
  else
    ConvertFloat(text, out);
  return true;
}

// Writes the output in either case: whatever is not exactly "true" is false, so a present key
// overrides a default of true.
bool PsdTextOptionItemValue::GetBool(bool *out) const {
  *out = text == "true";
  return true;
}

bool PsdTextOptionItemValue::GetInt(int32_t *out) const {
  if (text.empty())
    *out = 0;
  else
    ConvertInt(text, out);
  return true;
}

// Removes the escapes first and forms pairs afterwards, because a backslash inside a pair would
// shift the bytes after it. The bytes 00 5C 28 become 00 28, an opening parenthesis. The high byte
// comes first, and an odd last byte is dropped.
void PsdTextOptionItemValue::SetStringBytes(const uint8_t *bytes, size_t count) {
  std::string raw;
  raw.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\\' && i + 1 < count) ++i;
    raw.push_back(static_cast<char>(bytes[i]));
  }
  wide.clear();
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    wide.push_back(static_cast<char16_t>((uint8_t(raw[i]) << 8) | uint8_t(raw[i + 1])));
  hasWide = true;
}

// ---- parser

PsdTextOptionParser::PsdTextOptionParser(const uint8_t *bytes, size_t count)
    : m_bytes(bytes), m_count(count > kMaxLength ? 0 : count), m_escaped(m_count + 1, 0) {
  // Input longer than kMaxLength counts as empty, so parsing it fails. A byte is escaped when an
  // odd number of backslashes stands right before it: in \( the parenthesis is escaped, in \\( it
  // is not. The extra slot at the end belongs to the position just past the data.
  size_t run = 0;
  for (size_t i = 0; i < m_count; ++i) {
    m_escaped[i] = run & 1;
    run = bytes[i] == '\\' ? run + 1 : 0;
  }
  m_escaped[m_count] = run & 1;
  // Strings: the n-th opening parenthesis with the n-th closing one; a bracket inside one is no bracket.
  std::vector<size_t> po = FindAll("(", 0, m_count), pc = FindAll(")", 0, m_count);
  std::vector<std::pair<size_t, size_t>> spans;
  // Parentheses without a counterpart are left over and form no span, and "()" forms none because
  // there is nothing inside it.
  for (size_t i = 0; i < std::min(po.size(), pc.size()); ++i)
    if (po[i] + 1 < pc[i]) spans.emplace_back(po[i] + 1, pc[i]);  // open < p < close
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<size_t, size_t>> strings;  // disjoint [from, to) spans
  // Pairing by number can give overlapping spans. They are merged, also where they touch, since
  // the lookup in Index is a binary search that needs sorted spans without overlap.
  for (auto &span : spans) {
    if (!strings.empty() && span.first <= strings.back().second)
      strings.back().second = std::max(strings.back().second, span.second);
    else
      strings.push_back(span);
  }
  // Both indexes are built once, so the parse steps can look up a partner without scanning the
  // text again.
  m_dictionaries = Index("<<", ">>", strings);
  m_arrays = Index("[", "]", strings);
}

// Stops at the end of the data, not of the caller's range, so a caller with a narrower range has
// to clamp the result.
size_t PsdTextOptionParser::SkipBlanks(size_t p) const {
  while (p < m_count && IsBlank(m_bytes[p])) ++p;
  return p;
}

// False when the sequence would run past the data. The comparison goes through uint8_t because
// char may be signed.
bool PsdTextOptionParser::At(size_t p, std::string_view seq) const {
  return p + seq.size() <= m_count &&
         std::equal(seq.begin(), seq.end(), m_bytes + p,
                    [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// Matches do not overlap: "<<<<" gives positions 0 and 2. A match whose first byte is escaped is
// passed over by one byte.
std::vector<size_t> PsdTextOptionParser::FindAll(std::string_view seq, size_t start,
                                                 size_t end) const {
  std::vector<size_t> found;
  for (size_t p = start; p + seq.size() <= end;) {
    if (At(p, seq) && !IsEscaped(p)) {
      found.push_back(p);
      p += seq.size();
    } else {
      ++p;
    }
  }
  return found;
}

PsdTextOptionParser::Brackets PsdTextOptionParser::Index(
    std::string_view open, std::string_view close,
    const std::vector<std::pair<size_t, size_t>> &strings) const {
  // The search finds the first span that starts after p, so the span before it is the only one
  // that could contain p.
  auto outside = [&](size_t p) {
    auto it = std::upper_bound(strings.begin(), strings.end(), std::make_pair(p, SIZE_MAX));
    return it == strings.begin() || p >= std::prev(it)->second;
  };
  Brackets b;
  for (size_t p : FindAll(open, 0, m_count))
    if (outside(p)) b.opens.push_back(p);
  for (size_t p : FindAll(close, 0, m_count))
    if (outside(p)) b.closes.push_back(p);
  b.partner.assign(b.opens.size(), SIZE_MAX);
  std::vector<size_t> stack;
  size_t o = 0, c = 0;
  // Merges the two sorted lists in text order with a stack of open tokens. For "<< << >> >>" the
  // openings at 0 and 3 get the partners 9 and 6. A closing token with nothing open is skipped,
  // and an opening that is never closed keeps SIZE_MAX.
  while (c < b.closes.size()) {
    if (o < b.opens.size() && b.opens[o] < b.closes[c]) {
      stack.push_back(o++);
    } else {
      if (!stack.empty()) {
        b.partner[stack.back()] = b.closes[c];
        stack.pop_back();
      }
      ++c;
    }
  }
  return b;
}

bool PsdTextOptionParser::Match(const Brackets &b, size_t tokenSize, size_t start, size_t end,
                                size_t *s, size_t *e) const {
  // The tokens that lie wholly inside the range: as many closing as opening ones, at least one.
  if (end < start + tokenSize) return false;
  const size_t last = end - tokenSize;
  auto from = [&](const std::vector<size_t> &v) { return std::lower_bound(v.begin(), v.end(), start); };
  auto to = [&](const std::vector<size_t> &v) { return std::upper_bound(v.begin(), v.end(), last); };
  const auto o0 = from(b.opens), o1 = to(b.opens), c0 = from(b.closes), c1 = to(b.closes);
  // Ranges often include later siblings, as in "<< >> /B << >>" for the value of an earlier key,
  // so the counts are taken over the whole range. One unbalanced token further on makes the match
  // fail.
  if (o0 == o1 || o1 - o0 != c1 - c0) return false;
  // The first opening token meets the first closing one at which the nesting counted from the range's
  // start falls back to nothing: a closing token before it, or its own partner.
  *s = *o0;
  if (*c0 < *s) return false;
  // The partner ends this value and not the siblings behind it. Only if it is missing or outside
  // the range does the last closing token in the range take its place.
  const size_t partner = b.partner[size_t(o0 - b.opens.begin())];
  *e = partner != SIZE_MAX && partner <= last ? partner : *std::prev(c1);
  return *s < *e;
}

// The first telling byte decides and others are passed over, so -5 is a scalar because of its 5.
// The position is not returned; the parse functions begin again at the same start.
PsdTextOptionParser::Kind PsdTextOptionParser::Classify(size_t start, size_t end) const {
  for (size_t p = start; p < end; ++p) {
    uint8_t c = m_bytes[p];
    if (c == '[') return Kind::Array;
    if (c == '<') return Kind::Dictionary;
    if (std::isalnum(c) || c == '.' || c == '(') return Kind::Scalar;
  }
  return Kind::None;
}

// The output is set only on success. What follows the root value is not looked at.
bool PsdTextOptionParser::ParseRoot(std::unique_ptr<PsdTextOptionNode> &out) {
  auto root = std::make_unique<PsdTextOptionNode>("Root");
  size_t next = 0;
  if (!ParseValue(*root, SkipBlanks(0), m_count, 0, &next)) return false;
  out = std::move(root);
  return true;
}

// Chooses the parser by the first telling byte. The node receives an item only if that parser
// succeeds, so a failure leaves no half-built value in it.
bool PsdTextOptionParser::ParseValue(PsdTextOptionNode &node, size_t start, size_t end, int depth,
                                     size_t *next) {
  std::unique_ptr<PsdTextOptionItem> item;
  bool ok = false;
  switch (Classify(start, end)) {
    case Kind::Array: ok = ParseArray(item, start, end, depth + 1, next); break;
    case Kind::Dictionary: ok = ParseDictionary(item, start, end, depth + 1, next); break;
    case Kind::Scalar: ok = ParseScalar(item, start, end, next); break;
    case Kind::None: break;
  }
  if (ok) node.item = std::move(item);
  return ok;
}

bool PsdTextOptionParser::ParseScalar(std::unique_ptr<PsdTextOptionItem> &out, size_t start,
                                      size_t end, size_t *next) {
  size_t p = std::min(SkipBlanks(start), end);
  if (p >= end) return false;
  auto value = std::make_unique<PsdTextOptionItemValue>();
  // A string ends at the first closing parenthesis that is not escaped, and blanks inside it are
  // kept.
  if (m_bytes[p] == '(') {
    size_t q = p + 1;
    while (q < end && !(m_bytes[q] == ')' && !IsEscaped(q))) ++q;
    if (q < end) {
      value->SetStringBytes(m_bytes + p + 1, q - p - 1);
      p = q + 1;
    } else {
      // Unclosed: the range's last byte closes it.
      value->SetStringBytes(m_bytes + p + 1, end - p >= 2 ? end - p - 2 : 0);
      p = end;
    }
  } else {
    // Only a space ends a token here. A line feed stays in the text, and the number conversion
    // stops at it, so "12\n" still reads as 12.
    size_t q = p;
    while (q < end && m_bytes[q] != ' ') ++q;
    value->text.assign(reinterpret_cast<const char *>(m_bytes + p), q - p);
    p = q;
  }
  *next = SkipBlanks(p);
  out = std::move(value);
  return true;
}

bool PsdTextOptionParser::ParseDictionary(std::unique_ptr<PsdTextOptionItem> &out, size_t start,
                                          size_t end, int depth, size_t *next) {
  // Bounds the recursion, so deeply nested input fails here and does not exhaust the stack.
  if (depth > kMaxDepth) return false;
  size_t s = 0, e = 0;
  if (!Match(m_dictionaries, 2, start, end, &s, &e)) return false;
  auto dict = std::make_unique<PsdTextOptionItemAttribute>();
  size_t p = s + 2;
  for (;;) {
    // Each round takes one key and its value. In "<< /A 5 >>" the key spans 3 to 5, the value
    // stands at 6, and the next position is 8, which is the closing token and ends the loop. An
    // empty dictionary finds no slash and succeeds without children.
    size_t slash = p;
    while (slash < e && m_bytes[slash] != '/') ++slash;
    if (slash >= e) break;
    size_t space = slash;
    while (space < e && m_bytes[space] != ' ') ++space;
    if (space >= e) break;
    // The slash is kept as part of the key, which is why the key paths are written with it.
    auto node = std::make_unique<PsdTextOptionNode>(
        std::string(reinterpret_cast<const char *>(m_bytes + slash), space - slash));
    size_t valueEnd = 0;
    // The value may use the rest of the dictionary, but not its closing token. One bad value fails
    // the whole dictionary, and with it the parse.
    if (!ParseValue(*node, SkipBlanks(space), e, depth, &valueEnd)) return false;
    dict->Insert(std::move(node));
    if (valueEnd == e) break;
    // A value that ends behind the closing token means the two disagree about where the dictionary
    // ends.
    if (valueEnd > e) return false;
    p = valueEnd;
  }
  *next = SkipBlanks(e + 2);
  out = std::move(dict);
  return true;
}

bool PsdTextOptionParser::ParseArray(std::unique_ptr<PsdTextOptionItem> &out, size_t start,
                                     size_t end, int depth, size_t *next) {
  if (depth > kMaxDepth) return false;
  size_t s = 0, e = 0;
  if (!Match(m_arrays, 1, start, end, &s, &e)) return false;
  // Clamped because skipping blanks knows nothing of the closing bracket.
  size_t first = std::min(SkipBlanks(s + 1), e);
  switch (Classify(first, e)) {
    // An empty array becomes a value without elements, so reading it as a list appends nothing.
    case Kind::None:
      out = std::make_unique<PsdTextOptionItemValue>();
      break;
    // An array directly inside another is not supported and fails the parse.
    case Kind::Array:
      return false;
    case Kind::Scalar: {
      auto value = std::make_unique<PsdTextOptionItemValue>();
      size_t p = first, token = first;
      // Splits at blanks up to the first closing bracket in the data, even beyond e, so that the
      // check below can notice if it is not the matching one. Several blanks in a row give no
      // empty elements.
      for (; p < m_count && m_bytes[p] != ']'; ++p) {
        if (IsBlank(m_bytes[p])) {
          if (p > token)
            value->elements.emplace_back(reinterpret_cast<const char *>(m_bytes + token),
                                         p - token);
          token = p + 1;
        }
      }
      if (p != e) return false;
      // The last token has no blank behind it in "[1 2]" and is added here.
      if (p > token)
        value->elements.emplace_back(reinterpret_cast<const char *>(m_bytes + token), p - token);
      out = std::move(value);
      break;
    }
    case Kind::Dictionary: {
      auto array = std::make_unique<PsdTextOptionItemArray>();
      size_t p = first;
      // Each dictionary moves p to the start of the next, past the blanks. The loop has to land
      // exactly on the bracket; anything else between the dictionaries makes the match fail.
      while (p != e) {
        std::unique_ptr<PsdTextOptionItem> dict;
        if (p > e || !ParseDictionary(dict, p, e, depth + 1, &p)) return false;
        array->Append(std::move(dict));
      }
      out = std::move(array);
      break;
    }
  }
  *next = SkipBlanks(e + 1);
  return true;
}

// ---- key paths

PsdTextOptionNode *FindOptionNode(PsdTextOptionNode *start, PsdKeyPath keys) {
  // An empty path returns the start node itself. A null start, a missing key, or a value that is
  // not a dictionary where the path goes on all end in the null node. A node whose key is "null"
  // counts as absent too.
  PsdTextOptionNode *node = start;
  for (const char *key : keys) {
    if (!node || node->key == "null") return PsdTextOptionNullNode();
    node = node->item && node->item->IsDictionary() ? node->item->FindChild(key)
                                                    : PsdTextOptionNullNode();
  }
  return node && node->key != "null" ? node : PsdTextOptionNullNode();
}

namespace {

template <class Call>
bool ReadAlong(PsdTextOptionNode *start, PsdKeyPath keys, Call call) {
  // Calls the reader only for a node that exists and has a value; otherwise the caller's variable
  // is not touched.
  PsdTextOptionNode *node = FindOptionNode(start, keys);
  if (node != PsdTextOptionNullNode() && node->item) call(*node->item);
  // True in either case, so the result of the ReadOption functions does not tell whether the key
  // was there.
  return true;
}

}  // namespace

// A value that was not written in parentheses leaves the string unchanged.
bool ReadOptionString(PsdTextOptionNode *start, UCWideString *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetString(*out); });
}

// Set the default before the call: it survives a missing key as well as a token that is no number.
bool ReadOptionInt(PsdTextOptionNode *start, int32_t *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetInt(out); });
}

bool ReadOptionFloat(PsdTextOptionNode *start, float *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetFloat(out); });
}

bool ReadOptionBool(PsdTextOptionNode *start, bool *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetBool(out); });
}

// Appends, so pass an empty vector if only the values from the data are wanted; the version for
// integers works the same way.
bool ReadOptionFloatArray(PsdTextOptionNode *start, std::vector<float> *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetFloatArray(*out); });
}

bool ReadOptionIntArray(PsdTextOptionNode *start, std::vector<int32_t> *out, PsdKeyPath keys) {
  return ReadAlong(start, keys, [&](PsdTextOptionItem &item) { item.GetIntArray(*out); });
}

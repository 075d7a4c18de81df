// The text block of older layer files: tagged blocks (version 1000 and later) or a list of lines.
#include <cstring>
#include <memory>
#include <string>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/text/qvtext.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ultext.h"

namespace {

// May be called at any point of a conversion: Convert works on a copy, so half-built content is
// dropped with it.
[[noreturn]] void damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// Reads that stop at a fixed end: the block's, or a record's inside it.
class Bounded {
 public:
  // The end is an absolute archive position, not a length. Nested readers share the archive's
  // single read position, so reading through an inner one also advances the outer.
  Bounded(UCArchive &ar, uint32_t end) : m_ar(ar), m_end(end) {}
  uint32_t Position() const { return m_ar.GetPosition(); }
  uint32_t End() const { return m_end; }
  // A position past the end gives 0, where a plain unsigned subtraction would wrap to a huge
  // count.
  uint32_t Left() const { return Position() < m_end ? m_end - Position() : 0; }
  // Comparing with what is left, not adding n to the position, keeps a huge n from wrapping past
  // the check.
  void Need(uint32_t n) const {
    if (Left() < n) damaged();
  }
  template <class T>
  T Get() {
    Need(sizeof(T));
    T v{};
    m_ar >> v;
    return v;
  }
  // A length-prefixed name or text, which the old buffers held to 255 bytes.
  std::string Counted() {
    const int32_t n = Get<int32_t>();
    if (n < 0 || n > 255) damaged();
    return Bytes(static_cast<uint32_t>(n));
  }
  // The length is checked before the string is allocated, so a damaged count cannot ask for more
  // memory than the block has bytes.
  std::string Bytes(uint32_t n) {
    Need(n);
    std::string s(n, '\0');
    if (n && m_ar.Read(s.data(), n) != n) damaged();
    return s;
  }
  void Skip(uint32_t n) {
    Need(n);
    m_ar.Seek(static_cast<int32_t>(Position() + n), 0);
  }
  // Checks the upper bound only; the target may lie before the current position.
  void SeekTo(uint32_t at) {
    if (at > m_end) damaged();
    m_ar.Seek(static_cast<int32_t>(at), 0);
  }
  // A record inside this one: its size counts from its own first byte and must move on.
  uint32_t RecordEnd() {
    // Taken before the size is read, because the size includes its own four bytes: a record at 100
    // with size 34 ends at 134. A size below 4 would end inside its own size field.
    const uint32_t start = Position();
    const uint32_t size = Get<uint32_t>();
    if (size < 4 || size > m_end - start) damaged();
    return start + size;
  }

 private:
  UCArchive &m_ar;
  uint32_t m_end;
};

// A fixed buffer's text up to its first zero byte.
std::string zeroEnded(const std::string &field) { return std::string(field.c_str()); }

}  // namespace

// The first word is the version and picks the layout. Both layouts append to the copy, which
// replaces this block only once the ruby ranges have been checked.
void QVText::Convert(UCArchive &ar) {
  const uint32_t data = ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
  // Inside a section the smaller bound wins, since a section may claim more bytes than the archive
  // holds.
  const uint32_t room = ar.GetSectionSize() > 0 ? std::min(data, ar.GetRemainingSectionSize()) : data;
  // Converted aside, so that a damaged block leaves this one as it was.
  QVText work(*this);
  Bounded in(ar, ar.GetPosition() + room);
  const uint32_t version = in.Get<uint32_t>();
  if (version >= 1000)
    work.ConvertTagged(ar, in.Left());
  else
    work.ConvertLines(ar, version, in.Left());
  // Ranges are checked after all blocks, because ruby may be stored ahead of the words it covers.
  for (int i = 0; i < work.GetRubiCount(); ++i) {
    const QVTextRubi *r = work.GetRubi(i);
    if (r->GetWordStart() < 0 || r->GetWordStart() > r->GetWordEnd() || r->GetWordEnd() >= work.GetWordCount())
      damaged();
  }
  *this = work;
}

void QVText::ConvertTagged(UCArchive &ar, uint32_t left) {
  Bounded block(ar, ar.GetPosition() + left);
  const uint32_t count = block.Get<uint32_t>();
  for (uint32_t b = 0; b < count; ++b) {
    const uint32_t tag = block.Get<uint32_t>();
    const uint32_t size = block.Get<uint32_t>();
    // Must come before the inner end is computed, so that position plus size stays within the
    // block.
    block.Need(size);
    Bounded content(ar, block.Position() + size);
    if (tag == 1) {
      m_style = content.Get<uint32_t>();
      const uint32_t lines = content.Get<uint32_t>();
      // Each line takes two integers, 8 bytes. The table limit has to hold before the loop writes
      // to m_lineGap.
      if (lines > QVTEXT_MAX_LINES || lines > content.Left() / 8) damaged();
      for (uint32_t l = 0; l < lines; ++l) {
        m_lineGap[l] = content.Get<int32_t>();
        // Read to step over the pair's second integer, which is not kept.
        content.Get<int32_t>();
      }
      const int32_t words = content.Get<int32_t>();
      // 24 is the smallest word record: six four-byte fields with an empty font name and empty
      // text.
      if (words < 0 || static_cast<uint32_t>(words) > content.Left() / 24) damaged();
      for (int32_t i = 0; i < words; ++i) {
        Bounded record(ar, content.RecordEnd());
        QVTextWord w;
        w.SetStyle(record.Get<uint32_t>());
        const std::string font = record.Counted();
        w.SetFontSize(record.Get<int32_t>());
        w.SetWordGap(record.Get<int32_t>());
        const std::string text = record.Counted();
        int failed = 0;
        w.SetText(qvTextToWide(text.data(), static_cast<int>(text.size()), &failed));
        w.SetFailedConvert(failed);
        w.SetFontName(font.c_str());
        // AddWord refuses a break that would exceed the line limit, and that is treated as damage.
        if (!AddWord(w)) damaged();
        // Goes to the record's stated end, so extra fields behind the known ones are skipped.
        content.SeekTo(record.End());
      }
      // The option word may be absent, and the block then keeps the option it had.
      if (content.Left() >= 4) m_option = content.Get<uint32_t>();
    } else if (tag == 2) {
      const int32_t rubies = content.Get<int32_t>();
      // 40 is the smallest ruby record: ten four-byte fields with both strings empty.
      if (rubies < 0 || static_cast<uint32_t>(rubies) > content.Left() / 40) damaged();
      for (int32_t i = 0; i < rubies; ++i) {
        Bounded record(ar, content.RecordEnd());
        QVTextRubi r;
        const std::string text = record.Counted();
        int failed = 0;
        r.SetText(qvTextToWide(text.data(), static_cast<int>(text.size()), &failed));
        r.SetFailedConvert(failed);
        r.SetStyle(record.Get<uint32_t>());
        const std::string font = record.Counted();
        r.SetFontSize(record.Get<int32_t>());
        r.SetDistance(record.Get<int32_t>());
        r.SetOffset(record.Get<int32_t>());
        r.SetWordGap(record.Get<int32_t>());
        r.SetWordStart(record.Get<int32_t>());
        r.SetWordEnd(record.Get<int32_t>());
        r.SetFontName(font.c_str());
        AddRubi(r);
        content.SeekTo(record.End());
      }
    }
    // Skips unknown tags whole, as well as any unread rest of a known block.
    block.SeekTo(content.End());
  }
}

void QVText::ConvertLines(UCArchive &ar, uint32_t version, uint32_t left) {
  Bounded block(ar, ar.GetPosition() + left);
  const int32_t skip = block.Get<int32_t>();
  if (skip < 0) damaged();
  block.Skip(static_cast<uint32_t>(skip));
  const int32_t lines = block.Get<int32_t>();
  // 524 bytes a line, or 532 in version 901, which adds two integers. The count is checked against
  // this before any line is read.
  const uint32_t lineBytes = 256 + 4 + 256 + 4 + 4 + (version == 901 ? 8 : 0);
  if (lines < 0 || lines > QVTEXT_MAX_LINES || static_cast<uint32_t>(lines) > block.Left() / lineBytes) damaged();
  uint32_t style = 0;
  double wordGap = 0, lineGap = 0;
  int breaks = 0, run = 0;
  for (int32_t l = 0; l < lines; ++l) {
    const std::string font = zeroEnded(block.Bytes(256));
    block.Get<int32_t>();
    std::string text = zeroEnded(block.Bytes(256));
    // Integer division: 24 gives 12, and 25 also gives 12.
    const double size = block.Get<int32_t>() / 2;
    uint32_t flags = block.Get<uint32_t>();
    if (version == 901) {
      // Read on each line to stay aligned, though the first line's values serve the whole block.
      const int32_t gap = block.Get<int32_t>(), pitch = block.Get<int32_t>();
      if (l == 0) {
        // From 1/600 inch to points, less 1: 600 gives 72, then 71. A result of 0 stays 0 and does
        // not become -1.
        const int g = ulMulDiv(gap, 72, 600), p = ulMulDiv(pitch, 72, 600);
        wordGap = g != 0 ? g - 1 : 0;
        lineGap = p != 0 ? p - 1 : 0;
      }
    }
    // These bits describe the block, so they are collected from all lines and taken off the words.
    for (uint32_t bit : {0x10u, 0x80u, 0x100u, 0x200u, 0x400u}) {
      style |= flags & bit;
      flags &= ~bit;
    }
    if (flags & 0x1800u) style |= 0x1000u;
    flags &= ~0x1800u;
    // The break bit is removed so that the line's characters do not each become a break; one break
    // word follows them instead.
    const bool ended = (flags & QVTEXTWORD_RETURN) != 0;
    flags &= ~QVTEXTWORD_RETURN;
    // Counts break-ended lines in a row. From the second on, an empty one gets a plain space, so
    // two adjacent breaks have a word between them.
    run = ended ? run + 1 : 0;
    if (run >= 2 && text.empty()) {
      text.assign(1, ' ');
      flags = 0;
    }
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
      // A lead byte at the very end is taken as a single byte, so the conversion does not read
      // past the text.
      const int bytes = ulIsDoubleByteCheckEx(text.c_str(), i) == 1 && i + 1 < n ? 2 : 1;
      QVTextWord w;
      uint32_t ws = flags;
      const char c = text[static_cast<size_t>(i)];
      if (bytes == 1 && (c == '!' || c == '?' || (c >= '0' && c <= '9'))) ws |= QVTEXTWORD_SPECIAL;
      w.SetStyle(ws);
      int failed = 0;
      w.SetText(qvTextToWide(text.c_str() + i, bytes, &failed));
      w.SetFailedConvert(failed);
      w.SetFontName(font.c_str());
      w.SetFontSize(size);
      w.SetWordGap(wordGap);
      if (!AddWord(w)) damaged();
      i += bytes;
    }
    if (ended) {
      QVTextWord br;
      br.SetStyle(QVTEXTWORD_RETURN);
      if (!AddWord(br)) damaged();
      ++breaks;
    }
  }
  m_style = style;
  for (int i = 0; i < breaks; ++i) m_lineGap[i] = lineGap;
  m_option = 0xffff;
}

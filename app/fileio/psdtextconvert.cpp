// A type layer's record into the words of a text, and a text into the legacy type record that
// Photoshop-format plug-ins read back.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/fileio/psdfontnames.h"
#include "app/fileio/psdtextengine.h"
#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextword.h"

namespace {

constexpr uint32_t kLineEnd = 0x20;

// The low 16 bits of a size truncated toward zero; a size no integer holds gives 0.
uint16_t Low16(double value) {
  // The check comes before the cast because converting a NaN, an infinity or a value outside
  // int64_t is undefined. Within range, 10.9 gives 10, 65537.0 gives 1 and -1.0 gives 0xFFFF.
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(value) & 0xFFFF);
}

// Writes a length byte, then the characters without a terminator. Text over 255 bytes is cut, so
// that the length byte still matches what follows.
void WriteShortString(UCArchive &archive, const std::string &text) {
  unsigned char length = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
  archive << length;
  archive.Write(text.data(), length);
}

}  // namespace

// Adds one word per character to target, styled by the first strike of the rendered word the
// character falls in. line, wordIndex and inWord track that position through the first segment of
// each line of the first shape. After a UCException the words already added stay in target.
bool PsdTextEngineRecord::ToText(double resolution, QVText &target) const {
  try {
    UCWideString text = Text;
    int n = text.GetLength();

    std::vector<UCString> fonts;
    for (const PsdFontSetEntry &entry : ResourceDict.FontSet) {
      UCString name;
      entry.Name.ConvertWideToAnsi(name);
      fonts.push_back(PostScriptToFaceName(name));
    }

    size_t line = 0, wordIndex = 0;
    int32_t inWord = 0;
    // The last code unit closes the text and becomes no word.
    for (int i = 0; i < n - 1; ++i) {
      char16_t c = text.GetAt(i);
      // Byte order marks are skipped before the counters move, so they use up none of a word's
      // CharacterCount.
      if (c == 0xFEFF || c == 0xFFFE) continue;
      double size = 12.0;
      int32_t font = 0, direction = 0;
      if (!Shapes.empty() && line < Shapes[0].Lines.size() &&
          !Shapes[0].Lines[line].Segments.empty()) {
        const PsdRenderedSegment &segment = Shapes[0].Lines[line].Segments[0];
        if (wordIndex < segment.Words.size()) {
          const PsdRenderedWord &word = segment.Words[wordIndex];
          // A word without strikes keeps the starting values.
          if (!word.Strikes.empty()) {
            const PsdRenderedStrike &strike = word.Strikes[0];
            font = strike.Font;
            // The factor equals 72 / resolution: 1 at 72 ppi and 0.24 at 300, where a strike size
            // of 50 becomes 12.
            size = strike.FontSize * ((600.0 / resolution) * 0.12);
            direction = strike.Direction;
          }
          // The character that completes a word still takes that word's strike. A line break
          // counts as a character too.
          if (++inWord == word.CharacterCount) {
            ++wordIndex;
            inWord = 0;
          }
        }
      }
      uint32_t vertical = direction == 2 ? QVTEXT_VERTICAL : 0;
      // Set anew for each character, so the last one added decides the direction of the whole
      // text.
      target.SetStyle((target.GetStyle() & ~QVTEXT_VERTICAL) | vertical);

      QVTextWord word;
      bool known = font >= 0 && static_cast<size_t>(font) < fonts.size();
      word.SetFontName(known ? fonts[font].GetStr() : "MS UI Gothic");
      word.SetFontSize(size);
      uint32_t style = 0;
      // The run entry is chosen by the font index, not by the run that covers the character.
      if (font >= 0 && static_cast<size_t>(font) < StyleRun.RunArray.size()) {
        if (StyleRun.RunArray[font].FauxBold) style |= 1;
        if (StyleRun.RunArray[font].FauxItalic) style |= 2;
      }
      UCWideString one;
      one = c;
      word.SetText(one);
      // The counters move to the next line only after the break has taken its font and size from
      // the line it ends.
      if (c == 13) {
        style |= kLineEnd;
        ++line;
        wordIndex = 0;
        inWord = 0;
      }
      word.SetStyle(style);
      target.AddWord(&word, 1, -1);
    }
    return true;
  } catch (const UCException &) {
    return false;
  }
}

int PsdTextEngineRecord::FromText(const QVText &source) {
  source.GetText(LegacyType.Text, 0);
  for (int i = 0; i < source.GetWordCount(); ++i) {
    const QVTextWord *word = source.GetWord(i);
    UCString face = word->GetFontName();
    UCString postScript = FaceToPostScriptName(face);
    PsdLegacyFace entry;
    // A name the lookup leaves unchanged is used whole; otherwise the first character of the
    // result is skipped, so that Arial is stored as ArialMT.
    entry.Name = postScript == face ? postScript.GetStr() : postScript.GetStr() + 1;
    entry.Family = entry.Name;
    LegacyType.Faces.push_back(entry);
    // Faces and Sizes grow together, so equal indices belong to the same word.
    LegacyType.Sizes.push_back(Low16(word->GetFontSize()));
  }
  LegacyType.Orientation = source.IsVertical() ? 1 : 0;
  return 1;
}

// Writes from LegacyType alone, which must be filled beforehand, for example by FromText. Field
// order and widths make up the format, so neither can change without breaking readers.
bool PsdTextEngineRecord::WriteLegacyTypeRecord(UCArchive &archive, double scale) const {
  static const unsigned char kTranslation[16] = {0x40, 0x52, 0x5C, 0, 0, 0, 0, 0,
                                                 0x40, 0x67, 0x9A, 0, 0, 0, 0, 0};
  static const unsigned char kColour[12] = {0x39, 0x09, 0xEF, 0xEF, 0x05, 0x05,
                                            0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  const PsdLegacyTypeRecord &t = LegacyType;
  archive << uint16_t(1);
  archive << 1.0 << 0.0 << 0.0 << 1.0;
  archive.Write(kTranslation, sizeof kTranslation);
  archive << uint16_t(6);

  uint16_t faces = static_cast<uint16_t>(t.Faces.size());
  archive << faces;
  // Faces are numbered from 1. With 65535 of them ++k wraps to 0, and without the test for 0 the
  // loop would not end.
  for (uint16_t k = 1; k <= faces && k != 0; ++k) {
    const PsdLegacyFace &face = t.Faces[k - 1];
    archive << k << uint16_t(0) << uint16_t(1);
    WriteShortString(archive, face.Name);
    WriteShortString(archive, face.Family);
    WriteShortString(archive, face.Style);
    archive << uint16_t(1) << uint32_t(0);
  }

  uint16_t sizes = static_cast<uint16_t>(t.Sizes.size());
  archive << sizes << uint16_t(1) << uint16_t(1);
  static const unsigned char kZero[18] = {};
  for (size_t s = 0; s < sizes; ++s) {
    // The stored size is already whole and is cut again after scaling: 10.9 was stored as 10, and
    // scale 2.5 makes it 25.
    archive << Low16(t.Sizes[s] * scale);
    archive.Write(kZero, sizeof kZero);
    archive << uint16_t(0x0101) << uint16_t(0) << uint16_t(0);
  }
  archive << uint16_t(0xFFFF);

  // Counts UTF-16 code units, so a surrogate pair takes two of the four-byte entries below.
  uint32_t units = static_cast<uint32_t>(t.Text.GetLength());
  archive << units << uint32_t(0) << uint32_t(0) << units << units;
  archive << uint16_t(1) << units << t.Orientation;
  for (uint32_t i = 0; i < units; ++i)
    archive << uint16_t(1) << static_cast<uint16_t>(t.Text.GetAt(static_cast<int>(i)));
  archive << uint16_t(1) << uint16_t(1);
  archive.Write(kColour, sizeof kColour);
  return true;
}

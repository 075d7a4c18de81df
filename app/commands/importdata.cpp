/*
 * Stores and loads the records of imported images as a chain of archive sections, and builds the
 * short texts that describe them. Saving runs through Serialize: the base part, the transform
 * fields, the filter flags, the eight filters, then the virtual WriteTail, where a derived class
 * appends its own sections. Loading fills a scratch record through ReadForm and ReadTail in the
 * same order and copies it back only if nothing was thrown. CopyFrom is therefore a step of
 * loading too. Writer and reader must change together, because only the order tells one value from
 * the next.
 */
#include "app/commands/importdata.h"

#include <algorithm>
#include <cstring>

#include "app/commands/commandtext.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvlayerutility.h"

namespace {

// Gives 0 once the position is at or past the end. A bare unsigned subtraction would wrap there:
// length 10 and position 12 would give 4294967294 and pass the size checks.
uint32_t bytesLeft(const UCArchive &ar) {
  const uint32_t length = ar.GetLength(), position = ar.GetPosition();
  return position < length ? length - position : 0;
}

// Reading a record of the class T into a copy, so that damage changes nothing.
template <class T, class Read>
void readCopy(T &record, Read &&read) {
  // T has to be the record's full class, because the type of this copy decides which ReadTail
  // runs. That is why each derived class overrides Serialize.
  T copy;
  // Starting from the present values lets a member that a short section leaves out keep what the
  // record already held.
  copy.CopyFrom(record);
  read(copy);
  record.CopyFrom(copy);
}

}  // namespace

// The template's body is in this source file, so only code here can instantiate it.
template <class Body>
void CCommandFileImportData::ReadSection(UCArchive &ar, Body &&body) {
  // Tested before the try block, while there is no open section for EndSection to close.
  if (bytesLeft(ar) < 4) ucThrowError(UC_ERR_FILE_FORMAT);
  ar.BeginSection();
  const uint32_t length = ar.GetSectionSize();
  const uint32_t start = ar.GetPosition();
  try {
    // Once the length fits in the bytes left, start + length below cannot wrap around 32 bits.
    if (length > bytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
    body();
    // With start 100 and length 20 the body may stop anywhere up to 120. Reading less is accepted,
    // reading more means damage.
    if (ar.GetPosition() > start + length) ucThrowError(UC_ERR_FILE_FORMAT);
  } catch (...) {
    ar.EndSection();
    throw;
  }
  ar.EndSection();
}

// ---- placement and filters --------------------------------------------------------------------------

CCommandFileImportData::CCommandFileImportData() {
  std::fill(std::begin(filterEnabled), std::end(filterEnabled), 0);
  for (QVLayerFilterData &f : filters) f.Init();
}

void CCommandFileImportData::CopyFrom(const CCommandDataBase &other) {
  CCommandTransformData::CopyFrom(other);
  // A record of another kind hands over only what the transform class copies; flags and filters
  // here then stay unchanged.
  if (const auto *o = dynamic_cast<const CCommandFileImportData *>(&other)) {
    std::copy(std::begin(o->filterEnabled), std::end(o->filterEnabled), filterEnabled);
    std::copy(std::begin(o->filters), std::end(o->filters), filters);
  }
}

void CCommandFileImportData::ReadForm(UCArchive &ar) {
  qvReadStoredForm([&] {
    CCommandDataBase::Serialize(ar);
    // Added in 64 bits, so that a huge stored size cannot wrap round and slip under the archive
    // length.
    const uint64_t end = static_cast<uint64_t>(ar.GetPosition()) + sectionSize;
    if (end > ar.GetLength()) ucThrowError(UC_ERR_FILE_FORMAT);
    ReadSection(ar, [&] { SerializeFields(ar); });
    ReadSection(ar, [&] {
      for (int32_t &f : filterEnabled) ar >> f;
    });
    for (int i = 0; i < 8; ++i) {
      // The flag that comes back with each filter is dropped; the flags read in the section before
      // remain in force.
      int enabled = 0;
      filters[i].Read(ar, enabled);
    }
    ReadTail(ar);
    // Covers the filters and the tail together, as the filters are not read through ReadSection.
    if (ar.GetPosition() > end) ucThrowError(UC_ERR_FILE_FORMAT);
    // What a newer writer added is passed over.
    if (ar.GetPosition() < end) ar.Seek(static_cast<int32_t>(end), 0);
  });
}

void CCommandFileImportData::Serialize(UCArchive &ar) {
  if (!ar.IsSaving()) {
    // ReadForm calls ReadTail on the copy, not on this record.
    readCopy(*this, [&](CCommandFileImportData &r) { r.ReadForm(ar); });
    return;
  }
  CCommandDataBase::Serialize(ar);
  ar.BeginSection();
  SerializeFields(ar);
  ar.EndSection();
  ar.BeginSection();
  for (int32_t f : filterEnabled) ar << f;
  ar.EndSection();
  for (int i = 0; i < 8; ++i) filters[i].Write(ar, filterEnabled[i]);
  // Must follow the filters, where ReadForm expects the tail, and come before FinishSerialize.
  WriteTail(ar);
  FinishSerialize(ar);
}

// ---- image file -------------------------------------------------------------------------------------

CCommandFileImportImageFileData::CCommandFileImportImageFileData() { LoadImportImageSettings(settings); }

// An index outside 0 to 3 leaves the text as the caller passed it.
void CCommandFileImportImageFileData::GetText(UCString &text, int32_t index) const {
  switch (index) {
    case 0:
      FormatRealText(text, 7025, pageResolution);
      break;
    case 1: {
      UCString name;
      QVLayerUtility::GetLayerKindName(name, static_cast<LayerKind>(settings.layerKind));
      FormatStringText(text, 7009, name);
      break;
    }
    case 2:
      FormatRealText(text, 7004, settings.resolution);
      break;
    case 3:
      text = "...";
      break;
    default:
      break;
  }
}

void CCommandFileImportImageFileData::CopyFrom(const CCommandDataBase &other) {
  CCommandFileImportData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandFileImportImageFileData *>(&other)) {
    settings = o->settings;
    pageResolution = o->pageResolution;
  }
}

void CCommandFileImportImageFileData::Serialize(UCArchive &ar) {
  if (ar.IsSaving())
    CCommandFileImportData::Serialize(ar);
  else
    readCopy(*this, [&](CCommandFileImportImageFileData &r) { r.ReadForm(ar); });
}

void CCommandFileImportImageFileData::WriteTail(UCArchive &ar) {
  const IMPORTIMAGE_SETTINGS &s = settings;
  ar.BeginSection();
  // Both resolutions go out twice: first cut to whole numbers, then in full at the end. A page
  // resolution of 600.5 is stored as 600 and later as 600.5.
  ar << s.layerKind << static_cast<int32_t>(s.resolution) << s.bitCount << s.isDraft << s.monoTraceType
     << s.threshold << s.whiteTrans << static_cast<int32_t>(pageResolution) << s.resolution << pageResolution;
  ar.EndSection();
}

void CCommandFileImportImageFileData::ReadTail(UCArchive &ar) {
  IMPORTIMAGE_SETTINGS &s = settings;
  ReadSection(ar, [&] {
    // The 1200 applies only when the section ends before the page value; a newly made record
    // starts at 600.
    int32_t oldResolution = 0, oldPage = 1200;
    ar >> s.layerKind >> oldResolution >> s.bitCount >> s.isDraft >> s.monoTraceType >> s.threshold >>
        s.whiteTrans;
    if (ar.GetRemainingSectionSize() > 0) ar >> oldPage;
    // The full values replace the whole-number ones if present. Otherwise the whole numbers, or
    // the 1200, are taken over.
    if (ar.GetRemainingSectionSize() > 0) {
      ar >> s.resolution >> pageResolution;
    } else {
      s.resolution = oldResolution;
      pageResolution = oldPage;
    }
  });
}

// ---- Photoshop file ---------------------------------------------------------------------------------

void CCommandFileImportPSDData::GetText(UCString &text, int32_t index) const {
  // Leaves the text alone when the flag is zero, in step with GetTextCount, which then reports 0.
  if (isReadImage) CCommandFileImportImageFileData::GetText(text, index);
}

void CCommandFileImportPSDData::CopyFrom(const CCommandDataBase &other) {
  CCommandFileImportImageFileData::CopyFrom(other);
  if (const auto *o = dynamic_cast<const CCommandFileImportPSDData *>(&other)) isReadImage = o->isReadImage;
}

void CCommandFileImportPSDData::Serialize(UCArchive &ar) {
  if (ar.IsSaving())
    CCommandFileImportData::Serialize(ar);
  else
    readCopy(*this, [&](CCommandFileImportPSDData &r) { r.ReadForm(ar); });
}

void CCommandFileImportPSDData::WriteTail(UCArchive &ar) {
  // The image section is written even when isReadImage is zero, so the reader needs no condition.
  CCommandFileImportImageFileData::WriteTail(ar);
  ar.BeginSection();
  ar << isReadImage;
  ar.EndSection();
}

void CCommandFileImportPSDData::ReadTail(UCArchive &ar) {
  CCommandFileImportImageFileData::ReadTail(ar);
  ReadSection(ar, [&] { ar >> isReadImage; });
}

// ---- line and tone conversion -----------------------------------------------------------------------

CCommandFile2DLTData::CCommandFile2DLTData() { Load2DLTInfoSettings(info); }

// Counts the resolution text at index 0 plus one line text, and for types 1, 3 and 4 a tone text
// as well.
int32_t CCommandFile2DLTData::GetTextCount() const {
  switch (info.LayersType) {
    case 0:
    case 2:
      return 2;
    case 1:
    case 3:
    case 4:
      return 3;
    default:
      return 0;
  }
}

void CCommandFile2DLTData::GetText(UCString &text, int32_t index) const {
  if (index == 0) {
    FormatRealText(text, 7004, info.Resolution);
    return;
  }
  // A nonzero argument picks the first of the two ids. Type 3, for example, gives 7436 at index 1
  // and 7438 at index 2.
  auto line = [&](int on) { FormatTextIdText(text, 7434, on ? 7435 : 7436); };
  auto tone = [&](int on) { FormatTextIdText(text, 7437, on ? 7438 : 7439); };
  switch (info.LayersType) {
    case 0:
      line(1);
      break;
    case 2:
      line(0);
      break;
    case 1:
      index == 1 ? line(1) : tone(1);
      break;
    case 3:
      index == 1 ? line(0) : tone(1);
      break;
    case 4:
      index == 1 ? line(0) : tone(0);
      break;
    default:
      break;
  }
}

namespace {

// Every member of the info that the record keeps, in the stored order.
template <class Info, class Word, class Real, class List>
void eachStored(Info &i, Word &&word, Real &&real, List &&list) {
  // Saving and loading both walk this one list, so moving an entry changes the stored form. The
  // three counts must come before the lists, whose lengths depend on them.
  real(i.ImageLeft), real(i.ImageTop), real(i.ImageWidth), real(i.ImageHeight);
  word(i.Threshold), word(i.Thickness), word(i.Shave), word(i.Smooth);
  real(i.ToneLine);
  word(i.DensityCount), word(i.ToneCount), word(i.FakeCount);
  word(i.Flags);
  word(i.LineWidth), word(i.Black), word(i.BlackPos), word(i.UseAlgorithm1), word(i.LineThreshold);
  word(i.LineLeft), word(i.LineTop), word(i.LineRight), word(i.LineBottom), word(i.Noise);
  real(i.LowThreshold), real(i.HighThreshold), real(i.ShadeArea);
  word(i.LayersType), word(i.BitCount);
  real(i.Resolution);
  list(i.DensityCount, i.Density), list(i.ToneCount, i.Tone), list(i.FakeCount, i.Fake);
}

// Limits the values that follow a count, not the count itself: a count of 40 is stored as 40 with
// 11 values, and the reader likewise takes 11.
int32_t storedCount(int32_t count) { return std::clamp<int32_t>(count, 0, 11); }

}  // namespace

void CCommandFile2DLTData::CopyFrom(const CCommandDataBase &other) {
  CCommandFileImportData::CopyFrom(other);
  const auto *o = dynamic_cast<const CCommandFile2DLTData *>(&other);
  if (!o) return;
  // Loading passes through here twice, into the scratch record and back, so a new stored member
  // needs a line here or its loaded value is lost.
  const _IMPORT2DLTINFO &s = o->info;
  _IMPORT2DLTINFO &d = info;
  d.ImageLeft = s.ImageLeft, d.ImageTop = s.ImageTop, d.ImageWidth = s.ImageWidth, d.ImageHeight = s.ImageHeight;
  d.Threshold = s.Threshold, d.Thickness = s.Thickness, d.Shave = s.Shave, d.Smooth = s.Smooth;
  d.ToneLine = s.ToneLine;
  d.DensityCount = s.DensityCount, d.ToneCount = s.ToneCount, d.FakeCount = s.FakeCount;
  // Copies the whole arrays, whatever the counts say.
  std::memcpy(d.Density, s.Density, sizeof d.Density);
  std::memcpy(d.Tone, s.Tone, sizeof d.Tone);
  std::memcpy(d.Fake, s.Fake, sizeof d.Fake);
  d.Flags = s.Flags;
  d.LineWidth = s.LineWidth, d.Black = s.Black, d.BlackPos = s.BlackPos, d.UseAlgorithm1 = s.UseAlgorithm1;
  d.LineThreshold = s.LineThreshold;
  d.LineLeft = s.LineLeft, d.LineTop = s.LineTop, d.LineRight = s.LineRight, d.LineBottom = s.LineBottom;
  d.Noise = s.Noise;
  d.LowThreshold = s.LowThreshold, d.HighThreshold = s.HighThreshold, d.ShadeArea = s.ShadeArea;
  d.LayersType = s.LayersType, d.BitCount = s.BitCount, d.Resolution = s.Resolution;
  d.ResolutionIndex = s.ResolutionIndex, d.extraValue = s.extraValue;
  d.FixRatio = s.FixRatio, d.LinkGradation = s.LinkGradation, d.BackwardCompati = s.BackwardCompati;
  d.PosterizedLine = s.PosterizedLine;
}

void CCommandFile2DLTData::Serialize(UCArchive &ar) {
  if (ar.IsSaving())
    CCommandFileImportData::Serialize(ar);
  else
    readCopy(*this, [&](CCommandFile2DLTData &r) { r.ReadForm(ar); });
}

void CCommandFile2DLTData::WriteTail(UCArchive &ar) {
  ar.BeginSection();
  eachStored(
      info, [&](auto &w) { ar << w; }, [&](double &d) { ar << d; },
      [&](int32_t &count, int32_t *values) {
        for (int k = 0; k < storedCount(count); ++k) ar << values[k];
      });
  ar << info.ResolutionIndex << info.extraValue << info.FixRatio << info.LinkGradation << info.BackwardCompati
     << info.PosterizedLine;
  ar.EndSection();
}

void CCommandFile2DLTData::ReadTail(UCArchive &ar) {
  ReadSection(ar, [&] {
    eachStored(
        info, [&](auto &w) { ar >> w; }, [&](double &d) { ar >> d; },
        [&](int32_t &count, int32_t *values) {
          // Counts from 12 to 256 are accepted and kept, though only 11 values are read for them.
          if (count < 0 || count > 256) ucThrowError(UC_ERR_FILE_FORMAT);
          for (int k = 0; k < storedCount(count); ++k) ar >> values[k];
        });
    // The trailing members come in two groups, each read whole or not at all. If the section ends
    // before a group, its members keep the values copied from the record.
    if (ar.GetRemainingSectionSize() > 0) ar >> info.ResolutionIndex >> info.extraValue;
    if (ar.GetRemainingSectionSize() > 0)
      ar >> info.FixRatio >> info.LinkGradation >> info.BackwardCompati >> info.PosterizedLine;
  });
}

/*
 * Clears, copies and compares print settings, and moves them to and from a document archive and a
 * settings store. Each side, left and right, has one placement of its own plus an array of further
 * ones; loops that treat them alike go through GetLeftData and GetRightData. Copying one side to
 * the other shifts the centers by the distance between the two pages. The archive form depends on
 * the order of its fields, the store form on the names of its values.
 */
#include "core/documents/qvprintsettings.h"

#include "common/archive/ucarchive.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpageinfo.h"

namespace {

constexpr QVPrintPlacement kNoPlacement{0, 0, 0, 0, 0};

// This field order is part of the stored form, so ReadPlacement has to follow it exactly.
void WritePlacement(UCArchive &ar, const QVPrintPlacement &p) {
  ar << p.enable << p.centerX << p.centerY << p.width << p.height;
}

void ReadPlacement(UCArchive &ar, QVPrintPlacement &p) {
  ar >> p.enable >> p.centerX >> p.centerY >> p.width >> p.height;
}

// Leaves enable out, so callers must test it themselves. The values are compared exactly, without
// a tolerance.
bool SameValues(const QVPrintPlacement &a, const QVPrintPlacement &b) {
  return a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width && a.height == b.height;
}

QVPrintPlacement Shifted(const QVPrintPlacement &p, double dx) {
  QVPrintPlacement q = p;
  q.centerX += dx;
  return q;
}

}  // namespace

QVPrintSettings::~QVPrintSettings() = default;

void QVPrintSettings::InitStruct() {
  m_srcKind = m_singlePage = m_spread = 0;
  m_selection = 0;
  m_outputPage = m_outputSize = m_rotate = m_separate = 0;
  m_separateCount = m_paperWidth = m_paperHeight = 0;
  m_paperResolution = 0;
  m_printerName.Empty();
  ClearLeftData();
  ClearRightData();
  m_details.InitStruct();
  m_details.SetDefaultPrint(nullptr);
}

// Unlike InitStruct, keeps the output page and size, rotation, separation and details.
void QVPrintSettings::ClearPaperSettings() {
  m_paperResolution = 0;
  m_paperWidth = m_paperHeight = 0;
  m_printerName.Empty();
  ClearLeftData();
  ClearRightData();
}

void QVPrintSettings::ClearLeftData() {
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) GetLeftData(i) = kNoPlacement;
}

void QVPrintSettings::ClearRightData() {
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) GetRightData(i) = kNoPlacement;
}

void QVPrintSettings::ResetEqualSize() {
  if (m_outputSize == 6) m_outputSize = 0;
}

// Size 1 is the one value accepted here that IsMultiInPaper refuses.
int QVPrintSettings::IsPaperReduction() const {
  return m_outputSize == 1 || m_outputSize == 2 || m_outputSize == 4 || m_outputSize == 5;
}

int QVPrintSettings::IsMultiInPaper() const { return m_outputSize == 2 || m_outputSize == 4 || m_outputSize == 5; }

// Gives the distance from a left page to its right neighbour, used to shift placement centers.
// Without a page it is 0, so a copy between sides then keeps the centers unchanged.
double QVPrintSettings::SpreadShift(const QVPageInfo *page) {
  if (!page) return 0;
  // The fallback distance. It has to be in the same unit as the measured one returned at the end,
  // since callers cannot tell which they got.
  const double paper = page->GetPaperWidth().GetAs(2);
  if (page->GetStructure() == 1) return paper;
  int leftOn = 0, rightOn = 0;
  UCRect left, right;
  page->GetFinishPos(100, 2, 1, 0, leftOn, left, rightOn, right);
  // A merged spread reports one rectangle over both pages: no second page to measure against.
  if (!leftOn || !rightOn) return paper;
  // Pixels become millimetres: left edges at 100 and 1300 with a resolution of 600 give 1200 *
  // 25.4 / 600 = 50.8.
  return (right.left - left.left) * 25.4 / page->GetBaseResolution();
}

void QVPrintSettings::CopyLeftToRightData(const QVPageInfo *page) {
  const double w = SpreadShift(page);
  // The first placement is copied whether enabled or not, flag included; the further ones below
  // are copied only when enabled.
  m_right0 = Shifted(m_left0, w);
  for (int i = 0; i < QVPRINT_PLACEMENTS - 1; ++i) {
    if (m_left[i].enable) {
      m_right[i] = Shifted(m_left[i], w);
      // Any non-zero flag on the left becomes exactly 1 here, the value CopyForDocument tests for
      // in mode 1.
      m_right[i].enable = 1;
    } else {
      // Clearing keeps old right values from outliving a left placement that is off.
      m_right[i] = kNoPlacement;
    }
  }
}

// Mirrors CopyLeftToRightData with the opposite sign, so both must change together.
void QVPrintSettings::CopyRightToLeftData(const QVPageInfo *page) {
  const double w = SpreadShift(page);
  m_left0 = Shifted(m_right0, -w);
  for (int i = 0; i < QVPRINT_PLACEMENTS - 1; ++i) {
    if (m_right[i].enable) {
      m_left[i] = Shifted(m_right[i], -w);
      m_left[i].enable = 1;
    } else {
      m_left[i] = kNoPlacement;
    }
  }
}

// --- document form ---------------------------------------------------------------------------------

void QVPrintSettings::WriteForDocument(UCArchive &ar, int32_t &word) const {
  ar.BeginSection();
  ar << word << m_outputPage << m_outputSize;
  // These two flags are reduced forms; the full values follow at the end of the section. With
  // m_separate at 2, a 1 is written here and the 2 later.
  ar << static_cast<int32_t>(m_rotate == 1 ? 1 : 0) << static_cast<int32_t>(m_separate == 1 || m_separate == 2);
  ar << m_separateCount << m_paperWidth << m_paperHeight << m_paperResolution;
  WritePlacement(ar, m_left0);
  WritePlacement(ar, m_right0);
  ar << static_cast<int32_t>(QVPRINT_PLACEMENTS - 1);
  for (int i = 0; i < QVPRINT_PLACEMENTS - 1; ++i) {
    ar.BeginSection();
    WritePlacement(ar, m_left[i]);
    WritePlacement(ar, m_right[i]);
    ar.EndSection();
  }
  // ReadForDocument takes these three only while bytes remain in the section, so their order
  // matters and anything new belongs after them.
  ar << m_rotate << m_printerName << m_separate;
  ar.EndSection();
}

void QVPrintSettings::ReadForDocument(UCArchive &ar, int32_t &word) {
  // Reading goes into a copy, and this object and word are set only after qvReadStoredForm
  // returns, so an exception leaving it changes neither. Starting from the current values also
  // keeps members the form does not hold, such as m_details.
  QVPrintSettings read(*this);
  int32_t readWord = word;
  qvReadStoredForm([&] {
    int32_t oldRotate = 0, oldSeparate = 0, further = 0;
    ar.BeginSection();
    ar >> readWord >> read.m_outputPage >> read.m_outputSize >> oldRotate >> oldSeparate;
    ar >> read.m_separateCount >> read.m_paperWidth >> read.m_paperHeight >> read.m_paperResolution;
    ReadPlacement(ar, read.m_left0);
    ReadPlacement(ar, read.m_right0);
    ar >> further;
    for (int i = 0; i < QVPRINT_PLACEMENTS - 1; ++i) {
      ar.BeginSection();
      ReadPlacement(ar, read.m_left[i]);
      ReadPlacement(ar, read.m_right[i]);
      ar.EndSection();
    }
    // A section may end after the placements or after any of the trailing fields, so each is
    // tested for separately.
    auto more = [&] { return ar.GetRemainingSectionSize() > 0; };
    // The reduced flag serves as the value when the full one is absent; otherwise the next line
    // overwrites it.
    read.m_rotate = oldRotate == 1 ? 1 : 0;
    if (more()) ar >> read.m_rotate;
    // The copy still holds the current printer name, which would survive if the section had none.
    read.m_printerName.Empty();
    if (more()) ar >> read.m_printerName;
    read.m_separate = oldSeparate == 1 ? 1 : 0;
    if (more()) ar >> read.m_separate;
    ar.EndSection();
  });
  *this = read;
  word = readWord;
}

// Mode 0 copies every placement whole, mode 1 only those whose enable is exactly 1, and other
// modes just the enable flags. Members such as m_selection and m_details in the target are left
// alone.
void QVPrintSettings::CopyForDocument(QVPrintSettings &target, int mode) const {
  target.m_outputPage = m_outputPage;
  target.m_outputSize = m_outputSize;
  target.m_rotate = m_rotate;
  target.m_separate = m_separate;
  target.m_separateCount = m_separateCount;
  target.m_paperWidth = m_paperWidth;
  target.m_paperHeight = m_paperHeight;
  target.m_paperResolution = m_paperResolution;
  target.m_printerName = m_printerName;
  auto copy = [&](const QVPrintPlacement &from, QVPrintPlacement &to) {
    // The flag is copied in every mode. In mode 1 a placement that is off here is thus turned off
    // in the target, while its center and size there remain.
    to.enable = from.enable;
    if (mode == 0 || (mode == 1 && from.enable == 1)) to = from;
  };
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
    copy(GetLeftData(i), target.GetLeftData(i));
    copy(GetRightData(i), target.GetRightData(i));
  }
}

// Returns 1 on a difference and 0 otherwise. For placements the test is one-sided: one enabled
// only in the other object does not count, so swapping the two objects can change the result.
int QVPrintSettings::CompForDocument(const QVPrintSettings &other) const {
  if (m_outputPage != other.m_outputPage || m_outputSize != other.m_outputSize || m_rotate != other.m_rotate ||
      m_separate != other.m_separate || m_separateCount != other.m_separateCount ||
      m_paperWidth != other.m_paperWidth || m_paperHeight != other.m_paperHeight ||
      m_paperResolution != other.m_paperResolution || !(m_printerName == other.m_printerName))
    return 1;
  auto differs = [](const QVPrintPlacement &mine, const QVPrintPlacement &theirs) {
    return mine.enable && (!theirs.enable || !SameValues(mine, theirs));
  };
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i)
    if (differs(GetLeftData(i), other.GetLeftData(i)) || differs(GetRightData(i), other.GetRightData(i))) return 1;
  return 0;
}

// --- settings store --------------------------------------------------------------------------------

namespace {

// One field list serves both directions, which keeps the names read and written the same. Side and
// index are part of each name, so renumbering placements would make stored values load into
// different ones.
template <bool Writing, class Placement>
void EachPlacementValue(UCRegKey &key, Placement &p, const char *side, int i) {
  UCString prefix;
  prefix.Format("%s_Print%s_%d_", "", side, i);
  auto v = [&](auto &field, const char *item) {
    UCString name(prefix);
    name += item;
    // The choice must be made at compile time: when writing, the placement is const and its fields
    // could not be passed to GetValue as targets.
    if constexpr (Writing)
      key.SetValue(field, name.GetStr());
    else
      key.GetValue(field, name.GetStr());
  };
  v(p.enable, "Enable");
  v(p.centerX, "CenterX");
  v(p.centerY, "CenterY");
  v(p.width, "Width");
  v(p.height, "Height");
}

}  // namespace

void QVPrintSettings::RegQueryValueA(UCRegKey &key) {
  key.GetValue(m_outputPage, "_PrintOutputPage");
  key.GetValue(m_outputSize, "_PrintOutputSize");
  key.GetValue(m_rotate, "_PrintRotate");
  int32_t oldSeparate = 0;
  key.GetValue(oldSeparate, "_PrintSeparate");
  key.GetValue(m_separate, "_PrintSeparateDWORD");
  key.GetValue(m_separateCount, "_PrintSeparateCount");
  key.GetValue(m_paperWidth, "_PrintPaperWidth");
  key.GetValue(m_paperHeight, "_PrintPaperHeight");
  key.GetValue(m_paperResolution, "_PrintPaperResolution");
  key.GetValue(m_printerName, "_PrintPrinterName");
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
    EachPlacementValue<false>(key, GetLeftData(i), "Left", i);
    EachPlacementValue<false>(key, GetRightData(i), "Right", i);
  }
  m_details.RegQueryValueA(key);
}

// The names must match those in RegQueryValueA one for one, or a value saved here is not found
// again.
void QVPrintSettings::RegSetValueA(UCRegKey &key) const {
  key.SetValue(m_outputPage, "_PrintOutputPage");
  key.SetValue(m_outputSize, "_PrintOutputSize");
  key.SetValue(m_rotate, "_PrintRotate");
  // Written as 0 whatever m_separate holds; the real value goes under the next name, the one
  // RegQueryValueA loads into the member.
  key.SetValue(int32_t{0}, "_PrintSeparate");
  key.SetValue(m_separate, "_PrintSeparateDWORD");
  key.SetValue(m_separateCount, "_PrintSeparateCount");
  key.SetValue(m_paperWidth, "_PrintPaperWidth");
  key.SetValue(m_paperHeight, "_PrintPaperHeight");
  key.SetValue(m_paperResolution, "_PrintPaperResolution");
  key.SetValue(m_printerName.GetStr(), "_PrintPrinterName");
  for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
    EachPlacementValue<true>(key, GetLeftData(i), "Left", i);
    EachPlacementValue<true>(key, GetRightData(i), "Right", i);
  }
  // The details share this key, so their value names must not collide with the ones above.
  m_details.RegSetValueA(key);
}

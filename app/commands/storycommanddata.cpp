/*
 * Lets the parameter records of the story commands describe themselves as text lines, copy from a
 * record of their own type and pass through an archive. Wording comes from string resources looked
 * up by number, and the records that hold a page setting share pageInfoLine for it. In each
 * Serialize, saving and loading must name the fields in the same order, since values are read back
 * in the order they were written.
 */
#include "app/commands/storycommanddata.h"

#include "app/commands/commandtext.h"
#include "common/string/ucstring.h"
#include "core/documents/qvstorydocument.h"

namespace {

UCString load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

// The lines that describe a page setting: four sizes, then the resolution.
void pageInfoLine(UCString &text, const QVPageInfo &info, int32_t index) {
  // Built apart from the caller's text, so an index outside 0 to 4 yields an empty line instead of
  // leaving old content.
  UCString out;
  if (index >= 0 && index < 4) {
    UCString value;
    info.FormatString(value, index);
    out.Format("%s %s", load(2021 + index).GetStr(), value.GetStr());
  } else if (index == 4) {
    // The cast fits the value to %d and drops any fraction.
    out.Format("%s %d dpi", load(2020).GetStr(), static_cast<int>(info.GetBaseResolution()));
  }
  text = out;
}

// A path travels as its full path string, from which pathIn builds a new path object.
void pathOut(UCArchive &ar, const UCFilePath &path) {
  UCString full;
  path.GetFullPath(full);
  ar << full;
}

void pathIn(UCArchive &ar, UCFilePath &path) {
  UCString full;
  ar >> full;
  path = UCFilePath(full.GetStr());
}

}  // namespace

// ---- close ------------------------------------------------------------------------------------------

void CCommandStoryClosePageData::GetText(UCString &text, int32_t) const {
  // An unanswered record has an empty text; any answer other than -1 and 6 gets the wording of 7.
  if (answer == -1)
    text = "";
  else
    text = load(answer == 6 ? 7205 : 7206);
}

void CCommandStoryClosePageData::CopyFrom(const CCommandDataBase &other) {
  // A record of another type fails the cast and leaves this one unchanged.
  if (const auto *o = dynamic_cast<const CCommandStoryClosePageData *>(&other)) answer = o->answer;
}

void CCommandStoryClosePageData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandStoryClosePageData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.answer;
    else
      a >> r.answer;
  });
}

// ---- insert-select ----------------------------------------------------------------------------------

void CCommandStoryInsertSelectData::GetText(UCString &text, int32_t index) const {
  if (index == 5) {
    UCString out;
    out.Format("%s %d ", load(2030).GetStr(), static_cast<int>(count));
    text = out;
    return;
  }
  pageInfoLine(text, pageInfo, index);
}

void CCommandStoryInsertSelectData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandStoryInsertSelectData *>(&other)) {
    pageInfo = o->pageInfo;
    count = o->count;
    before = o->before;
    templatePath = o->templatePath;
  }
}

void CCommandStoryInsertSelectData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandStoryInsertSelectData &r, UCArchive &a) {
    // The page setting handles both directions itself, so it stands outside the branch and comes
    // first in the stream either way.
    r.pageInfo.Serialize(a);
    if (a.IsSaving()) {
      a << r.count << r.before;
      pathOut(a, r.templatePath);
    } else {
      a >> r.count >> r.before;
      pathIn(a, r.templatePath);
    }
  });
}

// ---- ending and start -------------------------------------------------------------------------------

CCommandStoryEndingStartData::CCommandStoryEndingStartData()
    : ending(QVStoryDocument::GetDefaultPageEnding()), start(QVStoryDocument::GetDefaultPageStart()) {}

void CCommandStoryEndingStartData::GetText(UCString &text, int32_t index) const {
  // Index 0 describes the ending and any other index the start; in both, the value 1 picks the
  // first wording and everything else the second.
  if (index == 0)
    FormatTextIdText(text, 7235, ending == 1 ? 7236 : 7237);
  else
    FormatTextIdText(text, 7238, start == 1 ? 7239 : 7240);
}

void CCommandStoryEndingStartData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandStoryEndingStartData *>(&other)) {
    ending = o->ending;
    start = o->start;
  }
}

void CCommandStoryEndingStartData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandStoryEndingStartData &r, UCArchive &a) {
    if (a.IsSaving())
      a << r.ending << r.start;
    else
      a >> r.ending >> r.start;
  });
}

// ---- crop marks -------------------------------------------------------------------------------------

void CCommandStoryChangeTombowData::GetText(UCString &text, int32_t index) const {
  pageInfoLine(text, pageInfo, index);
}

void CCommandStoryChangeTombowData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandStoryChangeTombowData *>(&other)) pageInfo = o->pageInfo;
}

void CCommandStoryChangeTombowData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandStoryChangeTombowData &r, UCArchive &a) { r.pageInfo.Serialize(a); });
}

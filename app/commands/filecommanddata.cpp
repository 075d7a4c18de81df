/*
 * Implements the records that let the new-page and open commands be listed, copied, stored and
 * replayed. GetText supplies the lines shown for a step, CopyFrom ignores a record of another
 * type, and Serialize handles both directions in one function. Paths are stored as full path text
 * and rebuilt from it on loading.
 */
#include "app/commands/filecommanddata.h"

#include "app/windows/pagedlgdata.h"
#include "common/string/ucstring.h"

namespace {

UCString load(int32_t id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

}  // namespace

// ---- new page ---------------------------------------------------------------------------------------

void CCommandFileNewPageData::GetText(UCString &text, int32_t index) const {
  // Indexes 0 to 3 are page properties labelled by strings 2021 to 2024, 4 is the resolution and 5
  // the page structure. With any other index text stays as the caller passed it.
  UCString out;
  if (index >= 0 && index < 4) {
    UCString value;
    info.pageInfo.FormatString(value, index);
    out.Format("%s %s", load(2021 + index).GetStr(), value.GetStr());
  } else if (index == 4) {
    out.Format("%s %d dpi", load(2020).GetStr(), static_cast<int>(info.pageInfo.GetBaseResolution()));
  } else if (index == 5) {
    out = load(info.structure == 0 ? 7203 : 7204);
  } else {
    return;
  }
  text = out;
}

void CCommandFileNewPageData::CopyFrom(const CCommandDataBase &other) {
  if (const auto *o = dynamic_cast<const CCommandFileNewPageData *>(&other)) {
    info.pageInfo = o->info.pageInfo;
    info.structure = o->info.structure;
    info.templatePath = o->info.templatePath;
  }
}

void CCommandFileNewPageData::LoadRemembered() {
  CPageDlgData remembered;
  remembered.Load();
  info.pageInfo = remembered.info.pageInfo;
  info.structure = remembered.info.structure;
  info.templatePath = remembered.info.templatePath;
}

void CCommandFileNewPageData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandFileNewPageData &r, UCArchive &a) {
    r.info.pageInfo.Serialize(a);
    UCString full;
    // Saving and loading must keep the same order: page properties, path text, structure.
    if (a.IsSaving()) {
      r.info.templatePath.GetFullPath(full);
      a << full << r.info.structure;
      return;
    }
    // Records of the first form end after the page properties.
    if (a.GetRemainingSectionSize() == 0) return;
    a >> full >> r.info.structure;
    r.info.templatePath = UCFilePath(full.GetStr());
  });
}

// ---- open -------------------------------------------------------------------------------------------

void CCommandFileOpenData::GetText(UCString &text, int32_t) const {
  UCString full;
  path.GetFullPath(full);
  text = full;
}

void CCommandFileOpenData::CopyFrom(const CCommandDataBase &other) {
  // A failed cast leaves the present path alone.
  if (const auto *o = dynamic_cast<const CCommandFileOpenData *>(&other)) path = o->path;
}

void CCommandFileOpenData::Serialize(UCArchive &ar) {
  SerializeRecord(*this, ar, [](CCommandFileOpenData &r, UCArchive &a) {
    UCString full;
    if (a.IsSaving()) {
      r.path.GetFullPath(full);
      a << full;
    } else {
      a >> full;
      r.path = UCFilePath(full.GetStr());
    }
  });
}

/*
 * Carries out the variant operations on the blocks of a tool's group, asking the user through
 * alerts or the variant dialog first where a choice is needed. The manager holds the groups, and
 * each block carries its own file path, name, colour and thumbnail path. Creating and resetting
 * both build a second block from a file and hand it to the manager; a block that is not accepted
 * is deleted here. Several steps change a live block for a moment, so its own values are kept
 * beforehand and put back afterwards. The picture code at the end of the chain scales icons for
 * the dialog and writes the variant's JPEG.
 */
#include "app/tools/toolvariantops.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "app/dialogs/toolvariantdlg.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolpack.h"
#include "app/tools/toolparam.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/uccursor.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "platform/win/windows.h"

namespace {

constexpr unsigned kAlertDelete = 0xD2800016;
constexpr unsigned kAlertLastVariant = 0x82800165;
constexpr unsigned kAlertRegister = 0xD2800026;
constexpr unsigned kAlertNoInitial = 0xD2800027;
constexpr unsigned kAlertExportedAll = 0x82800205;
constexpr unsigned kAlertNameTaken = 0x82800164;
constexpr int kIconSide = 128;

int alert(unsigned id, const char *a1 = "") {
  UCAlert a;
  a.SetAlertID(id, 0, a1);
  CBaseApp *app = GetApp();
  return a.doAlert(app ? app->GetMainWindow() : nullptr);
}

// The block's own path is put back after the save, so that later saves go to the variant's file
// and not to the initial copy, whatever SaveFile does with m_path. An empty initial path gives 0
// without writing.
int saveInitialCopy(CToolParam *param) {
  const UCFilePath kept = param->m_path;
  UCFilePath initial;
  param->GetInitialCopyPath(initial);
  const int saved = !initial.IsEmpty() && param->SaveFile(&initial);
  param->m_path = kept;
  return saved;
}

std::string lower(std::string s) {
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // plain char can yield for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

int DeleteVariant(CToolManager &tools, CToolParam *param) {
  if (!param || !param->GetKindInfo()) return 0;
  CToolParamGroup *group = tools.FindToolParamGroup(param->GetKindInfo()->id);
  // The block must still belong to its group, otherwise the count below would be that of a group
  // it is not part of.
  if (!group || group->IndexOf(param) < 0) return 0;
  // A tool keeps at least one variant, so the last one is refused before the user is asked to
  // confirm.
  if (group->GetCount() <= 1) {
    alert(kAlertLastVariant, param->m_name);
    return 0;
  }
  if (alert(kAlertDelete, param->m_name) != IDYES) return 0;
  return tools.DeleteParam(param);
}

int RegisterVariantInitial(CToolParam *param) {
  if (!param) return 0;
  if (alert(kAlertRegister, param->m_name) != IDYES) return 0;
  return saveInitialCopy(param);
}

// The initial copy is loaded into a fresh block that replaces the old one, so a failed load leaves
// the current settings untouched. The caller's pointer is moved to the new block on success; other
// pointers to the old block must not be used after that.
int ResetVariant(CToolManager &tools, CToolParam *&param) {
  if (!param || !param->GetKindInfo()) return 0;
  UCFilePath initial;
  param->GetInitialCopyPath(initial);
  // Without an initial copy there is nothing to go back to, so the user is offered to store the
  // current settings as one. The result is then that of the save, and param stays the same block.
  if (initial.IsEmpty() || !initial.IsExistence()) {
    if (alert(kAlertNoInitial, param->m_name) != IDYES) return 0;
    return saveInitialCopy(param);
  }
  CTool *tool = tools.FindTool(param->GetKindInfo()->id);
  if (!tool) return 0;
  CToolParam *fresh = tool->CreateParam();
  const UCFilePath path = param->m_path;
  if (!fresh || !fresh->LoadFile(initial)) {
    delete fresh;
    return 0;
  }
  // The fresh block was read from the initial copy but has to go on living in the variant's own
  // file, so it takes over the old path before it joins the group.
  fresh->m_path = path;
  CToolParam *old = param;
  // Until ReplaceParam succeeds the fresh block belongs to this function, which is why a refusal
  // deletes it.
  if (!tools.ReplaceParam(old, fresh)) {
    delete fresh;
    return 0;
  }
  param = fresh;
  return 1;
}

std::vector<std::string> MakeExportFileNames(const std::vector<UCString> &names) {
  std::vector<std::string> out;
  std::set<std::string> taken;  // file names meet without regard to case
  for (const UCString &n : names) {
    UCString usable = n;
    usable.ConvertFileName();
    const std::string base = usable.IsEmpty() ? std::string("Variant") : std::string(static_cast<const char *>(usable));
    std::string name = base;
    // Counts up until the name is free, comparing in lower case but keeping the spelling. "Pen",
    // "pen", "Pen" become "Pen", "pen 1", "Pen 2". A numbered name can itself be met again: "Pen",
    // "Pen", "Pen 1" give "Pen", "Pen 1", "Pen 1 1".
    for (int k = 1; taken.count(lower(name)); ++k) name = base + " " + std::to_string(k);
    taken.insert(lower(name));
    out.push_back(name);
  }
  return out;
}

int ExportVariantsToFolder(CToolManager &tools, uint32_t toolId, const UCFilePath &folder) {
  CToolParamGroup *group = tools.FindToolParamGroup(toolId);
  if (!group || folder.IsEmpty()) return 0;
  if (!folder.IsExistence()) UCFileOperation::CreateFolder2(folder);
  std::vector<UCString> names;
  // Names are gathered in group order so that files[i] belongs to block i in the loop below; the
  // group must not change in between.
  for (int i = 0; i < group->GetCount(); ++i) names.push_back(group->GetAt(i)->m_name);
  const std::vector<std::string> files = MakeExportFileNames(names);
  for (int i = 0; i < group->GetCount(); ++i) {
    UCFilePath path = folder;
    path += (files[static_cast<size_t>(i)] + ".tos").c_str();
    // A failed pack is the caller's to show; "done" would hide it.
    if (!WriteToolPack(group->GetAt(i), path)) return 0;
  }
  alert(kAlertExportedAll);
  return 1;
}

namespace {
// Row y counted from the top, whichever way the memory runs.
BYTE *rowOf(const UCBitmap &b, int y) {
  // In a bottom-up bitmap of height 48 the top row, y = 0, is row 47 in memory.
  const int row = b.IsTopDown() ? y : b.GetHeight() - 1 - y;
  return b.GetBaseAddress() + static_cast<ptrdiff_t>(row) * b.GetRowBytes();
}
}  // namespace

int CreateIconDIB(UCBitmap &bitmap, HWND__ *window, UCBitmap *image, int width, int height) {
  if (width <= 0) width = 48;
  if (height <= 0) height = 48;
  if (!image || !image->IsValid()) return 0;
  const int iw = image->GetWidth(), ih = image->GetHeight(), step = image->GetPixelSize();
  // The copy below reads three bytes per pixel, so palette and 16-bit pictures are turned away
  // here.
  if (iw <= 0 || ih <= 0 || (step != 3 && step != 4)) return 0;
  try {
    bitmap.Create(window, width, height, 24, 1);
  } catch (...) {
    return 0;
  }
  if (!bitmap.IsValid()) return 0;
  image->Lock();
  bitmap.Lock();
  // The addresses are taken only after both locks, and each way out from here on releases both.
  if (!image->GetBaseAddress() || !bitmap.GetBaseAddress()) {
    image->Unlock();
    bitmap.Unlock();
    return 0;
  }
  // Scaled as x * imageWidth / width: dividing by width / imageWidth fails once the picture is the larger.
  for (int y = 0; y < height; ++y) {
    // The product is made in 64 bits so that large sizes cannot overflow, and the division rounds
    // down, which keeps the row below ih: for 100 rows onto 48, y = 47 gives 4700 / 48 = 97.
    const BYTE *from = rowOf(*image, static_cast<int>(static_cast<int64_t>(y) * ih / height));
    BYTE *to = rowOf(bitmap, y);
    for (int x = 0; x < width; ++x) {
      // The source advances by its own pixel size and the target by 3, so a fourth byte in a
      // 32-bit picture is skipped.
      const BYTE *s = from + static_cast<ptrdiff_t>(static_cast<int64_t>(x) * iw / width) * step;
      to[3 * x] = s[0];
      to[3 * x + 1] = s[1];
      to[3 * x + 2] = s[2];
    }
  }
  image->Unlock();
  bitmap.Unlock();
  return 1;
}

// The icon sits beside the variant's file under the same name with the extension jpg, so the block
// needs its path first. m_thumbnailPath is set only after the JPEG was written; if reading or
// writing throws, the old value stays and the exception goes on to the caller.
int WriteVariantIcon(CToolParam *param, const UCFilePath &picture) {
  if (!param || param->m_path.IsEmpty() || picture.IsEmpty()) return 0;
  UCVOffscreen *image = nullptr;
  try {
    QVImageReadAbort person;
    image = LoadPreviewImage(picture, 0, 0, kIconSide, kIconSide, 1, &person);
    if (!image) return 0;
    UCFilePath icon = param->m_path;
    icon.ChangeExtension("jpg");
    QVMain *main = QVMain::GetMain();
    qvOffscreenToJPEG(icon, main ? main->m_productCode : 0, image, 100);
    UCVOffscreen::DeleteOffscreen(image);
    param->m_thumbnailPath = icon;
    return 1;
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
}

namespace {

// What the variant dialog answered.
struct VariantAnswer {
  INT_PTR ended = IDCANCEL;
  UCString name;
  uint32_t colour = 0;
  int32_t iconChanged = 0;
  UCFilePath picture;
  int32_t kind = 0;
};

// The custom brush's own dialog for its blocks, the plain one for the others; a new variant's dialog is
// given the folder it goes into.
VariantAnswer askVariant(CToolParam *param, const UCString &name, const UCFilePath *newFolder) {
  VariantAnswer a;
  auto *brush = dynamic_cast<CCustombrushToolParam *>(param);
  std::unique_ptr<CWToolVariantDlg> made;
  // Only a second view of the dialog that made owns, kept to reach m_kind; null when the block is
  // no custom brush.
  CWCustombrushVariantDlg *custom = nullptr;
  if (brush) {
    custom = newFolder ? new CWCustombrushVariantDlg(*newFolder, param) : new CWCustombrushVariantDlg(param);
    if (!newFolder) custom->m_kind = brush->m_brushStyle;
    made.reset(custom);
  } else {
    made.reset(newFolder ? new CWToolVariantDlg(*newFolder, param) : new CWToolVariantDlg(param));
  }
  CWToolVariantDlg &dialog = *made;
  dialog.m_name = name;
  dialog.m_iconColor = param->m_iconColor;
  CBaseApp *app = GetApp();
  a.ended = dialog.DoModal(app ? app->GetMainWindow() : nullptr);
  a.name = dialog.m_name;
  a.colour = dialog.m_iconColor;
  a.iconChanged = dialog.m_iconChanged;
  a.picture = dialog.m_imagePath;
  a.kind = custom ? custom->m_kind : 0;
  return a;
}

// A picture that cannot be read is told; the variant stays, without it.
void writeIconWaiting(CToolParam *param, const UCFilePath &picture) {
  // No exception leaves this function, so a bad picture cannot undo a variant already created or
  // changed. Exceptions other than UCException end without a message.
  UCWaitCursor wait;
  try {
    WriteVariantIcon(param, picture);
  } catch (UCException &e) {
    CBaseApp *app = GetApp();
    e.doAlert(app ? app->GetMainWindow() : nullptr);
  } catch (...) {
  }
}

}  // namespace

CToolParam *NewVariant(CToolManager &tools, CToolParam *variant, const UCFilePath &presetFolder) {
  if (!variant || !variant->GetKindInfo()) return nullptr;
  const uint32_t id = variant->GetKindInfo()->id;
  CTool *tool = tools.FindTool(id);
  // Room is checked before the dialog opens, so the user does not fill it in for a tool that
  // cannot take another variant.
  if (!tool || !tools.CanAddParam(id)) return nullptr;
  UCString name;
  tools.MakeUniqueParamName(name, id, 1);
  const VariantAnswer a = askVariant(variant, name, &presetFolder);
  if (a.ended != IDOK) return nullptr;
  if (CToolVariant *record = variant->GetVariant()) record->folder = presetFolder;
  // The proposed name was unique, but the user may have typed another one, so the final name is
  // checked again.
  if (tools.FindParamByName(a.name, id)) {
    alert(kAlertNameTaken, a.name);
    return nullptr;
  }

  // The current block writes the new file with the dialog's values, then gets its own back.
  auto *brush = dynamic_cast<CCustombrushToolParam *>(variant);
  const UCString keptName = variant->m_name;
  const uint32_t keptColour = variant->m_iconColor;
  const UCFilePath keptPath = variant->m_path;
  const int32_t keptStyle = brush ? brush->m_brushStyle : 0;
  // Runs both after a normal save and in the catch. If LoadParam throws it runs twice, which does
  // no harm because the kept values do not change.
  const auto restore = [&] {
    variant->m_name = keptName;
    variant->m_iconColor = keptColour;
    variant->m_path = keptPath;
    if (brush) brush->m_brushStyle = keptStyle;
  };
  UCFilePath path;
  CToolParam *made = nullptr;
  try {
    variant->m_name = a.name;
    variant->m_iconColor = a.colour;
    // A kind of 0 leaves the brush's present style to be written to the new file.
    if (brush && a.kind != 0) brush->m_brushStyle = a.kind;
    const int saved = tools.MakeNewParamPath(path, id) && variant->SaveFile(&path);
    // The old values return before the new file is loaded, so the current block no longer carries
    // the new variant's name when the second block comes up.
    restore();
    if (saved) made = tools.LoadParam(path, tool);
  } catch (...) {
    restore();
  }
  CToolParamGroup *group = tools.FindToolParamGroup(id);
  if (!made || !group || group->IndexOf(made) < 0) {
    // A file that no block took would come back as a variant at the next start.
    delete made;
    if (!path.IsEmpty() && path.IsExistence()) path.SafeDelete();
    return nullptr;
  }
  // The icon's file name comes from the new block's path, so the picture has to wait until that
  // block is loaded and in the group.
  if (!a.picture.IsEmpty()) writeIconWaiting(made, a.picture);
  return made;
}

int ChangeVariant(CToolManager &tools, CToolParam *param) {
  if (!param || !param->GetKindInfo()) return 0;
  const uint32_t id = param->GetKindInfo()->id;
  const VariantAnswer a = askVariant(param, param->m_name, nullptr);
  if (a.ended != IDOK) return 0;
  if (!a.picture.IsEmpty()) {
    // A chosen picture wins over removal. Only a changed icon without a picture means that the
    // existing thumbnail file is deleted and its path cleared.
    writeIconWaiting(param, a.picture);
  } else if (a.iconChanged && !param->m_thumbnailPath.IsEmpty() && param->m_thumbnailPath.IsExistence()) {
    UCFileOperation::Delete(param->m_thumbnailPath, 0);
    param->m_thumbnailPath = UCFilePath();
  }
  if (param->m_iconColor != a.colour) param->m_iconColor = a.colour;
  // A taken name is refused with an alert, but the icon and colour changes made above remain and
  // the function still returns 1.
  if (!(a.name == param->m_name)) {
    CToolParam *holder = tools.FindParamByName(a.name, id);
    if (holder && holder != param)
      alert(kAlertNameTaken, a.name);
    else
      param->m_name = a.name;
  }
  if (auto *brush = dynamic_cast<CCustombrushToolParam *>(param)) {
    brush->m_brushStyle = a.kind;
    if (CBaseApp *app = GetApp()) app->FireEvent(TOOL_EVENT_OPTION_VIEWS, TOOL_CHANGE_BRUSH_STYLE, param, nullptr);
  }
  return 1;
}

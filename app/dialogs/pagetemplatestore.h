// Page templates on disk: a template is a folder holding a page file; every other folder is a category.
// The browser's file operations on them (listing, naming, paste, move, rename, delete) without its
// windows, so that the same rules serve the browser and the commands that write templates.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageinfo.h"

enum : uint16_t { PAGETEMPLATE_READONLY = 0x1, PAGETEMPLATE_OLDVERSION = 0x2 };

// One node of the folder tree.
struct PAGETEMPLATEFOLDER {
  UCFilePath folderPath;
  UCString displayName;  // empty: the folder's own name
  uint16_t flags = 0;
};

// One entry of the template list; the page information is there for templates only.
struct PAGETEMPLATEITEM {
  PAGETEMPLATEITEM() = default;
  PAGETEMPLATEITEM(const PAGETEMPLATEITEM &) = delete;
  PAGETEMPLATEITEM &operator=(const PAGETEMPLATEITEM &) = delete;

  std::unique_ptr<QVPageInfo> pageInfo;
  UCFilePath folderPath;
  UCFilePath pageFilePath;
  UCFilePath thumbnailPath;
  uint16_t flags = 0;
  int32_t isTemplate = 0;
};

using PageTemplateItems = std::vector<std::unique_ptr<PAGETEMPLATEITEM>>;

// A folder of the tree with its sub-folders, sorted by name.
struct PageTemplateFolderNode {
  UCFilePath path;
  UCString name;
  std::vector<PageTemplateFolderNode> children;
};

// What the flags of the current folder allow.
enum PageTemplateOperation {
  PAGETEMPLATE_OP_CREATE,  // new template, new folder, paste
  PAGETEMPLATE_OP_RENAME,
  PAGETEMPLATE_OP_TAKE,  // delete, cut, copy, start dragging
  PAGETEMPLATE_OP_DROP,  // drop onto a tree node with these flags
};
int PageTemplateAllows(uint16_t flags, PageTemplateOperation op);

enum : uint32_t {
  QVALERT_TEMPLATE_NAME_EXISTS = 0x82800166,
  QVALERT_TEMPLATE_DELETE_ONE = 0xD280000D,
  QVALERT_TEMPLATE_DELETE_MANY = 0xD080000E,
};

class CPageTemplateStore {
 public:
  static int IsTemplateFolder(const UCFilePath &folder);
  // 1 when the folder is a template whose page information was read; the entry's old information goes.
  static int LoadItem(PAGETEMPLATEITEM &item, const UCFilePath &folder);
  // Whether a template fits the pages the program makes: at most 420 mm each way and 1200 dpi.
  static int IsListable(const QVPageInfo &info);
  // The entries of a folder: its sub-folders, hidden ones too, unreadable or oversized templates left out.
  static void ListFolder(const UCFilePath &folder, uint16_t flags, PageTemplateItems &out);
  // The plain sub-folders below a folder, each folder entered once even through links.
  static void ReadFolderTree(const UCFilePath &folder, std::vector<PageTemplateFolderNode> &out);

  // A new numbered template folder ("page0001" ...) in the folder, created.
  static UCFilePath MakeTemplateFolder(const UCFilePath &parent);
  // A new template of one page with the information, in a new numbered folder of the parent, saved as
  // "page.qpg"; the new folder.
  static UCFilePath CreateTemplate(const UCFilePath &parent, const QVPageInfo &info);
  // A new folder of the name, or the first free "name (n)", created.
  static UCFilePath MakeUniqueFolder(const UCFilePath &parent, const char *name);
  // Whether folder is inside (or is) ancestor.
  static int IsSameOrInside(const UCFilePath &folder, const UCFilePath &ancestor);

  // The question a delete of the selection asks, 0 for an empty selection.
  static uint32_t DeleteQuestion(const std::vector<const PAGETEMPLATEITEM *> &selection);

  // The outcome of a paste or a move.
  struct Transfer {
    PageTemplateItems added;           // new entries in the target, in order
    std::vector<UCFilePath> removed;   // source folders deleted (cut or move)
    std::vector<UCFilePath> skipped;   // plain folders that would have gone into themselves
    int32_t failed = 0;                // a copied template did not load: its copy was deleted, the rest left
    int32_t clearClipboard = 0;
  };
  // Pastes the clipboard's paths into the folder. A cut pasted where it came from does nothing.
  // Copy and create failures throw; what was done before stays done.
  static int Paste(const std::vector<UCFilePath> &clipboard, int cut, const UCFilePath &target, Transfer &out);
  // Moves folders into the target (a drop): as a cut pasted there.
  static void Move(const std::vector<UCFilePath> &sources, const UCFilePath &target, Transfer &out);

  enum RenameResult { RENAME_NONE = 0, RENAME_DONE = 1, RENAME_EXISTS = 2 };
  // A template takes the text as its page name (written into its file); a folder takes it as its name on
  // disk unless a sibling has it (RENAME_EXISTS, the folder keeps its name).
  static RenameResult Rename(PAGETEMPLATEITEM &item, const char *text);

 private:
  static void CopyContents(const UCFilePath &source, const UCFilePath &destination);
  static int TransferOne(const UCFilePath &source, const UCFilePath &target, int removeSource, Transfer &out);
};

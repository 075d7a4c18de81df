// The list of brush tips: the built-in head shapes, or the pattern files of one pattern set on disk,
// with the set menu, sorting, renaming and deleting, sets made, renamed and deleted, and patterns
// dragged between lists (the file is copied into the target set).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"
#include "app/tools/brushpattern.h"
#include "app/tools/patternset.h"
#include "common/bitmap/ucbitmap.h"
#include "common/time/uctime.h"

class CBrushShapeParam;
class CMenu;

// Kinds of the shown set.
enum : int32_t { PATTERNSET_NONE = 0, PATTERNSET_DEFAULT = 1, PATTERNSET_DISK = 2 };
// Sort keys; the descending bit is LIST_SORT_REVERSED.
enum : int32_t { PATTERNSORT_DATE = 1, PATTERNSORT_NAME = 2, PATTERNSORT_KIND = 4, PATTERNSORT_SAVED = 8 };

class CPatternSetItem : public PATTERNSETFILEINFO {
 public:
  int32_t kind = PATTERNSET_NONE;
};

class CPatternListItem {
 public:
  int32_t reserved = 0;
  PATTERNFILEINFO info;
  int32_t imageMode = 0;
  UCTime created;
  std::unique_ptr<UCBitmap> image;
};

class CBrushPatternListMenuMap : public CMenuMap {
 public:
  CBrushPatternListMenuMap();
  ~CBrushPatternListMenuMap() override;
};

// The folder of a set: its path when that is a folder, else the folder of its set file.
void GetPatternSetFolder(const PATTERNSETFILEINFO &set, UCFilePath &out);

class CBrushPatternListCtrl : public CBehaviorListCtrl {
 public:
  static constexpr const char *kClassName = "CBrushPatternListCtrl";
  struct RENAMEREQUEST {
    UCString name;
    int32_t save = 0;
    int32_t ask = 0;
  };
  struct DELETEREQUEST {
    int32_t deleteFile = 0;
    int32_t ask = 0;
  };
  struct ADDREQUEST {
    CBrushPatternListCtrl *source = nullptr;
    int32_t checkSelection = 0;
    int32_t copyFile = 0;
    UCFilePath targetFolder;
    int32_t index = -1;
  };
  struct CREATESETREQUEST {
    UCString name;
    int32_t select = 0;
  };

  CBrushPatternListCtrl();
  ~CBrushPatternListCtrl() override;

  // A new list is not sorted by its window.
  void OnWindowCreated() override {}
  void OnWindowDestroyed() override {}
  void OnContextMenu(int x, int y, int flags) override;
  int GetCount() override { return static_cast<int>(m_items.size()); }
  bool GetItemText(UCString &text, int index) override;
  bool GetItemHelp(UCString &text, int index) override;
  void Sort() override;
  void DrawItemImage(UCGdi *gdi, const RECT &rect, int index) override;
  int HitTestDrop(UCPoint point, void *source, int leaving) override;
  int DropItems(int kind, int index, void *data, void *source) override;
  virtual int DoCommand(int id);
  virtual int RenameItem(const RENAMEREQUEST &request, int redraw);
  virtual int DeleteItem(const DELETEREQUEST &request, int redraw);
  virtual int AddItem(const ADDREQUEST &request, int redraw);
  virtual const char *GetClassName() const { return kClassName; }

  // Sets.
  void SetPatternSet(const PATTERNSETFILEINFO *set);
  void ResetPatternSet();
  void GetPatternSet(PATTERNSETFILEINFO &out) const;
  const CPatternSetItem &GetCurrentSet() const { return m_set; }
  void GetSetFolder(UCFilePath &out) const { GetPatternSetFolder(m_set, out); }
  // The set menu's entries, the checked one in checked.
  void BuildSetList(std::vector<CPatternSetItem> &entries, int &checked, int leaveOutDefault) const;
  void ChooseSet(UINT menuFlags, POINT screen, int leaveOutDefault, int selectFirst);
  void Reload();
  int CreateSet(const CREATESETREQUEST &request);
  int RenameSet(const char *name);
  int DeleteSet(int ask);
  int SaveSetList(const CPatternSetItem &set, const std::vector<std::unique_ptr<CPatternListItem>> &items);
  int IsInstalledSet() const { return m_set.kind == PATTERNSET_DISK && m_set.installed; }
  // The source's selected pattern file copied into the folder (a new set of its name when missing),
  // appended, selected and the set saved.
  int CopyPattern(CBrushPatternListCtrl &source, const UCFilePath &folder);
  // The selected pattern and its file, after asking.
  int DeletePattern();

  // Items.
  int GetSelectedInfo(PATTERNFILEINFO &out) const;
  int SelectItem(const PATTERNFILEINFO &info);
  void SetSelectionHint(const PATTERNFILEINFO &info);
  void SelectHint();
  int AppendItem(const PATTERNFILEINFO &info);
  int InsertItem(int index, const PATTERNFILEINFO &info);
  void RemoveItem(int index);
  void Reverse();
  const PATTERNFILEINFO &GetItemInfo(int index) const { return m_items[static_cast<size_t>(index)]->info; }
  int EditPolygon(HWND parent);
  // The polygon heads' pictures are made again from the polygon at the next drawing.
  void DropPolygonImages();
  int MakeContextMenu(CMenu &menu) const;

  int32_t m_editable = 0;
  int32_t m_noDefaultSet = 0;
  std::vector<UCFilePath> m_folders;
  UCFilePath m_installedFolder;  // sets below it are never written
  int32_t m_saveList = 0;
  CBrushShapeParam *m_polygon = nullptr;  // not owned

 protected:
  void LoadItems(const std::vector<PATTERNFILEINFO> &entries, int builtIn);
  void DeleteAllItems();
  // Reads the current set's folder and file; with save the set file is brought up to date.
  void LoadSet(int save);
  void AfterChange();
  void FindSets(std::vector<PATTERNSETFILEINFO> &sets) const;

  CPatternSetItem m_set;
  std::vector<std::unique_ptr<CPatternListItem>> m_items;
  std::unique_ptr<PATTERNFILEINFO> m_hint;
};

// The story editor's model: one flat list of rows showing a story's texts page by page. A page is a
// separator row, then a text insertion row, then for each text a text row followed by a text insertion
// row; page insertion rows stand between pages. A text row and the insertion row after it move together.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/text/qvtext.h"

class QVTextStyle;

// Row kinds.
inline constexpr int32_t QVSEDITOR_SEPARATOR = 0;
inline constexpr int32_t QVSEDITOR_TEXT_INSERT = 1;
inline constexpr int32_t QVSEDITOR_PAGE_INSERT = 2;
inline constexpr int32_t QVSEDITOR_TEXT = 3;

// Modify flag bits.
inline constexpr uint32_t QVSEDITOR_MODIFIED = 0x1;
inline constexpr uint32_t QVSEDITOR_FONT = 0x10;
inline constexpr uint32_t QVSEDITOR_FONT_STYLE = 0x20;
inline constexpr uint32_t QVSEDITOR_FONT_USE_QV = 0x40;
inline constexpr uint32_t QVSEDITOR_FONT_SIZE = 0x80;

// The client's object hung on a row; the row destroys it.
class QVSEditorAttachment {
 public:
  virtual ~QVSEditorAttachment() = default;
};

class QVSEditorElement {
 public:
  QVSEditorElement() = default;
  // Copies have no attachment, so that each attachment is destroyed by one row only. An assigned row
  // destroys its own.
  QVSEditorElement(const QVSEditorElement &src);
  QVSEditorElement &operator=(const QVSEditorElement &src);
  virtual ~QVSEditorElement();

  void SetModify(uint32_t bits = QVSEDITOR_MODIFIED) { m_modify |= bits; }
  void ClearModify() { m_modify = 0; }
  int IsModified() const { return m_modify != 0; }
  int IsFontChange() const { return (m_modify & QVSEDITOR_FONT) != 0; }
  int IsFontStyleChange() const { return (m_modify & QVSEDITOR_FONT_STYLE) != 0; }
  int IsFontUseQVChange() const { return (m_modify & QVSEDITOR_FONT_USE_QV) != 0; }
  int IsFontSizeChange() const { return (m_modify & QVSEDITOR_FONT_SIZE) != 0; }
  void SetNewData() { m_newData = 1; }
  void ClearNewData() { m_newData = 0; }
  int IsNewData() const { return m_newData; }
  int IsFunction() const { return m_kind == QVSEDITOR_TEXT_INSERT || m_kind == QVSEDITOR_PAGE_INSERT; }
  int IsSeparater() const { return m_kind == QVSEDITOR_SEPARATOR || m_kind == QVSEDITOR_PAGE_INSERT; }
  // Stored pages and the function rows stay.
  int CanDelete() const;

  uint32_t m_modify = 0;
  int32_t m_newData = 0;
  UCString m_label;
  int32_t m_kind = QVSEDITOR_SEPARATOR;
  int32_t m_selected = 0;
  UCFilePath m_path1;
  UCFilePath m_path2;
  UCFilePath m_path3;
  int32_t m_sortHint = -1;
  QVText m_text;
  QVSEditorAttachment *m_attachment = nullptr;
  int32_t m_singlePage = 1;
  // Of a separator, given by page renumbering.
  int32_t m_pageNumber = 0;
  int32_t m_pageSide = 0;
};

// The row list. It makes rows (as copies of what it is given) but destroys them only when deleting with
// destroy = 1: emptying or destroying the list leaves them, and deleted rows wait in the deleted list
// for the client, which applies and destroys them. A copy refers to the same rows.
class QVSEditorElementInfo {
 public:
  QVSEditorElementInfo() = default;
  QVSEditorElementInfo(const QVSEditorElementInfo &src) = default;
  QVSEditorElementInfo &operator=(const QVSEditorElementInfo &) = delete;
  virtual ~QVSEditorElementInfo() = default;

  int GetCount() const { return m_rows.GetSize(); }
  // Unchecked, as are GetDelElementDirect, GetElementText and AddElementDirect (row, index).
  QVSEditorElement *GetElementDirect(int index) const { return m_rows.GetAtDirect(index); }
  int GetDelCount() const { return m_deleted.GetSize(); }
  QVSEditorElement *GetDelElementDirect(int index) const { return m_deleted.GetAtDirect(index); }
  QVText *GetElementText(int index) const { return &m_rows.GetAtDirect(index)->m_text; }

  // A copy placed at the front for index -1 (or below), at index + 1 while that is a row, else appended.
  // A selected row's copy becomes the only selected row.
  QVSEditorElement *AddElement(const QVSEditorElement &row, int index);
  // After the anchor; at the front when the anchor is not in the list.
  QVSEditorElement *AddElement(const QVSEditorElement &row, const QVSEditorElement *anchor);
  QVSEditorElement *PushElement(const QVSEditorElement &row);
  // The row object itself, at the anchor's index (one after it with after = 1); appended when the anchor
  // is not in the list.
  void AddElementDirect(QVSEditorElement *row, const QVSEditorElement *anchor, int after);
  void AddElementDirect(QVSEditorElement *row, int index) { m_rows.InsertAt(index, row); }
  void RemoveElement(const QVSEditorElement *row) { m_rows.RemoveAt(IndexOf(row)); }
  // 0 when the row is not in the list; else it is destroyed (destroy = 1) or kept in the deleted list.
  int DeleteElement(QVSEditorElement *row, int destroy);
  void Destroy() { m_rows.SetSize(0); }

  // Appended in list order, the array not cleared first.
  void GetSelectElement(UCTArray<QVSEditorElement *> &out) const;
  void GetSelectIndex(UCTArray<int32_t> &out) const;
  // The row becomes the only selected row; none is selected when it is not in the list.
  void SelectElement(const QVSEditorElement *row);
  int IsModified() const;
  int CanModify() const;
  // Pages in spreads go only with their partner page.
  int CanDelete() const;
  // Rows counted without the function rows.
  int IndexToInsertIndex(int index) const;
  int InsertIndexToIndex(int n) const;
  // -1 when the row is not in the list or no separator stands above it.
  int GetElementPageNumber(const QVSEditorElement *row) const;
  void RenumberPageNumber();
  void RenumberTextNumber();
  // Numbers the texts without a number from the bottom of each page up, then orders each page's texts.
  void SortTextNumber();
  // Moves the selected texts, each with its insertion row, behind the row at index.
  void Swap(int index);
  // Replaces the page of the other list's first separator with that list's rows of the page.
  void ReplaceData(const QVSEditorElementInfo &other);

  int UpSelectElement();
  int DownSelectElement();
  int PageUpSelectElement();
  int PageDownSelectElement();
  int TopSelectElement();
  int BottomSelectElement();

  // 0, and nothing changed, for a stored page.
  int DeleteElementWork(QVSEditorElement *row, int destroy);
  // At a text insertion row: new texts (with split = 1 one per part between blank lines). At a page
  // insertion row: one new page, or two when it inserts spreads.
  void DoFunction(QVSEditorElement *function, const QVText &text, int split, const char *name, const char *path);
  // New texts from a text file, at the text insertion row nearest the only selected row; 0 when there is
  // none, or for an empty file. The file's errors pass to the caller.
  int ReadTextWork(const UCFilePath &path, const QVTextStyle *style, const char *fontName, double fontSize);

 private:
  int IndexOf(const QVSEditorElement *row) const;
  void ClearSelection();
  void SelectOnly(int index);
  QVSEditorElement *InsertCopy(const QVSEditorElement &row, int at);
  // A new text row holding block after current, and a text insertion row after it; answers the latter.
  QVSEditorElement *PlaceText(QVSEditorElement *current, const QVSEditorElement &function, const QVText &block,
                              const UCString &insertLabel);

  UCTArray<QVSEditorElement *> m_rows;
  UCTArray<QVSEditorElement *> m_deleted;
};

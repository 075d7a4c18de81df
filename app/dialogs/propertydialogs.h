// The property palette's dialogs in their least form: each shows one line of text and keeps its view as
// owner; their controls come with the dialogs themselves.
#pragma once

#include "app/palettes/propertyview.h"

class CPropertyOwnedDlg : public CWPropertyDlg {
 public:
  explicit CPropertyOwnedDlg(CPropertyView *owner, int layout = 0) : m_owner(owner), m_layout(layout) {}
  CPropertyView *GetOwner() const { return m_owner; }
  int GetLayout() const { return m_layout; }
  // How often the view asked for its controls to be read again.
  int GetRefreshCount() const { return m_refreshes; }
  void Refresh() override { ++m_refreshes; }

 private:
  CPropertyView *m_owner;
  int m_layout;
  int m_refreshes = 0;
};

#define QV_PROPERTY_DIALOG(name)                  \
  class name : public CPropertyOwnedDlg {         \
   public:                                        \
    using CPropertyOwnedDlg::CPropertyOwnedDlg;   \
  };

QV_PROPERTY_DIALOG(CWPropertyLayerDlg)
QV_PROPERTY_DIALOG(CWPropertyGridDlg)
QV_PROPERTY_DIALOG(CWPropertyTombowDlg)
QV_PROPERTY_DIALOG(CWPropertyTemplateDlg)
QV_PROPERTY_DIALOG(CWPropertyToneDlg)
QV_PROPERTY_DIALOG(CWPropertyToneFileDlg)
QV_PROPERTY_DIALOG(CWPropertyMaterialDlg)
QV_PROPERTY_DIALOG(CWPropertySelectAreaDlg)

#undef QV_PROPERTY_DIALOG

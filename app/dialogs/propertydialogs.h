// The bases of the property palette's dialogs: each keeps its view as owner; their controls come with the
// dialogs themselves.
#pragma once

#include "app/palettes/propertyview.h"

class CPropertyOwnedDlg : public CWPropertyDlg {
 public:
  explicit CPropertyOwnedDlg(CPropertyView *owner, int layout = 0) : m_owner(owner), m_layout(layout) {}
  CPropertyView *GetOwner() const { return m_owner; }
  int GetLayout() const { return m_layout; }
  // How often the view asked for its controls to be read again.
  int GetRefreshCount() const { return m_refreshes; }
  void Refresh() override {
    ++m_refreshes;
    UpdateControls();
  }
  // Reads the edited object into the controls; the change handlers ignore what this writes.
  virtual void UpdateControls() {}
  int IsUpdating() const { return m_updating; }

 protected:
  // Enter and Escape of the dialogs that edit a snapshot: the view commits or reverts, the dialog stays.
  int CommitThroughOwner() {
    if (CanLeave() && m_owner) m_owner->Apply();
    return 0;
  }
  int RevertThroughOwner() {
    if (m_owner) m_owner->Cancel();
    return 0;
  }
  int32_t m_updating = 0;

 private:
  CPropertyView *m_owner;
  int m_layout;
  int m_refreshes = 0;
};

// A dialog whose changes go live into a snapshot its view keeps: Enter commits them, Escape reverts them.
class CPropertySnapshotDlg : public CPropertyOwnedDlg {
 public:
  using CPropertyOwnedDlg::CPropertyOwnedDlg;
  int WantsMessageFilter() override { return 1; }
  int ControlsToData() override { return CommitThroughOwner(); }
  int OnCancel() override { return RevertThroughOwner(); }
};

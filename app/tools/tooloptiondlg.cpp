/*
 * Pairs event registration with removal, skipping either when no application object exists.
 */
#include "app/tools/tooloptiondlg.h"

#include "app/shell/baseapp.h"

CWToolOptionDlg::CWToolOptionDlg() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CWToolOptionDlg::~CWToolOptionDlg() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

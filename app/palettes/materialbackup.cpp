/*
 * Copies a page file, and the layer folder beside it when there is one, into a new folder of its
 * own under the user data folder, firing an event after the copy and another when the library
 * folder had to be created first. Nothing is reported to the caller: a missing environment, page
 * or name simply ends the call.
 */
#include "app/palettes/palettes.h"

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpagedocument.h"

void CMaterialPalette::StorePageBackup(const UCFilePath &pagePath, const char *name) {
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment || !pagePath.IsExistence() || !name || !*name) return;
  UCString folderName;
  folderName.LoadStringA(4725);
  UCFilePath folder(environment->GetUserDataFolder());
  folder.CatSubPath(folderName.GetStr());
  if (!folder.IsFolder()) {
    folder.CreateFolder2();
    app->FireEvent(21, 0, nullptr, nullptr);
  }
  // A name already in the library gets a number: an older backup is never overwritten.
  UCString base(name);
  UCFilePath::ConvertCannotUseCharactors(base, 0);
  UCFilePath item(folder);
  item.CatSubPath(base.GetStr());
  // Numbers start at 2: with "Ink" and "Ink (2)" present the loop stops at "Ink (3)".
  for (int n = 2; item.IsExistence(); ++n) {
    UCString numbered;
    numbered.Format("%s (%d)", base.GetStr(), n);
    item = folder;
    item.CatSubPath(numbered.GetStr());
  }
  item.CreateFolder();
  UCString fileName;
  pagePath.GetFileName(fileName);
  UCFilePath target(item);
  target.CatSubPath(fileName.GetStr());
  UCFilePath::CopyFileA(target, pagePath, 1);
  UCFilePath layers, sourceLayers;
  pagePath.GetFolderPath(sourceLayers);
  // The copies keep their source names, so page file and layer folder still match.
  const UCString layerFolder = QVPageDocument::GetLayerFolderName(pagePath);
  sourceLayers.CatSubPath(layerFolder.GetStr());
  if (sourceLayers.IsFolder()) {
    layers = item;
    layers.CatSubPath(layerFolder.GetStr());
    UCFilePath::CopyFolder(layers, sourceLayers, 1);
  }
  app->FireEvent(18, 0, nullptr, nullptr);
}

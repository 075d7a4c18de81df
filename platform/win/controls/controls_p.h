// Registration of the standard control classes.
#pragma once

namespace qvw {

void registerScrollBar();
void registerButton();
void registerMdiClient();
void registerEdit();
void registerStatic();
void registerListBox();
void registerComboBox();

}  // namespace qvw

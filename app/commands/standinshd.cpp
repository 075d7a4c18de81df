#include "app/commands/standinshd.h"

int CFilterSHD::progressBegun = 0;
int CFilterSHD::progressEnded = 0;
int CFilterSHD::progressTotal = 0;

void CFilterSHDDlgData::Load() {}
void CFilterSHD::BeginProgress(int total) {
  ++progressBegun;
  progressTotal = total;
}
void CFilterSHD::EndProgress() { ++progressEnded; }
QVLayer *CFilterSHD::Execute(QVLayer *, double, int, int, int) { return nullptr; }

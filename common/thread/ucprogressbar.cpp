/*
 * Forwards progress calls to four procedures held in one process-wide table, skipping those that
 * are null. An object keeps only a flag telling whether its Create reached a create procedure, and
 * its destructor closes the display on that flag alone. UCProgressBarRecover swaps the whole table
 * and puts the old one back when it ends.
 */
#include "common/thread/ucprogressbar.h"

namespace {

// Plain pointers: installed before any worker runs and reset after the last one ended.
struct ProgressProcs {
  UCProgressBar::CreateProc create = nullptr;
  UCProgressBar::SetPosProc setPos = nullptr;
  UCProgressBar::StepProc step = nullptr;
  UCProgressBar::DestroyProc destroy = nullptr;
};

// The table is built on first use, so it is ready even for a call made during static
// initialisation.
ProgressProcs &Procs() {
  static ProgressProcs procs;
  return procs;
}

}  // namespace

UCProgressBar::UCProgressBar() : m_bCreated(0) {}

UCProgressBar::UCProgressBar(int total, char const *title) : m_bCreated(0) { Create(total, title); }

UCProgressBar::~UCProgressBar() {
  if (m_bCreated && Procs().destroy) Procs().destroy();
}

int UCProgressBar::Create(int total, char const *title) {
  // There is one display, so whatever is open is closed first, whichever object opened it. The
  // procedure therefore has to cope with nothing being open.
  if (Procs().destroy) Procs().destroy();
  if (!Procs().create) return 1;
  // Set before the call, so the destructor closes the display whatever the procedure answers.
  m_bCreated = 1;
  return Procs().create(total, title);
}

void UCProgressBar::SetPos(int position) {
  if (Procs().setPos) Procs().setPos(position);
}

void UCProgressBar::Step() {
  if (Procs().step) Procs().step();
}

void UCProgressBar::Destroy() {
  if (Procs().destroy) Procs().destroy();
}

void UCProgressBar::SetCreateProc(CreateProc proc) { Procs().create = proc; }
void UCProgressBar::SetSetPosProc(SetPosProc proc) { Procs().setPos = proc; }
void UCProgressBar::SetStepProc(StepProc proc) { Procs().step = proc; }
void UCProgressBar::SetDestroyProc(DestroyProc proc) { Procs().destroy = proc; }
UCProgressBar::CreateProc UCProgressBar::GetCreateProc() { return Procs().create; }
UCProgressBar::SetPosProc UCProgressBar::GetSetPosProc() { return Procs().setPos; }
UCProgressBar::StepProc UCProgressBar::GetStepProc() { return Procs().step; }
UCProgressBar::DestroyProc UCProgressBar::GetDestroyProc() { return Procs().destroy; }

// The initialisers save the current procedures before the body replaces them; the order matters.
UCProgressBarRecover::UCProgressBarRecover(UCProgressBar::CreateProc create, UCProgressBar::SetPosProc setPos,
                                           UCProgressBar::StepProc step, UCProgressBar::DestroyProc destroy)
    : m_pCreate(UCProgressBar::GetCreateProc()),
      m_pSetPos(UCProgressBar::GetSetPosProc()),
      m_pStep(UCProgressBar::GetStepProc()),
      m_pDestroy(UCProgressBar::GetDestroyProc()) {
  UCProgressBar::SetCreateProc(create);
  UCProgressBar::SetSetPosProc(setPos);
  UCProgressBar::SetStepProc(step);
  UCProgressBar::SetDestroyProc(destroy);
}

UCProgressBarRecover::~UCProgressBarRecover() {
  UCProgressBar::SetCreateProc(m_pCreate);
  UCProgressBar::SetSetPosProc(m_pSetPos);
  UCProgressBar::SetStepProc(m_pStep);
  UCProgressBar::SetDestroyProc(m_pDestroy);
}

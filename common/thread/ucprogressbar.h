// The process's one progress display. The host draws it through four procedures installed at start-up.
#pragma once

// Objects share the installed procedures, so SetPos, Step and Destroy act on the current display
// even from an object that never created one.
class UCProgressBar {
 public:
  using CreateProc = int (*)(int total, char const *title);
  using SetPosProc = void (*)(int position);
  using StepProc = void (*)(void);
  using DestroyProc = void (*)(void);

  UCProgressBar();
  UCProgressBar(int total, char const *title);
  UCProgressBar(const UCProgressBar &) = default;
  UCProgressBar &operator=(const UCProgressBar &) = default;
  virtual ~UCProgressBar();

  // Answers what the create procedure returned, or 1 when none is installed.
  int Create(int total, char const *title);
  void SetPos(int position);
  void Step();
  void Destroy();

  static void SetCreateProc(CreateProc proc);
  static void SetSetPosProc(SetPosProc proc);
  static void SetStepProc(StepProc proc);
  static void SetDestroyProc(DestroyProc proc);

 private:
  // The getters are private; the guard needs them to save the procedures it replaces.
  friend class UCProgressBarRecover;
  static CreateProc GetCreateProc();
  static SetPosProc GetSetPosProc();
  static StepProc GetStepProc();
  static DestroyProc GetDestroyProc();

  // Nonzero once Create has called a create procedure. Destroy leaves it as it is.
  int m_bCreated;
};

// Installs other procedures for its lifetime; nested ones must end in reverse order.
class UCProgressBarRecover {
 public:
  UCProgressBarRecover(UCProgressBar::CreateProc create, UCProgressBar::SetPosProc setPos,
                       UCProgressBar::StepProc step, UCProgressBar::DestroyProc destroy);
  UCProgressBarRecover &operator=(const UCProgressBarRecover &) = default;
  ~UCProgressBarRecover();

 private:
  // The procedures found at construction, put back by the destructor. A null one is restored as
  // null.
  UCProgressBar::CreateProc m_pCreate;
  UCProgressBar::SetPosProc m_pSetPos;
  UCProgressBar::StepProc m_pStep;
  UCProgressBar::DestroyProc m_pDestroy;
};

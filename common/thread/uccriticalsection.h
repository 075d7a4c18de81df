// A re-entrant lock that does nothing until Initialize, and its scope guard.
#pragma once

#include <pthread.h>

class UCCriticalSection {
 public:
  UCCriticalSection();
  // A copy refers to its source's section; only the source deletes it.
  UCCriticalSection(const UCCriticalSection &other);
  UCCriticalSection &operator=(const UCCriticalSection &other);
  virtual ~UCCriticalSection();

  void Initialize();
  void Delete();
  void EnterSection();
  void LeaveSection();

 private:
  pthread_mutex_t *m_pSection;
  pthread_mutex_t m_Section;
};

class UCCriticalSectionAutoLeave {
 public:
  UCCriticalSectionAutoLeave();
  explicit UCCriticalSectionAutoLeave(UCCriticalSection *section);
  UCCriticalSectionAutoLeave(const UCCriticalSectionAutoLeave &) = default;
  UCCriticalSectionAutoLeave &operator=(const UCCriticalSectionAutoLeave &) = default;
  virtual ~UCCriticalSectionAutoLeave();

  void Enter(UCCriticalSection *section);
  void Leave();

 protected:
  void Initialize();

 private:
  UCCriticalSection *m_pSection;
};

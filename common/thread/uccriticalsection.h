// A re-entrant lock that does nothing until Initialize, and its scope guard. Entering and leaving are
// inline: the image store takes the lock on every visit to a block.
#pragma once

#include <pthread.h>

#include <cassert>

class UCCriticalSection {
 public:
  UCCriticalSection();
  // A copy refers to its source's section; only the source deletes it.
  UCCriticalSection(const UCCriticalSection &other);
  UCCriticalSection &operator=(const UCCriticalSection &other);
  virtual ~UCCriticalSection();

  void Initialize();
  void Delete();
  void EnterSection() {
    if (m_pSection) pthread_mutex_lock(m_pSection);
  }
  void LeaveSection() {
    if (m_pSection) pthread_mutex_unlock(m_pSection);
  }

 private:
  pthread_mutex_t *m_pSection;
  pthread_mutex_t m_Section;
};

class UCCriticalSectionAutoLeave {
 public:
  UCCriticalSectionAutoLeave() { Initialize(); }
  explicit UCCriticalSectionAutoLeave(UCCriticalSection *section) {
    Initialize();
    Enter(section);
  }
  UCCriticalSectionAutoLeave(const UCCriticalSectionAutoLeave &) = default;
  UCCriticalSectionAutoLeave &operator=(const UCCriticalSectionAutoLeave &) = default;
  virtual ~UCCriticalSectionAutoLeave() { Leave(); }

  void Enter(UCCriticalSection *section) {
    if (!section) return;
    assert(!m_pSection);
    m_pSection = section;
    section->EnterSection();
  }
  void Leave() {
    if (!m_pSection) return;
    UCCriticalSection *section = m_pSection;
    m_pSection = nullptr;
    section->LeaveSection();
  }

 protected:
  void Initialize() { m_pSection = nullptr; }

 private:
  UCCriticalSection *m_pSection;
};

/*
 * Keeps a recursive pthread mutex behind a pointer: null while there is nothing to lock, the
 * object's own mutex after Initialize, the source's in a copy.
 */
#include "common/thread/uccriticalsection.h"

#include <cassert>
#include <cstring>

UCCriticalSection::UCCriticalSection() : m_pSection(nullptr) { std::memset(&m_Section, 0, sizeof m_Section); }

UCCriticalSection::UCCriticalSection(const UCCriticalSection &other) : m_pSection(other.m_pSection) {
  std::memset(&m_Section, 0, sizeof m_Section);
}

UCCriticalSection &UCCriticalSection::operator=(const UCCriticalSection &other) {
  if (this != &other) {
    // Destroys an owned mutex, so no thread may hold it at this point.
    Delete();
    m_pSection = other.m_pSection;
  }
  return *this;
}

UCCriticalSection::~UCCriticalSection() { Delete(); }

void UCCriticalSection::Initialize() {
  if (m_pSection) return;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // The owner may enter again; a default mutex could block it on itself.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Section, &attr);
  pthread_mutexattr_destroy(&attr);
  m_pSection = &m_Section;
}

void UCCriticalSection::Delete() {
  if (!m_pSection) return;
  // A copy only forgets the section it borrowed: destroying it would leave the source without a lock.
  if (m_pSection == &m_Section) pthread_mutex_destroy(&m_Section);
  m_pSection = nullptr;
}

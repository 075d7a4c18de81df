// The filter kit's heap blocks: a buffer and its size, each object owning its own bytes (copies are
// deep), and the typed form that counts elements.
#pragma once

#include <cstddef>
#include <cstdint>

class QVFPMemory {
 public:
  explicit QVFPMemory(int32_t size = 0);
  QVFPMemory(const QVFPMemory &other);
  QVFPMemory &operator=(const QVFPMemory &other);
  virtual ~QVFPMemory();

  // Forgets the buffer without freeing it.
  void Init();
  // Frees, then allocates size bytes when size > 0; failure throws the kit error 1.
  void SetSize(int32_t size);
  void SetMemory(const void *bytes, int32_t size);
  void SetMemory(const QVFPMemory &other);
  void ChangeMemory(QVFPMemory &other);
  void Empty() { SetSize(0); }
  int IsEmpty() const { return m_data == nullptr; }
  int32_t GetSize() const { return m_size; }
  unsigned char *GetData() const { return m_data; }
  void Clear(unsigned char byte);

  static void *Alloc(int32_t size);
  static void Free(void *pointer);
  static void Copy(void *destination, const void *source, int32_t size);
  static void Move(void *destination, const void *source, int32_t size);
  static void Clear(void *destination, unsigned char byte, int32_t size);

 private:
  unsigned char *m_data = nullptr;
  int32_t m_size = 0;
};

template <class T>
class QVFPTMemory : public QVFPMemory {
 public:
  explicit QVFPTMemory(int32_t count = 0) : QVFPMemory(count * static_cast<int32_t>(sizeof(T))), m_count(count > 0 ? count : 0) {}
  void SetCount(int32_t count) {
    SetSize(count * static_cast<int32_t>(sizeof(T)));
    m_count = count > 0 ? count : 0;
  }
  int32_t GetCount() const { return m_count; }
  T *GetData() const { return reinterpret_cast<T *>(QVFPMemory::GetData()); }
  T &operator[](int32_t i) const { return GetData()[i]; }

 private:
  int32_t m_count;
};

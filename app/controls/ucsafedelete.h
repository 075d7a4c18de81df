// Deletes an object through its virtual destructor and clears the pointer; nothing on null.
#pragma once

template <class T>
void ucSafeDelete(T *&object) {
  if (!object) return;
  T *gone = object;
  object = nullptr;
  delete gone;
}

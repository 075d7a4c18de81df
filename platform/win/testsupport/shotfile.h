// Screenshots of screen tests saved as PNG for the eye, and the screen's words copied into a picture.
// A journey saves hundreds of shots and reads the screen thousands of times; the test programs' own code
// is built unoptimised, so this pixel work lives in the test main's library, built optimised.
#pragma once

#include <QImage>
#include <string>

// Rows are filtered "up" and deflated at the fastest level, which keeps flat interface shots small; the
// image library's default filtering and compression made saving the largest part of a journey's work.
// False when the image is empty or the file cannot be written whole.
bool QvSaveShot(const QImage &image, const std::string &path);

// Screen words 0x00RRGGBB, bytesPerLine apart, into shot (Format_RGB32, already sized), made opaque.
void QvCopyScreenWords(QImage &shot, const char *words, int bytesPerLine);

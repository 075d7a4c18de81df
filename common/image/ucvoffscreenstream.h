// How images are written into archives.
#pragma once

// The threads that deflate an image's blocks while it is written, the writing one counted; 0 (the
// start) means one per core. The bytes written are the same for any count.
void ucSetImageStreamThreads(int threads);

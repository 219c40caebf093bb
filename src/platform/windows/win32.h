// What the Windows platform's files share.
#ifndef PIXO_PLATFORM_WIN32_H
#define PIXO_PLATFORM_WIN32_H

namespace pixo::platform {

// Readies the wait once SDL's video has started, on the main thread: the
// event that wakes it, and SDL's event filter that feeds it.
void start_wait();

} // namespace pixo::platform

#endif

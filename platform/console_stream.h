#pragma once
// The console backends' one primitive, under the portable console layer (console.cpp). Each host
// has its own (posix/console.cpp, win32/console.cpp), beside PrepareStandardStreams.

#include <string_view>

namespace tarnwick::platform {

enum class StandardStream { Output, Error };

// Writes text to the stream as given (no line-end translation) and unbuffered, in one piece where
// the host allows it, so that each call reaches the stream at once and in order with every other
// writer of it. A failure is ignored: console output has no one to report it to.
void WriteStandardStream(StandardStream stream, std::string_view text);

}  // namespace tarnwick::platform

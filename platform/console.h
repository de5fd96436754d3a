#pragma once
// Console output on the standard output stream. Text is written as given (the caller writes
// CR LF line ends; no host translation) and flushed at once.

#include <string_view>

namespace tarnwick::platform {

// Called first thing by a program: a closed or broken standard stream must neither end the run
// nor misdirect it. POSIX: descriptors 0-2 that are closed are opened on the null device (so that
// no file the program opens takes their number), and SIGPIPE is ignored (a write to a closed pipe
// fails quietly instead of ending the process). Windows: a stream that the process was started
// without is opened on the null device as well.
void PrepareStandardStreams();

void ConsoleWrite(std::string_view text);
// text followed by CR LF.
void ConsoleWriteLine(std::string_view text = {});
// A line on the standard error stream, for fatal messages and usage texts.
void ErrorWriteLine(std::string_view text);

}  // namespace tarnwick::platform

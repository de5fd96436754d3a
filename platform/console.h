#pragma once
// Console output on the standard output stream. Text is written as given (the caller writes
// CR LF line ends; no host translation) and flushed at once.

#include <string_view>

namespace tarnwick::platform {

void ConsoleWrite(std::string_view text);
// text followed by CR LF.
void ConsoleWriteLine(std::string_view text = {});
// A line on the standard error stream, for fatal messages and usage texts.
void ErrorWriteLine(std::string_view text);

}  // namespace tarnwick::platform

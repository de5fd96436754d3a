#include "platform/console.h"

#include <string>

#include "platform/console_stream.h"

namespace tarnwick::platform {

namespace {

// A line is written in one call, so that no other writer's text can land between it and its end.
std::string Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return line;
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  WriteStandardStream(StandardStream::Output, text);
}

void ConsoleWriteLine(std::string_view text) {
  WriteStandardStream(StandardStream::Output, Line(text));
}

void ErrorWriteLine(std::string_view text) {
  WriteStandardStream(StandardStream::Error, Line(text));
}

}  // namespace tarnwick::platform

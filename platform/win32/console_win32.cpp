#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/win32/win32_host.h"

namespace tarnwick::platform {

namespace {

// The C runtime would turn every "\n" into "\r\n"; text goes out as given.
std::FILE* Binary(std::FILE* stream) {
  _setmode(_fileno(stream), _O_BINARY);
  return stream;
}

void WriteAndFlush(std::FILE* stream, std::string_view text) {
  Binary(stream);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void PrepareStandardStreams() {}

void ConsoleWrite(std::string_view text) {
  WriteAndFlush(stdout, text);
}

void ConsoleWriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAndFlush(stdout, line);
}

void ErrorWriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAndFlush(stderr, line);
}

}  // namespace tarnwick::platform

#pragma once
// What both programs' main does: the standard streams made safe, the run, and the one place where
// a run ends on its fatal error (a report or stream the host cannot serve, a registry value of
// another type) or on memory that ran out outside a file's load.

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/fatal.h"

namespace tarnwick {

// prefix begins each message line ("bgldump: "); outOfMemory is the line for memory that ran
// out; failure is the exit code of both ends.
template <class Run>
int RunProgram(int argc, char** argv, Run&& run, std::string_view prefix,
               std::string_view outOfMemory, int failure) {
  platform::PrepareStandardStreams();
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const platform::FatalError& error) {
    platform::ErrorWriteLine(std::string(prefix) + error.what());
  } catch (const std::bad_alloc&) {
    platform::ErrorWriteLine(std::string(prefix) + std::string(outOfMemory));
  }
  return failure;
}

}  // namespace tarnwick

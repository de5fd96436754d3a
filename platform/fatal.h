#pragma once
// The run's one fatal error: a report (or the install lookup) that the host cannot serve.
// Raised where a host failure must end the run; caught once, in main.

#include <stdexcept>
#include <string>

namespace tarnwick::platform {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarnwick::platform

#pragma once
// Sets or clears an environment variable for one test and puts the old value back afterwards.
// POSIX tests only.
#ifndef _WIN32

#include <cstdlib>
#include <optional>
#include <string>

namespace tarnwick::test_support {

class EnvGuard {
 public:
  // value null: the variable is removed.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  EnvGuard(const char* name, const std::string& value) : EnvGuard(name, value.c_str()) {}
  ~EnvGuard() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tarnwick::test_support

#endif

// Runs one command and reports its wall time, CPU times and peak resident memory, for the
// benchmark driver (GNU time is not on every machine).
//
//   tarnwick_measure [--stdout FILE] -- PROGRAM [ARGUMENT...]
//
// The command's standard output goes to FILE (default /dev/null); its standard error stays.
// Prints one line: "wall_s W user_s U sys_s S maxrss_kib M exit E". Exits 0 when the command
// ran and exited 0.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Usage() {
  std::fprintf(stderr, "usage: tarnwick_measure [--stdout FILE] -- PROGRAM [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = "/dev/null";
  int at = 1;
  if (at + 1 < argc && std::strcmp(argv[at], "--stdout") == 0) {
    output = argv[at + 1];
    at += 2;
  }
  if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc) return Usage();
  char** command = argv + at + 1;

  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  const double wall = Now() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("wall_s %.6f user_s %.6f sys_s %.6f maxrss_kib %ld exit %d\n", wall,
              Seconds(usage.ru_utime), Seconds(usage.ru_stime), usage.ru_maxrss, code);
  return code == 0 ? 0 : 1;
}

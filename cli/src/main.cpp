// Process entry: set the process up, then run one invocation and return its status.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "cli.hpp"
#include "output.hpp"

int main(int argc, char** argv) {
  // A write into a closed pipe, or beyond the limit on a file's size, must fail as a value, not
  // kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Keep descriptors 0 to 2 occupied, so a file opened later never becomes "standard output";
  // a closed standard output is left unwritable, so printing to it fails as it should.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  cli::Sink sink;
  return cli::run_main(argc, argv, sink);
}

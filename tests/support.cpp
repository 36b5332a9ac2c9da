/*
 * Test helpers built on POSIX calls. TempDir makes a directory with mkdtemp and removes its whole
 * tree when destroyed. in_child and as_unprivileged run a callback in a forked process and carry
 * the text it returns back over a pipe. run_shell captures a command's output through popen, and
 * graphviz_accepts uses a TempDir and run_shell to render a DOT text.
 */
#include "support.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites the trailing six X characters in
  // place, so it is given the string's own mutable buffer.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qk-test-XXXXXX";
  char* made = ::mkdtemp(templ.data());
  if (!made) std::abort();
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view rel) const {
  return path_ + "/" + std::string(rel);
}

void TempDir::write(std::string_view rel, std::string_view content) const {
  const fs::path p = fs::path(path_) / fs::path(std::string(rel));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void TempDir::mkdir(std::string_view rel) const {
  fs::create_directories(fs::path(path_) / fs::path(std::string(rel)));
}

void TempDir::symlink(std::string_view target, std::string_view rel) const {
  const fs::path p = fs::path(path_) / fs::path(std::string(rel));
  fs::create_directories(p.parent_path());
  fs::create_symlink(fs::path(std::string(target)), p);
}

std::string in_child(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = work();
    // A short or failed write makes the child exit with 3, which the parent reports as "child
    // failed".
    const bool ok = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(ok ? 0 : 3);
  }
  ::close(fds[1]);
  // The parent closed its own write end first, so the read loop ends at end of file once the child
  // exits.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

std::string as_unprivileged(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  return in_child([&] {
    // Groups are dropped first and the user last, because after setuid the process may no longer
    // change its groups; any failure exits with 2, which gives "child failed".
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    return work();
  });
}

int run_shell(const std::string& command, std::string* out) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  const int status = ::pclose(pipe);
  if (out) *out = std::move(text);
  // A command ended by a signal gives 128 plus the signal number, as shells report it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool graphviz_accepts(std::string_view dot, const char* layout) {
  TempDir dir;
  dir.write("g.dot", dot);
  std::string messages;
  const int status = run_shell(
      std::string(layout) + " -Tsvg -o " + (dir / "g.svg") + " " + (dir / "g.dot") + " 2>&1",
      &messages);
  EXPECT_EQ(status, 0) << layout << " refused the graph:\n" << messages << "\n" << dot;
  return status == 0;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string test_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return out;
}

}  // namespace support

// The run of the process as a whole: memory that runs out anywhere in it, while an output file is
// written included, ends it as an internal failure and leaves no partial or stray file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "cli.hpp"
#include "output.hpp"
#include "support.hpp"

namespace {

// While `fail_from` is not 0, allocations are counted, and the one with that number and every one
// after it fail, as when memory has run out for good.
std::size_t allocations = 0;
std::size_t fail_from = 0;

}  // namespace

// Every form of new and delete that plain new and free serve is replaced, so that none of them
// pairs with another allocator's (AddressSanitizer checks that they match).
void* operator new(std::size_t size) {
  if (fail_from != 0 && ++allocations >= fail_from) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
// Not inlined: the compiler would otherwise see free() given what `new` returned, and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::uint8_t status = 0;
  std::string err;
  std::size_t allocations = 0;
};

// Runs the tool's whole run on `args` in this process, with allocation number `fail_at` and all
// after it failing (none when 0). Standard output is let go; standard error is kept.
Outcome run(const std::vector<std::string>& args, std::size_t fail_at) {
  std::vector<const char*> argv{"quillon-keystone"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  int err[2];
  if (::pipe(err) != 0) return {};
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  Outcome outcome;
  {
    cli::Sink sink(out, err[1]);
    allocations = 0;
    fail_from = fail_at == 0 ? SIZE_MAX : fail_at;
    outcome.status = cli::run_main(static_cast<int>(argv.size()), argv.data(), sink);
    fail_from = 0;
    outcome.allocations = allocations;
  }
  ::close(out);
  ::close(err[1]);
  char buf[512];
  ssize_t n;
  while ((n = ::read(err[0], buf, sizeof buf)) > 0) outcome.err.append(buf, n);
  ::close(err[0]);
  return outcome;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `args`, which write `file`, once whole and then once for every allocation of that run
// as the one where memory runs out. Each of those must end as an internal failure, leaving in
// `file`'s directory only `file`, holding its old content or the whole new one. Gives the first
// run that does otherwise, or nothing.
std::string check_every_allocation(const std::vector<std::string>& args, const std::string& file,
                                   const Outcome& expected_whole) {
  const std::string old_content = "the user's file";
  const std::string dir = fs::path(file).parent_path().string();
  const auto put_back = [&] { std::ofstream(file, std::ios::trunc) << old_content; };
  put_back();
  const Outcome whole = run(args, 0);
  if (whole.status != expected_whole.status || whole.err != expected_whole.err) {
    return "the whole run gave " + std::to_string(whole.status) + ": " + whole.err;
  }
  if (names_in(dir) != std::vector<std::string>{fs::path(file).filename()}) {
    return "the whole run left another file beside it";
  }
  if (whole.allocations == 0) return "no allocation of the run was seen";
  const std::string new_content = support::slurp(file);
  for (std::size_t k = 1; k <= whole.allocations; ++k) {
    put_back();
    const Outcome failed = run(args, k);
    const std::string content = support::slurp(file);
    const std::string at = "allocation " + std::to_string(k) + ": ";
    if (failed.status != 101) return at + "status " + std::to_string(failed.status);
    if (failed.err != "quillon keystone: out of memory\n") return at + failed.err;
    if (names_in(dir) != std::vector<std::string>{fs::path(file).filename()}) {
      return at + "another file is left beside it";
    }
    if (content != old_content && content != new_content) return at + "content " + content;
  }
  return {};
}

TEST(OutOfMemory, AnywhereInARunIsAnInternalFailureWithoutAPartialFile) {
  support::TempDir dir;
  dir.write("tree/src/lib.rs", "mod a;\npub fn run() { a::go(); }\n");
  dir.write("tree/src/a.rs", "pub fn go() {}\n#[test]\nfn goes() { go(); }\n");
  dir.mkdir("out");
  const std::string file = dir / "out/file";
  struct Row {
    const char* verb;
    std::vector<std::string> args;
    std::string written;  // what a whole run writes on standard error
  };
  const Row rows[] = {
      {.verb = "map --json", .args = {"map", dir / "tree", "--json", file}, .written = ""},
      {.verb = "graph --out",
       .args = {"graph", dir / "tree", "--out", file},
       .written = "written → " + file + "\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(check_every_allocation(row.args, file, {.status = 0, .err = row.written}), "")
        << row.verb;
    // The same when the write fails too (the file may grow no further), so that memory also
    // runs out while the new file is there, and the message about the write is being made.
    EXPECT_EQ(support::in_child([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{.rlim_cur = 64, .rlim_max = RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                const Outcome refused{
                    .status = 1, .err = "writing " + file + ": File too large (os error 27)\n"};
                return check_every_allocation(row.args, file, refused);
              }),
              "")
        << row.verb << ", a write that fails";
  }
}

}  // namespace

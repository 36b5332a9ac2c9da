// A directory tree written from one fuzz input, for the checks of code that reads the file
// system: the survey's walk and the Cargo.toml reader. The input is a fixture in the form
//
//     [lib]                       <- text before the first header: the top Cargo.toml
//     path = "src/lib.rs"
//     //- src/lib.rs              <- "//- " and a path start a file, to the next header
//     mod a;
//     //- src/a.rs
//
// A path is read as UTF-8 (ill-formed bytes replaced) with its empty and "." components dropped.
// A file is left out when its path is then empty, has a ".." component, a NUL, a '\' (which the
// manifest reader takes for a separator), a component over 255 bytes or more than 8 components,
// or when it cannot be written (its directory is a file of the fixture); only the first 16 files
// count. A later file of the same path replaces an earlier one.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "text.hpp"

namespace fuzz {

namespace detail {

inline constexpr std::string_view kFileHeader = "//- ";
inline constexpr std::size_t kMostFiles = 16;
inline constexpr std::size_t kMostComponents = 8;
inline constexpr std::size_t kLongestName = 255;

/// A fixture path as written to the tree, or empty when the file is left out.
inline std::string fixture_path(std::string_view raw) {
  const std::string path = text::lossy(raw);
  std::string out;
  std::size_t components = 0;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view part = std::string_view(path).substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.size() > kLongestName || ++components > kMostComponents ||
        part.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) {
      return {};
    }
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

/// The files of a fixture input, by path.
inline std::map<std::string, std::string> fixture_files(std::string_view input) {
  std::map<std::string, std::string> files;
  std::string* current = &files["Cargo.toml"];
  std::size_t headers = 0;
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    end = end == std::string_view::npos ? input.size() : end + 1;
    const std::string_view line = input.substr(start, end - start);
    start = end;
    if (!line.starts_with(kFileHeader)) {
      if (current != nullptr) current->append(line);
      continue;
    }
    if (++headers > kMostFiles) break;
    std::string_view raw = line.substr(kFileHeader.size());
    if (raw.ends_with('\n')) raw.remove_suffix(1);
    const std::string path = fixture_path(raw);
    current = path.empty() ? nullptr : &files[path];
    if (current != nullptr) current->clear();
  }
  return files;
}

}  // namespace detail

/// A fresh directory holding the files of a fixture input, removed with the object. It is made in
/// /dev/shm where it can be (in memory: a tree written and removed for every input costs some
/// 20 ms on a busy disk, half a millisecond there), else in $TMPDIR or /tmp; its name holds the
/// process id, so that fuzzers and tests running at the same time each write their own.
class FixtureTree {
 public:
  explicit FixtureTree(std::string_view input) {
    const char* tmp = std::getenv("TMPDIR");
    std::error_code ec;
    for (const char* place : {"/dev/shm", tmp, "/tmp"}) {
      if (place == nullptr || *place == '\0') continue;
      root_ = std::string(place) + "/quillon-fuzz-" + std::to_string(::getpid());
      std::filesystem::remove_all(root_, ec);
      if (std::filesystem::create_directory(root_, ec)) {
        error_.clear();
        break;
      }
      error_ += root_ + ": " + (ec ? ec.message() : "left from before") + "; ";
    }
    if (!error_.empty()) {
      root_.clear();
      return;
    }
    for (auto& [path, text] : detail::fixture_files(input)) {
      const std::filesystem::path file = root_ + "/" + path;
      std::filesystem::create_directories(file.parent_path(), ec);
      if (ec) continue;
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      if (out) files_.emplace(path, std::move(text));
    }
  }
  ~FixtureTree() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  /// The directory's path.
  const std::string& root() const { return root_; }
  /// Why the directory could not be made; empty when it was.
  const std::string& error() const { return error_; }
  /// The files written, by path relative to the root, with their text.
  const std::map<std::string, std::string>& files() const { return files_; }

 private:
  std::string root_;
  std::string error_;
  std::map<std::string, std::string> files_;
};

}  // namespace fuzz

#include "fsys.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "text.hpp"

namespace fsys {

IoError os_error(int errnum) {
  return IoError{std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")"};
}

IoError invalid_utf8() { return IoError{"stream did not contain valid UTF-8"}; }

std::string IoError::text() const { return path.empty() ? message : path + ": " + message; }

namespace {

EntryType type_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::File;
  if (S_ISDIR(mode)) return EntryType::Directory;
  if (S_ISLNK(mode)) return EntryType::Symlink;
  return EntryType::Other;
}

// Closes a descriptor or directory stream on every path out of a function.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};
struct DirGuard {
  DIR* dir;
  ~DirGuard() {
    if (dir) ::closedir(dir);
  }
};

}  // namespace

namespace {

// `list_dir` with the failure as its error number.
std::expected<std::vector<DirEntry>, int> list_entries(const std::string& path) {
  DirGuard guard{::opendir(path.c_str())};
  if (!guard.dir) return std::unexpected(errno);
  std::vector<DirEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(guard.dir);
    if (!entry) {
      if (errno != 0) return std::unexpected(errno);
      break;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    EntryType type = EntryType::Other;
    switch (entry->d_type) {
      case DT_REG:
        type = EntryType::File;
        break;
      case DT_DIR:
        type = EntryType::Directory;
        break;
      case DT_LNK:
        type = EntryType::Symlink;
        break;
      case DT_UNKNOWN: {
        struct stat st;
        if (::fstatat(::dirfd(guard.dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno == ENOENT) continue;  // gone since the listing named it
          return std::unexpected(errno);
        }
        type = type_of_mode(st.st_mode);
        break;
      }
      default:
        type = EntryType::Other;
        break;
    }
    entries.push_back(DirEntry{std::string(name), type});
  }
  return entries;
}

}  // namespace

std::expected<std::vector<DirEntry>, IoError> list_dir(const std::string& path) {
  auto entries = list_entries(path);
  if (!entries) return std::unexpected(os_error(entries.error()));
  return std::move(*entries);
}

namespace {

// Reads the rest of an open regular file of `size` bytes by its status, or gives the error number
// of the read that failed. A file that has grown since is read on in chunks, and one that has
// shrunk is cut where its data ends.
std::expected<std::string, int> read_open(int fd, std::size_t size) {
  std::string content;
  std::size_t have = 0;
  int failure = 0;
  content.resize_and_overwrite(size, [&](char* data, std::size_t n) {
    while (have < n) {
      const ssize_t got = ::read(fd, data + have, n - have);
      if (got < 0) {
        if (errno == EINTR) continue;
        failure = errno;
        break;
      }
      if (got == 0) break;
      have += static_cast<std::size_t>(got);
    }
    return have;
  });
  if (failure != 0) return std::unexpected(failure);
  if (have < size) return content;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    content.append(chunk, static_cast<std::size_t>(n));
  }
  return content;
}

// Opens a path to read it whole, non-blocking, so that a FIFO is refused without waiting for a
// writer; -1 with errno set on failure.
int open_to_read(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// A failure to open or stat an entry's path that means there is no file there to read: a
// dangling link, a loop of links, a socket, or an entry that is gone.
bool names_no_file(int errnum) {
  return errnum == ENOENT || errnum == ENOTDIR || errnum == ELOOP || errnum == ENXIO;
}

std::size_t size_of(const struct stat& st) {
  return st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

}  // namespace

std::expected<std::string, IoError> read_file(const std::string& path) {
  FdGuard guard{open_to_read(path)};
  if (guard.fd < 0) return std::unexpected(os_error(errno));
  struct stat st;
  if (::fstat(guard.fd, &st) != 0) return std::unexpected(os_error(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(os_error(EINVAL));
  auto content = read_open(guard.fd, size_of(st));
  if (!content) return std::unexpected(os_error(content.error()));
  return std::move(*content);
}

std::expected<std::optional<std::string>, IoError> read_source(const WalkEntry& entry) {
  const auto failure = [&](int errnum) {
    IoError error = os_error(errnum);
    error.path = text::lossy(entry.path);
    return std::unexpected(std::move(error));
  };
  // A FIFO, socket or device as listed is never opened, nor one that a link names.
  if (entry.type == EntryType::Other) return std::nullopt;
  struct stat st;
  if (entry.type == EntryType::Symlink) {
    if (::stat(entry.path.c_str(), &st) != 0) {
      if (names_no_file(errno)) return std::nullopt;
      return failure(errno);
    }
    if (!S_ISREG(st.st_mode)) return std::nullopt;
  }
  FdGuard guard{open_to_read(entry.path)};
  if (guard.fd < 0) {
    if (names_no_file(errno)) return std::nullopt;
    return failure(errno);
  }
  if (::fstat(guard.fd, &st) != 0) return failure(errno);
  if (!S_ISREG(st.st_mode)) return std::nullopt;  // something else put in its place since
  auto content = read_open(guard.fd, size_of(st));
  if (!content) return failure(content.error());
  return std::optional<std::string>(std::move(*content));
}

std::expected<std::string, IoError> read_text(const std::string& path) {
  auto content = read_file(path);
  if (content && !text::is_utf8(*content)) return std::unexpected(invalid_utf8());
  return content;
}

int write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

namespace {

using Producer = std::function<void(const PieceWriter&)>;

// Writes to `fd` the pieces `produce` hands over, until one fails; 0, or the error number of the
// write that failed.
int write_pieces(int fd, const Producer& produce) {
  int failure = 0;
  produce([&](std::string_view piece) {
    if (failure == 0) failure = write_all(fd, piece);
    return failure == 0;
  });
  return failure;
}

// Writes what `produce` hands over into whatever `path` names, creating or truncating it: for
// what cannot be replaced by a rename.
std::expected<void, IoError> write_in_place(const std::string& path, const Producer& produce) {
  FdGuard guard{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (guard.fd < 0) return std::unexpected(os_error(errno));
  if (const int errnum = write_pieces(guard.fd, produce); errnum != 0) {
    return std::unexpected(os_error(errnum));
  }
  const int fd = std::exchange(guard.fd, -1);
  if (::close(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

// The directory part of a path and its last name: "a/b.json" gives "a" and "b.json", "b.json"
// gives "" and "b.json", "/b.json" gives "/" and "b.json".
std::pair<std::string, std::string> split_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// `path` with the symbolic links of its last name followed to the name they end at (which need
// not exist); ELOOP for a chain that does not end.
std::expected<std::string, int> follow_last_links(std::string path) {
  constexpr int kMaxLinks = 40;  // the system's own limit on a chain of links
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // The size a link reports may be 0 (the system's own links) or stale: read until it fits.
    std::string target(std::max<std::size_t>(static_cast<std::size_t>(st.st_size), 255) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) return std::unexpected(errno);
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    path = target.starts_with('/') ? std::move(target) : join(split_name(path).first, target);
  }
  return std::unexpected(ELOOP);
}

// A new file written beside the one it is to replace; removed when it goes unless `commit`
// renamed it into place. Its removal needs no memory, so it holds on every path out of a write,
// running out of memory included.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates the file under a fresh hidden name in `dir`, derived from `name`, with the
  // permissions any created file gets; 0 or the error number.
  int create(const std::string& dir, std::string_view name) {
    // Leave room in the name for the suffix within the usual limit of 255 bytes.
    const std::string stem = "." + std::string(name.substr(0, 200)) + ".";
    const std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path =
          join(dir.empty() ? "." : dir, stem + pid + "-" + std::to_string(attempt) + ".tmp");
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(path);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int fd() const { return fd_; }

  // Closes the file and renames it over `target`; 0 or the error number.
  int commit(const std::string& target) {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return errno;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

std::expected<void, IoError> write_file(const std::string& path, std::string_view content) {
  return write_file(path, [&](const PieceWriter& write) { write(content); });
}

std::expected<void, IoError> write_file(const std::string& path, const Producer& produce) {
  struct stat old;
  if (::stat(path.c_str(), &old) != 0) {
    if (errno != ENOENT) return std::unexpected(os_error(errno));
    old.st_mode = 0;  // nothing there yet, or a link to nothing: a new file
  } else if (S_ISDIR(old.st_mode)) {
    return std::unexpected(os_error(EISDIR));
  } else if (!S_ISREG(old.st_mode)) {
    return write_in_place(path, produce);  // a device or FIFO has no content to lose
  }
  auto target = follow_last_links(path);
  if (!target) return std::unexpected(os_error(target.error()));
  const auto [dir, name] = split_name(*target);
  struct stat found;
  if (name.empty() || name == "." || name == ".." ||
      (old.st_mode != 0 && (::stat(target->c_str(), &found) != 0 || found.st_dev != old.st_dev ||
                            found.st_ino != old.st_ino))) {
    // The file has no name of its own to be replaced under (a link the system resolves by
    // itself, such as /dev/stdout): it can only be written in place.
    return write_in_place(path, produce);
  }

  Replacement replacement;
  if (const int errnum = replacement.create(dir, name); errnum != 0) {
    return std::unexpected(os_error(errnum));
  }
  const int fd = replacement.fd();
  if (old.st_mode != 0) {
    // The replaced file's owner where the system allows it, and its permissions.
    struct stat fresh;
    if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed: the file is replaced by one of ours, as any write by us would make it.
      }
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return std::unexpected(os_error(errno));
  }
  if (const int errnum = write_pieces(fd, produce); errnum != 0) {
    return std::unexpected(os_error(errnum));
  }
  if (::fsync(fd) != 0) return std::unexpected(os_error(errno));
  if (const int errnum = replacement.commit(*target); errnum != 0) {
    return std::unexpected(os_error(errnum));
  }
  return {};
}

namespace {

// The status of a path through symbolic links: whether it is a directory, and its identity.
struct Status {
  bool directory = false;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

std::optional<Status> status_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Status{S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_dev),
                static_cast<std::uint64_t>(st.st_ino)};
}

// A directory's identity, through symbolic links.
struct DirId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  auto operator<=>(const DirId&) const = default;
};

// A directory the walk has yet to list or to finish.
struct Pending {
  std::string dir;
  std::string rel;
  std::optional<DirId> id;  // with links followed: the directory's identity, when known
  bool listed = false;
  std::vector<DirEntry> entries;
  std::size_t next = 0;        // the next entry to look at
  std::vector<Pending> later;  // subdirectories met, walked once this directory is done
};

std::string relative_name(const std::string& rel, std::string_view name) {
  std::string out;
  out.reserve(rel.size() + 1 + name.size());
  out += rel;
  if (!rel.empty()) out += '/';
  if (text::is_utf8(name)) {
    out += name;
  } else {
    out += text::lossy(name);
  }
  return out;
}

}  // namespace

bool is_directory(const std::string& path) {
  const auto status = status_of(path);
  return status && status->directory;
}

std::expected<std::string, IoError> real_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) return std::unexpected(os_error(errno));
  return std::string(real.get());
}

std::string WalkEntry::relative() const { return relative_name(rel, name); }

std::expected<void, IoError> walk(const std::string& root, const WalkRules& rules,
                                  const WalkVisitor& visit) {
  std::vector<Pending> stack(1);
  stack.front().dir = root;
  std::set<DirId> entered;      // with links followed: every directory listed so far
  std::vector<Pending> linked;  // links to directories, entered once the stack is empty
  if (rules.follow_links) {
    if (const auto status = status_of(root)) stack.front().id = DirId{status->dev, status->ino};
  }
  while (!stack.empty() || !linked.empty()) {
    if (stack.empty()) {
      // The first link found is walked first.
      stack.assign(std::make_move_iterator(linked.rbegin()),
                   std::make_move_iterator(linked.rend()));
      linked.clear();
    }
    Pending& top = stack.back();
    if (!top.listed) {
      if (top.id && !entered.insert(*top.id).second) {
        stack.pop_back();  // reached before by another way
        continue;
      }
      auto listing = list_entries(top.dir);
      if (!listing) {
        const bool below_root = !top.rel.empty();
        const bool gone = below_root && (listing.error() == ENOENT || listing.error() == ENOTDIR);
        if (!rules.pass_over_unlistable && !gone) {
          IoError error = os_error(listing.error());
          if (below_root) error.path = text::lossy(top.dir);
          return std::unexpected(std::move(error));
        }
        stack.pop_back();
        continue;
      }
      top.entries = std::move(*listing);
      top.listed = true;
    }
    if (top.next == top.entries.size()) {
      std::vector<Pending> later = std::move(top.later);
      stack.pop_back();
      for (Pending& sub : later) stack.push_back(std::move(sub));
      continue;
    }
    const DirEntry& entry = top.entries[top.next++];
    std::string path = join(top.dir, entry.name);
    std::optional<Status> directory;
    if (!rules.follow_links) {
      if (entry.type == EntryType::Directory) directory = Status{true};
    } else if (entry.type == EntryType::Directory || entry.type == EntryType::Symlink) {
      directory = status_of(path);
      if (directory && !directory->directory) directory.reset();
    }
    if (!directory) {
      if (auto visited = visit(WalkEntry{top.dir, top.rel, entry.name, entry.type, path});
          !visited) {
        return visited;
      }
      continue;
    }
    if (!rules.hidden && entry.name.starts_with('.')) continue;
    if (rules.skip != nullptr && rules.skip(text::lossy(entry.name))) continue;
    Pending sub{std::move(path), relative_name(top.rel, entry.name)};
    if (rules.follow_links) {
      sub.id = DirId{directory->dev, directory->ino};
      if (entered.contains(*sub.id)) continue;
      if (entry.type == EntryType::Symlink) {
        linked.push_back(std::move(sub));
        continue;
      }
    }
    if (rules.nested) {
      stack.push_back(std::move(sub));  // `top` and `entry` are not used again
    } else {
      top.later.push_back(std::move(sub));
    }
  }
  return {};
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

namespace {

// Calls `each` with every component of `path`, by the rule `components` states.
template <typename Each>
void for_each_component(std::string_view path, Each&& each) {
  std::size_t pos = 0;
  if (path.starts_with('/')) {
    each(Component{path.substr(0, 1), 0, 1});
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view name = path.substr(pos, next - pos);
    if (!name.empty() && (name != "." || pos == 0)) each(Component{name, pos, next});
    pos = next + 1;
  }
}

// Where a file name's extension begins: one past its last '.', or npos when the name has no '.'
// or its only '.' is its first character.
std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot + 1;
}

}  // namespace

std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  for_each_component(path, [&](const Component& c) { out.push_back(c); });
  return out;
}

std::string_view file_name(std::string_view path) {
  std::string_view last;
  for_each_component(path, [&](const Component& c) { last = c.text; });
  if (last == "/" || last == "." || last == "..") return {};
  return last;
}

std::string_view file_stem(std::string_view path) {
  const std::string_view name = file_name(path);
  const std::size_t start = extension_start(name);
  return start == std::string_view::npos ? name : name.substr(0, start - 1);
}

std::string_view extension(std::string_view path) {
  const std::string_view name = file_name(path);
  const std::size_t start = extension_start(name);
  return start == std::string_view::npos ? std::string_view() : name.substr(start);
}

}  // namespace fsys

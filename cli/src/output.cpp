/*
 * Standard output text waits in buffer_ until it reaches kFlushAt (65536 bytes), and err flushes
 * it before writing, so both streams keep their order. The first failed write sets failed_ through
 * fail; after it out, err and flush write nothing, and finish gives kFailed.
 */
#include "output.hpp"

#include "fsys.hpp"

namespace cli {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

void Sink::fail(std::string_view stream, int errnum) {
  failed_ = true;
  buffer_.clear();
  const std::string message =
      "failed printing to " + std::string(stream) + ": " + fsys::os_error(errnum).message + "\n";
  fsys::write_all(err_fd_, message);
}

void Sink::write_out(std::string_view text) {
  if (const int errnum = fsys::write_all(out_fd_, text); errnum != 0) fail("stdout", errnum);
}

bool Sink::flush() {
  if (!failed_ && !buffer_.empty()) {
    write_out(buffer_);
    buffer_.clear();
  }
  return !failed_;
}

void Sink::out(std::string_view text) {
  if (failed_) return;
  if (text.size() >= kFlushAt) {
    // A whole report goes out as it is, not copied into the buffer first.
    if (flush()) write_out(text);
    return;
  }
  buffer_.append(text);
  // Reaching 65536 bytes sends the whole buffer; a failed flush is already kept in failed_, so its
  // result is not needed here.
  if (buffer_.size() >= kFlushAt) static_cast<void>(flush());
}

void Sink::err(std::string_view text) {
  if (!flush()) return;
  if (const int errnum = fsys::write_all(err_fd_, text); errnum != 0) fail("stderr", errnum);
}

std::uint8_t Sink::finish(std::uint8_t status) { return flush() ? status : kFailed; }

std::uint8_t Sink::abandon(std::string_view line) {
  buffer_.clear();
  if (!failed_) {
    failed_ = true;
    fsys::write_all(err_fd_, line);
  }
  return kFailed;
}

}  // namespace cli

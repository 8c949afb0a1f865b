/*
 * Feeds an answer's body to the Beast serializer piece by piece. init() opens the file, if there
 * is one, and sets the position and remaining length that get() moves along; text goes out as one
 * piece. The returned buffer points into the body or into the writer's single chunk buffer, so a
 * piece must be used up before the next get() overwrites it.
 */
#include "http/ResponseBody.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace veltumo {
namespace {

constexpr std::size_t kFileChunkBytes = 64 * 1024;

}  // namespace

ResponseBody::writer::~writer() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void ResponseBody::writer::init(boost::beast::error_code& ec) {
  ec = {};
  if (!body_.file) {
    return;
  }
  fd_ = ::open(body_.file->file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  next_ = body_.file->offset;
  left_ = body_.file->length;
  buffer_ = std::make_unique<char[]>(kFileChunkBytes);
}

boost::optional<std::pair<ResponseBody::writer::const_buffers_type, bool>>
ResponseBody::writer::get(boost::beast::error_code& ec) {
  ec = {};
  if (!body_.file) {
    if (textSent_ || body_.text.empty()) {
      return boost::none;
    }
    textSent_ = true;
    return {{const_buffers_type(body_.text.data(), body_.text.size()), false}};
  }
  if (left_ == 0) {
    return boost::none;
  }
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kFileChunkBytes));
  ssize_t got = -1;
  do {
    got = ::pread(fd_, buffer_.get(), want, static_cast<off_t>(next_));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // A file that shrank after its length went out ends the connection: the answer is cut.
    ec.assign(got < 0 ? errno : EIO, boost::system::system_category());
    return boost::none;
  }
  next_ += static_cast<std::uint64_t>(got);
  left_ -= static_cast<std::uint64_t>(got);
  // The flag says whether more follows: 100 KiB go out as 64 KiB with true, then 36 KiB with
  // false. A short read just adds a piece.
  return {{const_buffers_type(buffer_.get(), static_cast<std::size_t>(got)), left_ > 0}};
}

}  // namespace veltumo

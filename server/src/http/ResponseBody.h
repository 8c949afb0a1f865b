#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include "http/HttpResponse.h"

namespace veltumo {

// The body of an answer on the wire: text held in memory, or a slice of a file read in pieces of
// 64 KiB while the socket takes them, so a large file costs one small buffer per connection.
struct ResponseBody {
  struct value_type {
    std::string text;
    std::optional<FileSlice> file;
  };

  static std::uint64_t size(const value_type& body) {
    return body.file ? body.file->length : body.text.size();
  }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body)
        : body_(body) {}
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;
    ~writer();

    void init(boost::beast::error_code& ec);
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec);

   private:
    const value_type& body_;
    int fd_ = -1;
    std::uint64_t next_ = 0;
    std::uint64_t left_ = 0;
    bool textSent_ = false;
    std::unique_ptr<char[]> buffer_;
  };
};

}  // namespace veltumo

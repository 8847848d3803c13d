#pragma once
// The end of a request's header block: the server reads the block whole before the parser sees
// it, so that a folded field line can be refused.
#include <cstddef>
#include <iterator>
#include <utility>

namespace web::detail {

// Where a request's header block ends: after its blank line, or where a field line is folded
// (obs-fold: a line that starts with SP or HTAB, refused by RFC 9112 5.2 rather than joined), or
// once it outgrows the header limit (the parser then refuses it). Blank lines before the request
// line are passed over here; the parser judges them.
class HeaderBlockEnd {
 public:
  HeaderBlockEnd(bool& folded, std::size_t limit) : folded_(&folded), limit_(limit) {}

  template <typename Iterator>
  std::pair<Iterator, bool> operator()(Iterator begin, Iterator end) const {
    std::size_t seen = 0;
    bool lineStart = false;  // just after a CRLF inside the block
    bool blockStarted = false;
    char previous = 0;
    for (Iterator it = begin; it != end; ++it, ++seen) {
      const char ch = *it;
      if (seen > limit_) return {it, true};
      if (!blockStarted) {
        if (ch == '\r' || ch == '\n') continue;
        blockStarted = true;
      }
      if (lineStart) {
        if (ch == '\r') {
          previous = ch;
          continue;  // the blank line's CR; its LF ends the block
        }
        if (ch == '\n' && previous == '\r') return {std::next(it), true};
        if (ch == ' ' || ch == '\t') {
          *folded_ = true;
          return {std::next(it), true};
        }
        lineStart = false;
      }
      if (ch == '\n' && previous == '\r') lineStart = true;
      previous = ch;
    }
    return {end, false};
  }

 private:
  bool* folded_;
  std::size_t limit_;
};

}  // namespace web::detail

#include "jsonio/jsonSax.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace paramtrans::jsonio {

namespace {

// What a character is to the cutter.
enum CharClass : unsigned char { kPlain, kSpace, kQuote, kBackslash };

constexpr std::array<CharClass, 256> makeClasses() {
  std::array<CharClass, 256> classes{};
  classes[' '] = classes['\t'] = classes['\n'] = classes['\r'] = kSpace;
  classes['"'] = kQuote;
  classes['\\'] = kBackslash;
  return classes;
}

constexpr std::array<CharClass, 256> kClasses = makeClasses();

CharClass classOf(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

bool eightSpaces(const char* at) {
  std::uint64_t eight = 0;
  std::memcpy(&eight, at, sizeof eight);
  return eight == 0x2020202020202020ULL;
}

// Copies characters from in to out, as far as stop, through the first one of class first or
// second; gives that class, or kPlain when stop came first.
CharClass copyThrough(const char*& in, const char* stop, char*& out, CharClass first,
                      CharClass second) {
  while (in != stop) {
    const char c = *in++;
    *out++ = c;
    const CharClass kind = classOf(c);
    if (kind == first || kind == second) return kind;
  }
  return kPlain;
}

}  // namespace

WithoutWhitespaceRuns::WithoutWhitespaceRuns(const std::string& text, std::size_t chunk)
    : in_(text.data()), end_(text.data() + text.size()), buffer_(chunk == 0 ? 1 : chunk) {}

std::char_traits<char>::int_type WithoutWhitespaceRuns::refill() {
  char* out = buffer_.data();
  char* const full = out + buffer_.size();
  const char* in = in_;
  State state = state_;
  while (out != full && in != end_) {
    // As far as both the text and the buffer go.
    const char* const stop = in + std::min<std::ptrdiff_t>(end_ - in, full - out);
    switch (state) {
      case State::kRun:
        // The rest of a run, most of it an indent: eight spaces at a time. The run's first
        // character went out already.
        while (end_ - in >= 8 && eightSpaces(in)) in += 8;
        while (in != end_ && classOf(*in) == kSpace) ++in;
        if (in != end_) state = State::kBetween;
        break;
      case State::kBetween:
      case State::kString: {
        // Between tokens up to a string or a run; in a string everything as it stands up to
        // the closing quote, a backslash escaping the next character.
        const bool between = state == State::kBetween;
        const CharClass met = copyThrough(in, stop, out, kQuote, between ? kSpace : kBackslash);
        if (met == kQuote) {
          state = between ? State::kString : State::kBetween;
        } else if (met == kSpace) {
          state = State::kRun;
        } else if (met == kBackslash) {
          state = State::kEscape;
        }
        break;
      }
      case State::kEscape:
        *out++ = *in++;
        state = State::kString;
        break;
    }
  }
  in_ = in;
  state_ = state;
  next_ = 0;
  filled_ = static_cast<std::size_t>(out - buffer_.data());
  if (filled_ == 0) return std::char_traits<char>::eof();
  return std::char_traits<char>::to_int_type(buffer_[next_++]);
}

std::vector<TextPlace> placesOfKeys(const std::string& text,
                                    const std::vector<std::size_t>& ordinals) {
  std::vector<TextPlace> places;
  places.reserve(ordinals.size());
  const std::size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::size_t line = 1;
  std::size_t lineStart = bom;
  std::size_t key = 0;
  std::size_t i = bom;
  while (places.size() < ordinals.size() && i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = ++i;
      continue;
    }
    if (c != '"') {
      ++i;
      continue;
    }
    // A string: a key when a colon follows it (white space aside). A clean text holds no line
    // feed inside a string.
    const std::size_t start = i++;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    ++i;
    std::size_t next = i;
    while (next < text.size() && classOf(text[next]) == kSpace) ++next;
    if (next >= text.size() || text[next] != ':') continue;
    while (places.size() < ordinals.size() && ordinals[places.size()] == key) {
      places.push_back({start, line, start - lineStart + 1});
    }
    ++key;
  }
  return places;
}

void raiseParseErrorOf(const std::string& text) {
  // The library's own document builder raises the error it meets; what it built is dropped.
  Json ignored;
  JsonDocumentBuilder builder(ignored, true);
  parseJsonTextAsItStands(text, builder);
  throw;  // text parsed cleanly after all: the error of its copy stands
}

}  // namespace paramtrans::jsonio

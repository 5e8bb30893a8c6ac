#include "explain/source/sourceMap.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "jsonio/jsonFile.h"
#include "text/asciiCase.h"
#include "usercfg/memberLookup.h"

namespace paramtrans::explain {

using jsonio::kMaxJsonDepth;

namespace {

using Kind = TextProblem::Kind;
using PathStep = std::variant<std::string, std::size_t>;

// The queries' paths as a tree: what to look for inside one value.
struct Want {
  struct Member {
    std::string lowerKey;  // found ignoring case, by the member lookup's rule
    std::unique_ptr<Want> inner;
    bool held = false;  // some member answered so far
    std::string heldName;
  };
  struct Exact {
    std::string key;
    std::size_t query;
  };
  std::vector<Member> members;
  std::vector<Exact> exact;  // the last key of a query, spelt as given
  std::vector<std::pair<std::size_t, std::unique_ptr<Want>>> elements;
  std::vector<std::size_t> queries;  // the queries that end at this value

  Want& member(const std::string& key) {
    const std::string lower = text::toLowerAscii(key);
    for (Member& m : members) {
      if (m.lowerKey == lower) return *m.inner;
    }
    members.push_back({lower, std::make_unique<Want>(), false, std::string()});
    return *members.back().inner;
  }
  Want& element(std::size_t index) {
    for (auto& e : elements) {
      if (e.first == index) return *e.second;
    }
    elements.emplace_back(index, std::make_unique<Want>());
    return *elements.back().second;
  }
};

bool isZero(const std::string& text, std::size_t i) {
  return i < text.size() && text[i] == '\0';
}

// UTF-16 and UTF-32 by their byte-order mark, or by the zero bytes that ASCII text takes in
// them (JSON starts with two ASCII characters at least).
Kind wideEncoding(const std::string& text) {
  const auto starts = [&](const char* bytes, std::size_t n) {
    return text.size() >= n && text.compare(0, n, bytes, n) == 0;
  };
  if (starts("\x00\x00\xFE\xFF", 4) || starts("\xFF\xFE\x00\x00", 4)) return Kind::kUtf32;
  if (starts("\xFE\xFF", 2) || starts("\xFF\xFE", 2)) return Kind::kUtf16;
  if (text.size() >= 4) {
    if (isZero(text, 0) && isZero(text, 1) && isZero(text, 2) && !isZero(text, 3)) {
      return Kind::kUtf32;
    }
    if (!isZero(text, 0) && isZero(text, 1) && isZero(text, 2) && isZero(text, 3)) {
      return Kind::kUtf32;
    }
  }
  if (text.size() >= 2 && isZero(text, 0) != isZero(text, 1)) return Kind::kUtf16;
  return Kind::kNone;
}

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads the text as the parser does, to the first problem; on the way, the places that the
// wanted values stand at.
class Scanner {
 public:
  Scanner(const std::string& text, TextProblem& problem, std::vector<FoundPlace>* found)
      : text_(text), problem_(problem), found_(found) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = lineStart_ = 3;
  }

  // A value, want (null: nothing) what to look for in it, keyAt the place of the key that
  // names it (null for an element or the root, which are named by their own place).
  bool value(int depth, Want* want, const SourcePlace* keyAt) {
    skipSpace();
    if (pos_ >= text_.size()) return fail(Kind::kOther);
    if (want == nullptr && found_ != nullptr) return stepOver();
    const SourcePlace at = here();
    const std::size_t begin = pos_;
    const bool read = scalarOrContainer(depth, want, at);
    if (read && want != nullptr) {
      for (const std::size_t query : want->queries) {
        FoundPlace& place = (*found_)[query];
        place.key = keyAt != nullptr ? *keyAt : at;
        place.value = at;
        place.valueBegin = begin;
        place.valueEnd = pos_;
      }
    }
    return read;
  }

 private:
  SourcePlace here() const { return {line_, pos_ - lineStart_ + 1}; }

  // A value that nothing is wanted of, in a text that parses: stepped over by its brackets and
  // its strings (which hold no line feed), counting only the lines.
  bool stepOver() {
    const std::size_t size = text_.size();
    const char first = text_[pos_];
    if (first == '"') {
      stepOverString();
      return true;
    }
    if (first != '{' && first != '[') {  // a number or a literal, up to what follows it
      while (pos_ < size && std::strchr(",}] \t\r\n", text_[pos_]) == nullptr) ++pos_;
      return true;
    }
    int depth = 0;
    const char* const data = text_.data();
    while (pos_ < size) {
      // Most of a long value is numbers, names and spaces: passed over a run at a time.
      while (pos_ < size && !kStructural[static_cast<unsigned char>(data[pos_])]) ++pos_;
      if (pos_ >= size) break;
      const char c = data[pos_];
      if (c == '"') {
        stepOverString();
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return true;
      } else {  // a line feed
        ++line_;
        lineStart_ = pos_;
      }
    }
    return true;
  }

  void stepOverString() {
    const std::size_t size = text_.size();
    for (++pos_; pos_ < size && text_[pos_] != '"'; ++pos_) {
      if (text_[pos_] == '\\') ++pos_;
    }
    ++pos_;
  }

  // The bytes that stepOver stops at: those that open or close a string or a container, and
  // the line feed.
  static constexpr auto kStructural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'"', '{', '[', '}', ']', '\n'}) table[c] = true;
    return table;
  }();

  bool scalarOrContainer(int depth, Want* want, const SourcePlace& at) {
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
      if (depth + 1 > kMaxJsonDepth) return fail(Kind::kTooDeep);
      ++pos_;
      return c == '{' ? object(depth + 1, want) : array(depth + 1, want);
    }
    if (c == '"') return string(nullptr);
    if (c == '-' || (c >= '0' && c <= '9')) return number(at);
    for (const char* literal : {"true", "false", "null"}) {
      const std::size_t n = std::char_traits<char>::length(literal);
      if (text_.compare(pos_, n, literal) == 0) {
        pos_ += n;
        return true;
      }
    }
    return fail(c == '\0' ? Kind::kNulByte : Kind::kOther);
  }

  bool fail(Kind kind) {
    if (problem_.kind == Kind::kNone) {
      problem_.kind = kind;
      problem_.at = here();
    }
    return false;
  }

  void skipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  bool expect(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return fail(pos_ < text_.size() && text_[pos_] == '\0' ? Kind::kNulByte : Kind::kOther);
  }

  // Of the wanted members, the one this key names, when the lookup finds it in place of the
  // one it found so far (which is then forgotten, and what was found inside it).
  Want* memberWanted(Want& want, const std::string& key) {
    for (Want::Member& member : want.members) {
      if (!usercfg::answersKey(key, member.lowerKey)) continue;
      if (member.held && !usercfg::foundInstead(key, member.heldName)) return nullptr;
      member.held = true;
      member.heldName = key;
      forget(*member.inner);
      return member.inner.get();
    }
    return nullptr;
  }

  void forget(Want& want) {
    for (const std::size_t query : want.queries) (*found_)[query] = FoundPlace();
    for (const Want::Exact& exact : want.exact) (*found_)[exact.query] = FoundPlace();
    for (Want::Member& member : want.members) {
      member.held = false;
      forget(*member.inner);
    }
    for (auto& element : want.elements) forget(*element.second);
  }

  bool object(int depth, Want* want) {
    if (want != nullptr) {
      for (Want::Member& member : want->members) member.held = false;
    }
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    std::string key;
    for (;;) {
      skipSpace();
      const SourcePlace keyAt = here();
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        return fail(pos_ < text_.size() && text_[pos_] == '\0' ? Kind::kNulByte : Kind::kOther);
      }
      key.clear();
      if (!string(want != nullptr ? &key : nullptr) || !expect(':')) return false;
      Want* inner = nullptr;
      bool exactly = false;  // an exact query names this member
      if (want != nullptr) {
        skipSpace();
        for (const Want::Exact& exact : want->exact) {
          if (exact.key != key) continue;
          exactly = true;
          FoundPlace& place = (*found_)[exact.query];
          place.key = keyAt;
          place.value = here();
          place.valueBegin = pos_;
        }
        inner = memberWanted(*want, key);
      }
      if (!value(depth, inner, &keyAt)) return false;
      for (const Want::Exact& exact : exactly ? want->exact : std::vector<Want::Exact>()) {
        if (exact.key == key) (*found_)[exact.query].valueEnd = pos_;
      }
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (!expect(',')) return false;
    }
  }

  bool array(int depth, Want* want) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (std::size_t index = 0;; ++index) {
      Want* inner = nullptr;
      if (want != nullptr) {
        for (auto& element : want->elements) {
          if (element.first == index) inner = element.second.get();
        }
      }
      if (!value(depth, inner, nullptr)) return false;
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      if (!expect(',')) return false;
    }
  }

  // Four hex digits after "\u", or nothing.
  std::optional<std::uint32_t> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[pos_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }

  // A string from its opening quote, decoded as the parser decodes it into out (when set).
  bool string(std::string* out) {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        fail(c == '\0' ? Kind::kNulByte : Kind::kOther);
        return false;
      }
      if (c != '\\') {
        if (out != nullptr) *out += c;
        ++pos_;
        continue;
      }
      std::string ignored;
      std::string& decoded = out != nullptr ? *out : ignored;
      if (++pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          decoded += e;
          break;
        case 'b':
          decoded += '\b';
          break;
        case 'f':
          decoded += '\f';
          break;
        case 'n':
          decoded += '\n';
          break;
        case 'r':
          decoded += '\r';
          break;
        case 't':
          decoded += '\t';
          break;
        case 'u': {
          std::optional<std::uint32_t> code = hex4();
          if (code && *code >= 0xD800 && *code <= 0xDBFF && text_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            const std::optional<std::uint32_t> low = hex4();
            code = low ? 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00) : low;
          }
          if (!code) {
            fail(Kind::kOther);
            return false;
          }
          appendUtf8(decoded, *code);
          break;
        }
        default:
          fail(e == '\0' ? Kind::kNulByte : Kind::kOther);
          return false;
      }
    }
    fail(Kind::kOther);
    return false;
  }

  static bool numberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
  }

  // A number that a double cannot hold is refused: only one with an exponent or with more
  // digits than a double's largest value has can be one.
  bool number(const SourcePlace& at) {
    const std::size_t start = pos_;
    bool exponent = false;
    while (pos_ < text_.size() && numberChar(text_[pos_])) {
      exponent = exponent || text_[pos_] == 'e' || text_[pos_] == 'E';
      ++pos_;
    }
    if (!exponent && pos_ - start < 300) return true;
    const std::string token = text_.substr(start, pos_ - start);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && std::isinf(value)) {
      if (problem_.kind == Kind::kNone) {
        problem_.kind = Kind::kNumberOutOfRange;
        problem_.at = at;
        problem_.token = token;
      }
      return false;
    }
    return true;
  }

  const std::string& text_;
  TextProblem& problem_;
  std::vector<FoundPlace>* found_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
};

}  // namespace

TextProblem textProblemOf(const std::string& text) {
  TextProblem problem;
  problem.kind = wideEncoding(text);
  if (problem.kind != Kind::kNone) {
    problem.at = {1, 1};
    return problem;
  }
  Scanner scanner(text, problem, nullptr);
  scanner.value(0, nullptr, nullptr);
  return problem;
}

std::vector<FoundPlace> locatePlaces(const std::string& text,
                                     const std::vector<PlaceQuery>& queries) {
  std::vector<FoundPlace> found(queries.size());
  if (queries.empty() || wideEncoding(text) != Kind::kNone) return found;
  Want root;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    const PlaceQuery& query = queries[q];
    Want* want = &root;
    for (std::size_t i = 0; i < query.path.size(); ++i) {
      const PathStep& step = query.path[i];
      if (step.index() == 1) {
        want = &want->element(std::get<std::size_t>(step));
      } else if (query.exactLast && i + 1 == query.path.size()) {
        want->exact.push_back({std::get<std::string>(step), q});
        want = nullptr;
        break;
      } else {
        want = &want->member(std::get<std::string>(step));
      }
    }
    if (want != nullptr) want->queries.push_back(q);
  }
  TextProblem problem;
  Scanner scanner(text, problem, &found);
  scanner.value(0, &root, nullptr);
  return found;
}

}  // namespace paramtrans::explain

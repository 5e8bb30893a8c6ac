#include "explain/source/sourceMap.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "jsonio/jsonFile.h"
#include "usercfg/memberLookup.h"

namespace paramtrans::explain {

using jsonio::kMaxJsonDepth;

struct SourceMap::Node {
  struct Member {
    std::string key;
    SourcePlace keyAt;
    std::unique_ptr<Node> value;
  };
  SourcePlace at;
  bool isObject = false;
  std::vector<Member> members;
  std::vector<std::unique_ptr<Node>> elements;
};

namespace {

using Node = SourceMap::Node;
using Kind = TextProblem::Kind;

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

class Scanner {
 public:
  Scanner(const std::string& text, TextProblem& problem) : text_(text), problem_(problem) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = lineStart_ = 3;
  }

  std::unique_ptr<Node> value(int depth) {
    skipSpace();
    if (pos_ >= text_.size()) return fail(Kind::kOther);
    auto node = std::make_unique<Node>();
    node->at = here();
    const char c = text_[pos_];
    if (c == '{' || c == '[') {
      if (depth + 1 > kMaxJsonDepth) return fail(Kind::kTooDeep);
      ++pos_;
      return c == '{' ? object(std::move(node), depth + 1) : array(std::move(node), depth + 1);
    }
    if (c == '"') {
      std::string ignored;
      return string(ignored) ? std::move(node) : nullptr;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number(std::move(node));
    for (const char* literal : {"true", "false", "null"}) {
      const std::string word = literal;
      if (text_.compare(pos_, word.size(), word) == 0) {
        pos_ += word.size();
        return node;
      }
    }
    return fail(c == '\0' ? Kind::kNulByte : Kind::kOther);
  }

 private:
  SourcePlace here() const { return {line_, pos_ - lineStart_ + 1}; }

  std::unique_ptr<Node> fail(Kind kind) {
    if (problem_.kind == Kind::kNone) {
      problem_.kind = kind;
      problem_.at = here();
    }
    return nullptr;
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
    fail(pos_ < text_.size() && text_[pos_] == '\0' ? Kind::kNulByte : Kind::kOther);
    return false;
  }

  std::unique_ptr<Node> object(std::unique_ptr<Node> node, int depth) {
    node->isObject = true;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return node;
    }
    for (;;) {
      skipSpace();
      Node::Member member;
      member.keyAt = here();
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        return fail(pos_ < text_.size() && text_[pos_] == '\0' ? Kind::kNulByte : Kind::kOther);
      }
      if (!string(member.key) || !expect(':')) return nullptr;
      member.value = value(depth);
      if (!member.value) return nullptr;
      node->members.push_back(std::move(member));
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return node;
      }
      if (!expect(',')) return nullptr;
    }
  }

  std::unique_ptr<Node> array(std::unique_ptr<Node> node, int depth) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return node;
    }
    for (;;) {
      std::unique_ptr<Node> element = value(depth);
      if (!element) return nullptr;
      node->elements.push_back(std::move(element));
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return node;
      }
      if (!expect(',')) return nullptr;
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

  // A string from its opening quote, decoded as the parser decodes it.
  bool string(std::string& out) {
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
        out += c;
        ++pos_;
        continue;
      }
      if (++pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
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
          appendUtf8(out, *code);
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

  std::unique_ptr<Node> number(std::unique_ptr<Node> node) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string("+-0123456789.eE").find(text_[pos_]) != std::string::npos &&
           text_[pos_] != '\0') {
      ++pos_;
    }
    const std::string token = text_.substr(start, pos_ - start);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && std::isinf(value)) {
      if (problem_.kind == Kind::kNone) {
        problem_.kind = Kind::kNumberOutOfRange;
        problem_.at = node->at;
        problem_.token = token;
      }
      return nullptr;
    }
    return node;
  }

  const std::string& text_;
  TextProblem& problem_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
};

// The member that the translator's lookup finds for key: of the names equal to it ignoring
// case the one that sorts first, and of the same name given twice the later one, as the
// parsed document holds it.
const Node::Member* memberFor(const Node& object, const std::string& key, bool exact) {
  if (!exact) {
    return usercfg::lookupMember(
        object.members, key,
        [](const Node::Member& member) -> const std::string& { return member.key; });
  }
  const Node::Member* found = nullptr;
  for (const Node::Member& member : object.members) {
    if (member.key == key) found = &member;  // of one name given twice, the later
  }
  return found;
}

}  // namespace

SourceMap::SourceMap(const std::string& text) {
  problem_.kind = wideEncoding(text);
  if (problem_.kind != Kind::kNone) {
    problem_.at = {1, 1};
    return;
  }
  root_ = Scanner(text, problem_).value(0);
}

SourceMap::~SourceMap() = default;
SourceMap::SourceMap(SourceMap&&) noexcept = default;
SourceMap& SourceMap::operator=(SourceMap&&) noexcept = default;

const SourceMap::Node* SourceMap::find(const nlohmann::json& path, SourcePlace* keyPlace,
                                       bool exactLast) const {
  const Node* node = root_.get();
  if (node != nullptr && keyPlace != nullptr) *keyPlace = node->at;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const nlohmann::json& segment = path[i];
    if (node == nullptr) return nullptr;
    if (segment.is_string()) {
      if (!node->isObject) return nullptr;
      const bool exact = exactLast && i + 1 == path.size();
      const Node::Member* member = memberFor(*node, segment.get<std::string>(), exact);
      if (member == nullptr) return nullptr;
      if (keyPlace != nullptr) *keyPlace = member->keyAt;
      node = member->value.get();
    } else if (segment.is_number_unsigned()) {
      const std::size_t index = segment.get<std::size_t>();
      if (node->isObject || index >= node->elements.size()) return nullptr;
      node = node->elements[index].get();
      if (keyPlace != nullptr) *keyPlace = node->at;
    } else {
      return nullptr;
    }
  }
  return node;
}

std::optional<SourcePlace> SourceMap::keyAt(const nlohmann::json& path, bool exactLast) const {
  SourcePlace place;
  if (find(path, &place, exactLast) == nullptr) return std::nullopt;
  return place;
}

std::optional<SourcePlace> SourceMap::valueAt(const nlohmann::json& path) const {
  const Node* node = find(path, nullptr, false);
  if (node == nullptr) return std::nullopt;
  return node->at;
}

}  // namespace paramtrans::explain

#include "settings/documentText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "jsonio/jsonInternals.h"

namespace paramtrans::settings {

namespace {

using Serializer = paramtrans::jsonio::JsonSerializer;

// The most members an object may have to be sorted in place by insertion.
constexpr std::ptrdiff_t kShortObject = 32;

// A key that the serializer would write unchanged between its quotes.
bool isPlainKey(std::string_view key) {
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

// Appends count spaces: copied from a run of them, which costs less than filling them in.
void appendSpaces(std::string& out, std::size_t count) {
  static constexpr char kSpaces[] =
      "                                                                ";
  constexpr std::size_t kRun = sizeof kSpaces - 1;
  for (; count > kRun; count -= kRun) out.append(kSpaces, kRun);
  out.append(kSpaces, count);
}

// The longest text the serializer gives for a double: a sign, 17 significant digits, the
// point and an exponent of three digits with its sign ("-1.7976931348623157e+308").
constexpr std::size_t kLongestDouble = 24;

std::size_t digitsOf(std::uint64_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The bytes of a string between its quotes, as the serializer escapes it (UTF-8 passes as it
// is; a text that is not UTF-8 raises its error before anything is counted against this).
std::size_t escapedSize(std::string_view text) {
  std::size_t size = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      size += 2;
    } else if (byte < 0x20) {
      size += 6;  // \u00XX
    } else {
      size += 1;
    }
  }
  return size;
}

// The most bytes of a double's text. A whole number below 10^15 is written in full with ".0",
// anything else with the digits it needs, at most kLongestDouble.
std::size_t doubleSizeBound(double value) {
  if (!std::isfinite(value)) return 4;  // null
  const double magnitude = std::fabs(value);
  const std::size_t sign = std::signbit(value) ? 1 : 0;
  if (magnitude < 1e15 && std::floor(magnitude) == magnitude) {
    return sign + digitsOf(static_cast<std::uint64_t>(magnitude)) + 2;
  }
  return kLongestDouble;
}

// The most bytes of a value's text as the serializer indents it, the value starting at
// indent spaces.
std::size_t valueSizeBound(const Json& value, unsigned indent) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return 4;
    case Json::value_t::boolean:
      return 5;
    case Json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      const std::uint64_t magnitude =
          number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
      return (number < 0 ? 1 : 0) + digitsOf(magnitude);
    }
    case Json::value_t::number_unsigned:
      return digitsOf(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return doubleSizeBound(value.get<double>());
    case Json::value_t::string:
      return 2 + escapedSize(value.get_ref<const std::string&>());
    case Json::value_t::array:
    case Json::value_t::object: {
      if (value.empty()) return 2;
      // "{\n", each member on a line of its own ending in ",\n" (the last one without the
      // comma), the indent and "}".
      const unsigned inner = indent + kDocumentIndent;
      std::size_t size = 2 + indent;
      for (auto it = value.begin(); it != value.end(); ++it) {
        size += inner + valueSizeBound(it.value(), inner) + 2;
        if (value.is_object()) size += 2 + escapedSize(it.key()) + 2;
      }
      return size;
    }
    case Json::value_t::binary:
      break;
  }
  // No record stores bytes; count them by writing them.
  return value.dump(static_cast<int>(kDocumentIndent)).size() + indent;
}

}  // namespace

struct DocumentParts::Output {
  explicit Output(std::string& text)
      : out(text),
        serializer(paramtrans::jsonio::JsonStringOutput(text), ' ', Json::error_handler_t::strict) {
    order.reserve(64);
  }

  // "key": as the serializer writes it.
  void key(std::string_view key) {
    if (!isPlainKey(key)) {
      serializer.dump(Json(std::string(key)), false, false, 0);
      out += ": ";
      return;
    }
    // "key": in one step: a document has hundreds of keys.
    const std::size_t at = out.size();
    out.resize(at + key.size() + 4);
    char* place = &out[at];
    *place++ = '"';
    std::memcpy(place, key.data(), key.size());
    std::memcpy(place + key.size(), "\": ", 3);
  }

  std::string& out;
  Serializer serializer;
  std::vector<std::size_t> order;
};

DocumentParts::DocumentParts() {
  parts_.push_back({}, Kind::kObject).end = 1;
}

std::size_t DocumentParts::open(std::string_view key, Kind kind) {
  parts_.push_back(key, kind).end = 0;
  return parts_.size() - 1;
}

void DocumentParts::close(std::size_t at, WhenEmpty whenEmpty) {
  const bool empty = parts_.size() == at + 1;
  if (empty && whenEmpty == WhenEmpty::kDropped) {
    parts_.pop_back();
    return;
  }
  if (empty) parts_[at].kind = Kind::kNull;
  parts_[at].end = parts_.size();
}

void DocumentParts::value(std::string_view key, Json value) {
  Part& part = parts_.push_back(key, Kind::kValue);
  part.value = std::move(value);
  part.end = parts_.size();
}

std::string DocumentParts::text() const {
  std::string out;
  if (parts_.size() == 1) {
    out = "null";
    return out;
  }
  out.reserve(textSizeBound());
  Output output(out);
  write(0, 0, output);
  return out;
}

void DocumentParts::write(std::size_t at, unsigned indent, Output& output) const {
  std::string& out = output.out;
  Serializer& serializer = output.serializer;
  std::vector<std::size_t>& order = output.order;
  const Part& part = parts_[at];
  switch (part.kind) {
    case Kind::kValue:
      serializer.dump(part.value, true, false, kDocumentIndent, indent);
      return;
    case Kind::kNull:
      out += "null";
      return;
    case Kind::kObject:
    case Kind::kArray:
      break;
  }

  // The parts directly inside this one, noted at the end of order (the parts inside them
  // note theirs after these and take them off again): each part's end leads to the next.
  // Everything written lies inside the root.
  const std::size_t end = at == 0 ? parts_.size() : part.end;
  const std::size_t first = order.size();
  for (std::size_t i = at + 1; i < end; i = parts_[i].end) order.push_back(i);
  const std::size_t last = order.size();
  if (part.kind == Kind::kObject) {
    // Ascending keys, as the library's objects hold them; parts under one key stay in the
    // order they were written.
    const auto begin = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto byKey = [&](std::size_t a, std::size_t b) { return parts_[a].key < parts_[b].key; };
    if (order.end() - begin > kShortObject) {
      std::stable_sort(begin, order.end(), byKey);
    } else {
      // A few members, mostly in order already: an insertion sort, which is stable and needs
      // none of the buffer that std::stable_sort allocates at every call.
      for (auto i = begin + 1; i < order.end(); ++i) {
        const std::size_t part = *i;
        auto j = i;
        for (; j != begin && byKey(part, *(j - 1)); --j) *j = *(j - 1);
        *j = part;
      }
    }
  }
  if (first == last) {
    out += part.kind == Kind::kObject ? "{}" : "[]";
    return;
  }

  const unsigned innerIndent = indent + kDocumentIndent;
  out += part.kind == Kind::kObject ? "{\n" : "[\n";
  for (std::size_t n = first; n < last;) {
    const std::size_t inner = order[n];
    // A key written more than once (a section opened again, a member stored again) holds
    // what the document would: the parts applied in turn to one member.
    std::size_t next = n + 1;
    if (part.kind == Kind::kObject) {
      while (next < last && parts_[order[next]].key == parts_[inner].key) ++next;
    }
    appendSpaces(out, innerIndent);
    if (part.kind == Kind::kObject) output.key(parts_[inner].key);
    if (next == n + 1) {
      write(inner, innerIndent, output);
    } else {
      Json member;
      for (std::size_t k = n; k < next; ++k) apply(order[k], member);
      serializer.dump(member, true, false, kDocumentIndent, innerIndent);
    }
    n = next;
    out += n < last ? ",\n" : "\n";
  }
  order.resize(first);
  appendSpaces(out, indent);
  out += part.kind == Kind::kObject ? '}' : ']';
}

std::size_t DocumentParts::textSizeBound() const {
  return parts_.size() == 1 ? 4 : boundOf(0, 0);
}

// The parts inside an object or array are counted as they lie, unsorted: the order does not
// change the size. Parts under one key are counted each as a member of its own, which is more
// than the one member they make together.
std::size_t DocumentParts::boundOf(std::size_t at, unsigned indent) const {
  const Part& part = parts_[at];
  switch (part.kind) {
    case Kind::kValue:
      return valueSizeBound(part.value, indent);
    case Kind::kNull:
      return 4;
    case Kind::kObject:
    case Kind::kArray:
      break;
  }
  const std::size_t end = at == 0 ? parts_.size() : part.end;
  if (at + 1 == end) return 2;
  // As a value's members, in valueSizeBound.
  const unsigned inner = indent + kDocumentIndent;
  std::size_t size = 2 + indent;
  for (std::size_t i = at + 1; i < end; i = parts_[i].end) {
    size += inner + boundOf(i, inner) + 2;
    if (part.kind == Kind::kObject) size += 2 + escapedSize(parts_[i].key) + 2;
  }
  return size;
}

void DocumentParts::apply(std::size_t at, Json& slot) const {
  const Part& part = parts_[at];
  switch (part.kind) {
    case Kind::kValue:
      slot = part.value;
      return;
    case Kind::kNull:
      return;  // a member or element that nothing was written into: it stays as it was
    case Kind::kArray: {
      Json elements = Json::array();
      for (std::size_t i = at + 1; i < part.end; i = parts_[i].end) {
        Json element;
        apply(i, element);
        elements.push_back(std::move(element));
      }
      slot = std::move(elements);
      return;
    }
    case Kind::kObject:
      for (std::size_t i = at + 1; i < part.end; i = parts_[i].end) {
        apply(i, slot[std::string(parts_[i].key)]);
      }
      return;
  }
}

}  // namespace paramtrans::settings

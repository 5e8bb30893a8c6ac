#pragma once

#include <iterator>
#include <string_view>

#include "text/asciiCase.h"

// The member lookup's rule, the one every reader of a user config follows, whatever it reads
// from (a parsed document, the parser's events, the text's own scan): a member answers a key
// when its name equals the key ignoring ASCII case; of the members that answer, the one whose
// name sorts first in byte order is found (upper-case letters before lower-case ones), and of
// one name given twice the later, as the parsed document keeps it.

namespace paramtrans::usercfg {

// Whether a member named name answers a lookup of key.
inline bool answersKey(std::string_view name, std::string_view key) {
  return text::equalsIgnoreCaseAscii(name, key);
}

// Whether a member named name, met after one named held that answered the same key, is found
// in its place.
inline bool foundInstead(std::string_view name, std::string_view held) {
  return name <= held;
}

// The member of members (in text order, or in the document's sorted order) that the lookup
// finds for key, or nullptr; nameOf gives a member's name.
template <class Members, class NameOf>
auto lookupMember(const Members& members, std::string_view key, NameOf nameOf)
    -> decltype(&*std::begin(members)) {
  decltype(&*std::begin(members)) found = nullptr;
  for (const auto& member : members) {
    if (!answersKey(nameOf(member), key)) continue;
    if (found == nullptr || foundInstead(nameOf(member), nameOf(*found))) found = &member;
  }
  return found;
}

}  // namespace paramtrans::usercfg

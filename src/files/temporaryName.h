#pragma once

#include <cstdint>
#include <random>
#include <string>

// The names of a save's temporary files: drawing one, and telling one from any other name.
namespace paramtrans::files {

// The name of a temporary file to create exclusively: prefix, then four groups of four random
// hex digits and ".tmp". A clash is unlikely and is met by drawing another name with
// afterClash set.
//
// The digits come from an engine of the thread's own, seeded once from the system's random
// source: opening that source costs microseconds, a noticeable part of a save. Two processes
// may draw the same names (a child forked with a copy of the engine); the exclusive create
// refuses the second, and the first clash seeds the engine afresh.
inline std::string temporaryName(const std::string& prefix, bool afterClash) {
  const auto freshSeed = [] {
    std::random_device source;
    return (static_cast<std::uint64_t>(source()) << 32) ^ source();
  };
  thread_local std::mt19937_64 engine(freshSeed());
  if (afterClash) engine.seed(freshSeed());

  static const char kDigits[] = "0123456789abcdef";
  const std::uint64_t bits = engine();
  std::string name = prefix;
  name.reserve(prefix.size() + 23);
  for (int digit = 0; digit < 16; ++digit) {
    if (digit > 0 && digit % 4 == 0) name += '-';
    name += kDigits[(bits >> (4 * digit)) & 0xF];
  }
  name += ".tmp";
  return name;
}

// The name of a temporary file of a save of the document named document: "." + document + "."
// + four groups of four hex digits + ".tmp".
bool isTemporaryNameOf(const std::string& name, const std::string& document);

}  // namespace paramtrans::files

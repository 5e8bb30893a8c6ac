#pragma once

#include <cstddef>

// The names the reports give the values of an enumeration, as a table of {value, name}: each
// name is written once, beside its enumerator, and read from there. Each enumeration so named
// ends with kLast, an alias of its last enumerator, so that every value can be walked.
namespace paramtrans::explain {

template <typename Enum>
struct EnumName {
  Enum value;
  const char* name;
};

// The name of value in table; "" for a value the table lacks.
template <typename Enum, std::size_t N>
constexpr const char* nameIn(const EnumName<Enum> (&table)[N], Enum value) {
  for (const EnumName<Enum>& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return "";
}

}  // namespace paramtrans::explain

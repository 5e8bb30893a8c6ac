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

// The entry of value in table (of EnumName or of any entry with a value and a name), or
// nullptr for a value the table lacks.
template <typename Entry, std::size_t N, typename Enum>
constexpr const Entry* entryIn(const Entry (&table)[N], Enum value) {
  for (const Entry& entry : table) {
    if (entry.value == value) return &entry;
  }
  return nullptr;
}

// The name of value in table; "" for a value the table lacks.
template <typename Entry, std::size_t N, typename Enum>
constexpr const char* nameIn(const Entry (&table)[N], Enum value) {
  const Entry* entry = entryIn(table, value);
  return entry == nullptr ? "" : entry->name;
}

}  // namespace paramtrans::explain

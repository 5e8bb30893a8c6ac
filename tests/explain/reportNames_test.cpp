// The names the reports give their enumerations' values, over each table: every enumerator has
// exactly one name, and no two enumerators share one, so a reader of the JSON report or of the
// driver's codes can tell every value from every other.
#include <cstddef>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "explain/report/report.h"

namespace {

template <typename Entry, std::size_t N>
void expectOneNameEach(const Entry (&table)[N]) {
  using Enum = decltype(Entry::value);
  const auto last = static_cast<std::size_t>(Enum::kLast);
  for (std::size_t value = 0; value <= last; ++value) {
    std::size_t entries = 0;
    for (const Entry& entry : table) {
      if (static_cast<std::size_t>(entry.value) == value) ++entries;
    }
    EXPECT_EQ(entries, 1u) << "enumerator " << value;
  }
  EXPECT_EQ(N, last + 1) << "entries for values past the last enumerator";
  std::map<std::string, std::size_t> values;
  for (const Entry& entry : table) {
    EXPECT_STRNE(entry.name, "") << "enumerator " << static_cast<std::size_t>(entry.value);
    const auto [at, added] = values.emplace(entry.name, static_cast<std::size_t>(entry.value));
    EXPECT_TRUE(added) << "\"" << entry.name << "\" names enumerators " << at->second << " and "
                       << static_cast<std::size_t>(entry.value);
  }
}

}  // namespace

TEST(ReportNames, EveryEnumeratorHasOneNameOfItsOwn) {
  {
    SCOPED_TRACE("Reason");
    expectOneNameEach(paramtrans::explain::kReasonNames);
  }
  {
    SCOPED_TRACE("NotCarriedReason");
    expectOneNameEach(paramtrans::explain::kNotCarriedReasonNames);
  }
  {
    SCOPED_TRACE("LoadState");
    expectOneNameEach(paramtrans::explain::kLoadStateNames);
  }
  {
    SCOPED_TRACE("ChangeKind");
    expectOneNameEach(paramtrans::explain::kChangeKindNames);
  }
  {
    SCOPED_TRACE("Severity");
    expectOneNameEach(paramtrans::explain::kSeverityNames);
  }
}

// Each reason's rule in a SARIF log is described by a text of its own.
TEST(ReportNames, EveryReasonHasASummaryOfItsOwn) {
  std::map<std::string, std::string> names;
  for (const paramtrans::explain::ReasonEntry& entry : paramtrans::explain::kReasonNames) {
    EXPECT_STRNE(entry.summary, "") << entry.name;
    const auto [at, added] = names.emplace(entry.summary, entry.name);
    EXPECT_TRUE(added) << "\"" << entry.summary << "\" describes " << at->second << " and "
                       << entry.name;
  }
}

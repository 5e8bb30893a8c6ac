#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explain/documents/recordComparison.h"
#include "explain/report/report.h"
#include "explain/tables/variantTables.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// What each given parameter and switch of a user config reached, for `paramtrans --explain`:
// the targets that the conversion told it wrote for a parameter, and what a run without the
// parameter (or with its switch off) does not write, each with the value written.

namespace paramtrans::explain {

using convert::ParamSpec;
using convert::SubSectionSpec;
using usercfg::ParamNode;

using settings::InspectSettings;
using settings::LearnSettings;

// What the conversion told of one parameter: a write of a target (at a rank, from a child of
// a ranked list) or a skip and why.
// A long list tells millions of these: the key path, kept only when asked for, is held apart.
struct Told {
  bool wrote = false;
  paramtrans::convert::Skip why = paramtrans::convert::Skip::kNotUsable;
  std::int32_t rank = 0;
  std::size_t child = 0;
  // The user's number, when it is past the range of the setting written, and that range.
  std::optional<double> clamped;
  const char* range = nullptr;
  // Of a write, withPaths: one for all the writes of a target.
  std::shared_ptr<const paramtrans::settings::FieldPath> path;
};

template <class Record>
using ToldByParam = std::map<const ParamSpec<Record>*, std::vector<Told>>;

// Runs the variant's conversion of record over after and afterLearn, as the import does, and
// returns what it told of each parameter. withPaths: whether to keep the key path of each target
// written, which only what each parameter set needs (a path is costly to make, and a long list
// writes many).
template <class Record>
ToldByParam<Record> runTraced(const Record& record, InspectSettings& after,
                              LearnSettings& afterLearn, bool withPaths);

template <class Record>
const std::vector<Told>& toldOf(const ToldByParam<Record>& told, const ParamSpec<Record>& param) {
  static const std::vector<Told> kNothing;
  const auto it = told.find(&param);
  return it == told.end() ? kNothing : it->second;
}

template <class Record>
class ParameterReach {
  using Tables = VariantTables<Record>;

 public:
  // record as read, loaded the inspect settings as loaded, after and afterLearn the settings
  // that the run wrote; each use is added to used. A run without a parameter or with a switch
  // off changes record in place for its run and puts it back, so that record is as given
  // between the calls.
  ParameterReach(Record& record, const InspectSettings& loaded, const InspectSettings& after,
                 const LearnSettings& afterLearn, const ToldByParam<Record>& told,
                 std::vector<Use>& used);

  // What a sub-section's "Enable" (a boolean) set: its switches and, when true, what the flag
  // reaches beyond its own parameters' settings and the criterion entries.
  void switchUse(const Location& at, bool enable, const SubSectionSpec<Record>& sub,
                 const std::vector<std::string>& switches);

  // What a usable parameter set, node being its node.
  void paramUse(const Location& at, const ParamNode& node, const ParamSpec<Record>& param,
                const ParamRole& role);

 private:
  // What the settings hold that a run with slot of the record set to value does not write.
  template <class Field>
  std::vector<std::string> reachedBy(Field& slot, Field value);
  SetItem setItem(const std::string& key, const Json* given) const;
  std::string rankKey(const paramtrans::settings::FieldPath& path, std::int32_t rank) const;
  // given: the parameter's number, which a setting may hold rounded to a float.
  void addUsed(const Location& at, const std::string& node, std::vector<std::string> keys,
               const std::vector<std::string>& reached, bool learn, const std::string& by,
               const Json* given = nullptr);

  Record& record_;
  const InspectSettings& loaded_;
  const InspectSettings& after_;
  const ToldByParam<Record>& told_;
  std::vector<Use>& used_;
  // after's outline and afterLearn as walked once, where a key's value is found (a key inside a
  // list's element from a tape of the whole record, made then). They point into the two
  // records, which stay as they are while this lives.
  RecordTape afterTape_;
  RecordTape afterLearnTape_;
};

}  // namespace paramtrans::explain

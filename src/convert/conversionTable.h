#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "convert/enumWords.h"
#include "convert/treeReader.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "usercfg/ParamNode.h"

// The vocabulary of both variants' conversions. A conversion is a table of steps that one
// walker runs in order. A step may hang on a sub-section's "Enable"; it writes its switches
// with that flag in every case and, when the flag is true (or the step has none), runs its
// named procedure and then its values. A value takes one parameter of the variant's record and
// writes, by one rule, the settings it targets.
//
// Each name is written once. A step names its parameter and sub-section by the variant's token
// for it (convert/treeReader.h: parameter<...>, flagAt<...>), the same token that the tree's
// row names: the tree knows its section, sub-section and key, the token its member and node
// kind, and the kind decides how the value is read (a DOUBLE gives one target, a DOUBLE_RANGE
// two, low then high, an ENUM its word's value to each target, a ranked list each child to the
// entry of its rank). A factory takes only tokens of the kinds it reads, so that a step that
// would read a parameter by another kind does not compile. A step names its setting by a typed
// target alone: the field lists know its key path (see keyPathOf).
//
// A table's learn values write the learn settings from DOUBLE parameters; they run after the
// steps when the walker is given the learn settings.

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;
using settings::NickProtElement;
using usercfg::asArrayNode;
using usercfg::asDoubleNode;
using usercfg::asDoubleRangeNode;
using usercfg::asEnumNode;
using usercfg::ParamNodePtr;

// The copper and paper configs give lengths in thousandths of the settings' unit.
inline constexpr double kLengthScale = 1000.0;

// The rank of the criterion entry that a value of a single node (not a ranked list) writes.
inline constexpr std::int32_t kScalarRank = 0;

// How a value becomes what its setting stores (v: the node's number, f: rounding to float).
enum class Rule : unsigned char {
  kThroughFloat,   // double f(v), widened back
  kThousandth,     // double v / 1000, not rounded
  kAsGiven,        // double v, neither scaled nor rounded
  kFloat,          // float f(v)
  kLength,         // float f(v / 1000)
  kArea,           // float f(v / 1000 / 1000)
  kOneMinusFloat,  // float 1 - f(v), subtracted in float
  kFloatMinusOne,  // float f(v) - 1, subtracted in float
  kTruncate,       // int32 toward zero, clamped to the range
  kWord,           // int32 the value of the enum text's word among the value's words
};

using RuleValue = std::variant<double, float, std::int32_t>;

// The type of value each rule produces, as its alternative of RuleValue; a target of another
// type does not take it.
constexpr std::size_t ruleOutputIndex(Rule rule) {
  switch (rule) {
    case Rule::kThroughFloat:
    case Rule::kThousandth:
    case Rule::kAsGiven:
      return 0;
    case Rule::kFloat:
    case Rule::kLength:
    case Rule::kArea:
    case Rule::kOneMinusFloat:
    case Rule::kFloatMinusOne:
      return 1;
    case Rule::kTruncate:
    case Rule::kWord:
      break;
  }
  return 2;
}
template <Rule R>
using RuleOutput = std::variant_alternative_t<ruleOutputIndex(R), RuleValue>;

// The value a number rule (every rule but kWord) makes of v.
RuleValue numberRuleValue(Rule rule, double v);

// A field of the inspect settings holding values of type T. For a field of a criterion entry,
// taking it takes the entry of the rank given (inserting a new one) and, for a field of a list
// element, first leaves that list exactly one element; other fields ignore the rank.
template <typename T>
struct Target {
  using Value = T;
  std::optional<T>& (*field)(InspectSettings&, std::int32_t rank);
};

using AnyTarget = std::variant<Target<double>, Target<float>, Target<std::int32_t>>;

// A field of the learn settings holding a double.
struct LearnTarget {
  std::optional<double>& (*field)(LearnSettings&);
};

namespace table_detail {

using tree_detail::follow;

template <auto... Path>
using FieldAt =
    std::remove_reference_t<decltype(follow<Path...>(std::declval<InspectSettings&>()))>;

template <auto... Path>
auto& settingField(InspectSettings& s, std::int32_t) {
  return follow<Path...>(s);
}

template <auto Detector, auto... Path>
auto& entryField(InspectSettings& s, std::int32_t rank) {
  return follow<Path...>((s.*Detector).criterions[rank]);
}

template <auto Detector, auto List, auto... Path>
auto& elementField(InspectSettings& s, std::int32_t rank) {
  auto& entry = (s.*Detector).criterions[rank];
  using Entry = std::decay_t<decltype(entry)>;
  auto& list = entry.*List;
  using Element = typename std::decay_t<decltype(list)>::value_type;
  if (list.size() > 1) list.erase(list.begin() + 1, list.end());
  if (list.empty()) {
    if constexpr (std::is_same_v<Element, NickProtElement>) {
      list.push_back(Entry::newNickProtElement());
    } else {
      list.push_back(Entry::newSizeElement());
    }
  }
  return follow<Path...>(list.front());
}

template <auto... Path>
auto& learnField(LearnSettings& s) {
  return follow<Path...>(s);
}

template <typename Field>
struct TargetOf;
template <typename T>
struct TargetOf<std::optional<T>> {
  using Type = Target<T>;
};

}  // namespace table_detail

// A field of the settings by its members: setting<&IS::summerize, &IS::Summerize::mode>.
template <auto... Path>
inline constexpr typename table_detail::TargetOf<table_detail::FieldAt<Path...>>::Type setting{
    &table_detail::settingField<Path...>};

// A field of a detector's criterion entry: entry<&IS::lineDetector,
// &LineCriterion::minSizeAbsolute>.
template <auto Detector, auto... Path>
inline constexpr auto entry =
    Target<typename std::decay_t<decltype(table_detail::entryField<Detector, Path...>(
        std::declval<InspectSettings&>(), 0))>::value_type>{
        &table_detail::entryField<Detector, Path...>};

// A field of the first element of a list of a detector's criterion entry, the list left with
// that element alone (an empty one gets an element with the list's element defaults):
// element<&IS::lineDetector, &LineCriterion::minSize, &SizeElement::ratio>.
template <auto Detector, auto List, auto... Path>
inline constexpr auto element =
    Target<typename std::decay_t<decltype(table_detail::elementField<Detector, List, Path...>(
        std::declval<InspectSettings&>(), 0))>::value_type>{
        &table_detail::elementField<Detector, List, Path...>};

// A field of the learn settings by its members:
// learnSetting<&LearnSettings::binarization, &LearnSettings::Binarization::relativeLowThresh>.
template <auto... Path>
inline constexpr LearnTarget learnSetting{&table_detail::learnField<Path...>};

template <class Record>
class ProcedureReport;

// A named procedure: logic rather than a mapping, run with the step's values. It tells report
// each field it writes. words: the enum words it looks up in its sub-section's parameters.
template <class Record>
struct Procedure {
  void (*run)(InspectSettings&, const Record&, const ProcedureReport<Record>&) = nullptr;
  const char* name = nullptr;
  const std::vector<EnumWord>* words = nullptr;
};

template <class Record>
using ParamRef = const ParamNodePtr& (*)(const Record&);
template <class Record>
using FlagRef = const bool& (*)(const Record&);

// One parameter of a step and the settings it goes to.
template <class Record>
struct Value {
  ParamRef<Record> param;
  Rule rule;
  std::vector<AnyTarget> targets;
  const std::vector<EnumWord>* words = nullptr;  // kWord's words
  // Its entry in the variant's tree, found when the table is built.
  const ParamSpec<Record>* treeParam = nullptr;
};

// A DOUBLE parameter that goes to a learn setting.
template <class Record>
struct LearnValue {
  ParamRef<Record> param;
  Rule rule;
  LearnTarget target;
  const ParamSpec<Record>* treeParam = nullptr;
};

template <class Record>
struct Step {
  FlagRef<Record> flag = nullptr;  // a sub-section's "Enable"; null: the step always runs
  std::vector<Target<bool>> switches;
  std::vector<Value<Record>> values;
  Procedure<Record> procedure = {};
  // Where the flag sits in the tree, filled on building; null for a step without a flag.
  const SectionSpec<Record>* section = nullptr;
  const SubSectionSpec<Record>* subSection = nullptr;
};

// The factories of a variant's table. Each accepts only targets of the type its rule produces,
// so that a rule and a field of different types do not compile, and, given a parameter's
// token, only parameters of the kinds it reads. A parameter given by a bare accessor is checked
// against its kind when the table is built instead.
template <class Record>
struct TableOf {
  using Param = ParamRef<Record>;
  template <ParamUse Use>
  using Token = ParamOf<Record, Use>;

  // A DOUBLE parameter, or each child of a ranked list to the entry of its rank.
  template <Rule R, ParamUse Use>
  static Value<Record> value(Token<Use> param, Target<RuleOutput<R>> target) {
    static_assert(Use == ParamUse::kDouble || Use == ParamUse::kRankedList,
                  "value() reads a DOUBLE parameter or a ranked list");
    return value<R>(param.read, target);
  }
  template <Rule R>
  static Value<Record> value(Param param, Target<RuleOutput<R>> target) {
    static_assert(R != Rule::kWord, "a word value names its words: use word()");
    return {param, R, {target}};
  }

  // A DOUBLE_RANGE parameter: its low value to low, its high value to high.
  template <Rule R, ParamUse Use>
  static Value<Record> range(Token<Use> param, Target<RuleOutput<R>> low,
                             Target<RuleOutput<R>> high) {
    static_assert(Use == ParamUse::kDoubleRange, "range() reads a DOUBLE_RANGE parameter");
    return range<R>(param.read, low, high);
  }
  template <Rule R>
  static Value<Record> range(Param param, Target<RuleOutput<R>> low, Target<RuleOutput<R>> high) {
    static_assert(R != Rule::kWord, "a word value names its words: use word()");
    return {param, R, {low, high}};
  }

  // An ENUM parameter: its word's value among words.
  template <ParamUse Use>
  static Value<Record> word(Token<Use> param, const std::vector<EnumWord>& words,
                            Target<std::int32_t> target) {
    static_assert(Use == ParamUse::kEnum, "word() reads an ENUM parameter");
    return word(param.read, words, target);
  }
  static Value<Record> word(Param param, const std::vector<EnumWord>& words,
                            Target<std::int32_t> target) {
    return {param, Rule::kWord, {target}, &words};
  }

  // A DOUBLE parameter into a learn setting.
  template <Rule R, ParamUse Use>
  static LearnValue<Record> learn(Token<Use> param, LearnTarget target) {
    static_assert(Use == ParamUse::kDouble, "learn() reads a DOUBLE parameter");
    static_assert(std::is_same_v<RuleOutput<R>, double>, "a learn setting holds a double");
    return {param.read, R, target};
  }
};

// The steps of a variant and its learn values, with their parameters and flags found in its
// tree. A member that the tree does not hold, or a value that does not fit the kind the tree
// gives its parameter, is a fault of the table: it raises std::logic_error when the table is
// built.
template <class Record>
class ConversionTable {
 public:
  ConversionTable(const TreeSpec<Record>& tree, std::vector<Step<Record>> steps,
                  std::vector<LearnValue<Record>> learnValues = {})
      : tree_(&tree), steps_(std::move(steps)), learnValues_(std::move(learnValues)) {
    Record probe{};
    for (Step<Record>& step : steps_) {
      if (step.flag != nullptr) findFlag(probe, step);
      for (Value<Record>& value : step.values) {
        value.treeParam = &findParam(probe, value.param);
        if (!fits(value)) throw std::logic_error("a step's value does not fit its parameter");
      }
    }
    for (LearnValue<Record>& value : learnValues_) {
      value.treeParam = &findParam(probe, value.param);
      if (value.treeParam->use != ParamUse::kDouble) {
        throw std::logic_error("a learn value's parameter is no DOUBLE");
      }
    }
  }

  const TreeSpec<Record>& tree() const { return *tree_; }
  const std::vector<Step<Record>>& steps() const { return steps_; }
  const std::vector<LearnValue<Record>>& learnValues() const { return learnValues_; }

 private:
  // Whether the walker can read value by the kind its parameter has: the factory's rule and
  // targets, as the kind needs them.
  static bool fits(const Value<Record>& value) {
    const bool word = value.rule == Rule::kWord;
    switch (value.treeParam->use) {
      case ParamUse::kDouble:
      case ParamUse::kRankedList:
        return !word && value.targets.size() == 1;
      case ParamUse::kDoubleRange:
        return !word && value.targets.size() == 2;
      case ParamUse::kEnum:
        return word && value.words != nullptr && !value.targets.empty();
      case ParamUse::kRangeList:
      case ParamUse::kUnused:
        break;
    }
    return false;
  }

  // The tree's members are found by their place in one record.
  void findFlag(Record& probe, Step<Record>& step) const {
    for (const SectionSpec<Record>& section : *tree_) {
      for (const SubSectionSpec<Record>& sub : section.subSections) {
        if (&sub.flag(probe) != &step.flag(probe)) continue;
        step.section = &section;
        step.subSection = &sub;
        return;
      }
    }
    throw std::logic_error("a step's flag is no sub-section of the tree");
  }

  const ParamSpec<Record>& findParam(Record& probe, ParamRef<Record> param) const {
    for (const SectionSpec<Record>& section : *tree_) {
      for (const SectionItem<Record>& item : section.items()) {
        if (item.param != nullptr) {
          if (&item.param->member(probe) == &param(probe)) return *item.param;
          continue;
        }
        for (const ParamSpec<Record>& p : item.sub->params) {
          if (&p.member(probe) == &param(probe)) return p;
        }
      }
    }
    throw std::logic_error("a step's parameter is not in the tree");
  }

  const TreeSpec<Record>* tree_;
  std::vector<Step<Record>> steps_;
  std::vector<LearnValue<Record>> learnValues_;
};

// The rank value that the settings' rank table gives a rank name, ignoring ASCII case, or
// kNoRankValue when the table has no such name.
inline constexpr std::int32_t kNoRankValue = -100;
std::int32_t findRankValue(const InspectSettings& settings, const std::string& rankName);

// Writes a rule's value into target at rank.
void store(InspectSettings& settings, const AnyTarget& target, std::int32_t rank,
           const RuleValue& value);

// Why a value, or one child of a ranked list, wrote nothing.
enum class Skip : unsigned char {
  kNotUsable,       // the node is not usable as the kind its parameter needs
  kUnknownWord,     // an enum text that names none of the value's words
  kChildNotUsable,  // a child of a ranked list that is no usable DOUBLE
  kUnknownRank,     // a child whose rank the settings' rank table does not name
};

// What the walker does, told as it happens, for whoever explains a conversion. Each call does
// nothing unless overridden. child: the index of a ranked list's child, else 0.
template <class Record>
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  virtual void switchWritten(const Step<Record>& /*step*/, const Target<bool>& /*target*/,
                             bool /*value*/) {}
  // A step whose flag is false: its procedure and values do not run.
  virtual void stepOff(const Step<Record>& /*step*/) {}
  virtual void wrote(const Step<Record>& /*step*/, const Value<Record>& /*value*/,
                     const AnyTarget& /*target*/, std::int32_t /*rank*/, std::size_t /*child*/) {}
  virtual void skipped(const Step<Record>& /*step*/, const Value<Record>& /*value*/, Skip /*why*/,
                       std::size_t /*child*/) {}
  // A field of the settings walked that a named procedure wrote.
  virtual void procedureWrote(const Step<Record>& /*step*/, const void* /*field*/) {}
};

// How a named procedure reports the fields it writes.
template <class Record>
class ProcedureReport {
 public:
  ProcedureReport(ConversionObserver<Record>* observer, const Step<Record>& step)
      : observer_(observer), step_(&step) {}
  void wrote(const void* field) const {
    if (observer_ != nullptr) observer_->procedureWrote(*step_, field);
  }

 private:
  ConversionObserver<Record>* observer_;
  const Step<Record>* step_;
};

// Runs one value of a step: reads its node by the kind the tree gives it and writes its
// targets; a node not usable as that kind, a word not listed or a child of an unknown rank
// writes nothing.
template <class Record>
void applyValue(InspectSettings& settings, const Record& config, const Step<Record>& step,
                const Value<Record>& value, ConversionObserver<Record>* observer) {
  const auto write = [&](const AnyTarget& target, std::int32_t rank, const RuleValue& made,
                         std::size_t child) {
    store(settings, target, rank, made);
    if (observer != nullptr) observer->wrote(step, value, target, rank, child);
  };
  const auto skip = [&](Skip why, std::size_t child) {
    if (observer != nullptr) observer->skipped(step, value, why, child);
  };
  const ParamNodePtr& node = value.param(config);
  switch (value.treeParam->use) {
    case ParamUse::kDouble:
      if (const auto d = asDoubleNode(node)) {
        write(value.targets.at(0), kScalarRank, numberRuleValue(value.rule, d->value), 0);
      } else {
        skip(Skip::kNotUsable, 0);
      }
      break;
    case ParamUse::kDoubleRange:
      if (const auto r = asDoubleRangeNode(node)) {
        write(value.targets.at(0), kScalarRank, numberRuleValue(value.rule, r->low), 0);
        write(value.targets.at(1), kScalarRank, numberRuleValue(value.rule, r->high), 0);
      } else {
        skip(Skip::kNotUsable, 0);
      }
      break;
    case ParamUse::kEnum:
      if (const auto e = asEnumNode(node)) {
        if (const auto word = wordValue(*value.words, e->value)) {
          for (const AnyTarget& target : value.targets) {
            write(target, kScalarRank, RuleValue(*word), 0);
          }
        } else {
          skip(Skip::kUnknownWord, 0);
        }
      } else {
        skip(Skip::kNotUsable, 0);
      }
      break;
    case ParamUse::kRankedList:
      if (const auto array = asArrayNode(node)) {
        for (std::size_t i = 0; i < array->children.size(); ++i) {
          const auto number = asDoubleNode(array->children[i]);
          if (!number) {
            skip(Skip::kChildNotUsable, i);
            continue;
          }
          const std::int32_t rank = findRankValue(settings, number->rank);
          if (rank == kNoRankValue) {
            skip(Skip::kUnknownRank, i);
            continue;
          }
          for (const AnyTarget& target : value.targets) {
            write(target, rank, numberRuleValue(value.rule, number->value), i);
          }
        }
      } else {
        skip(Skip::kNotUsable, 0);
      }
      break;
    case ParamUse::kRangeList:
    case ParamUse::kUnused:
      break;
  }
}

template <class Record>
void applyStep(InspectSettings& settings, const Record& config, const Step<Record>& step,
               ConversionObserver<Record>* observer = nullptr) {
  const bool on = step.flag == nullptr || step.flag(config);
  for (const Target<bool>& target : step.switches) {
    target.field(settings, kScalarRank) = on;
    if (observer != nullptr) observer->switchWritten(step, target, on);
  }
  if (!on) {
    if (observer != nullptr) observer->stepOff(step);
    return;
  }
  if (step.procedure.run != nullptr) {
    step.procedure.run(settings, config, ProcedureReport<Record>(observer, step));
  }
  for (const Value<Record>& value : step.values) {
    applyValue(settings, config, step, value, observer);
  }
}

// The one walker of both variants: every step of the table, in order, told to observer when
// one is given.
template <class Record>
void runConversion(const ConversionTable<Record>& table, InspectSettings& settings,
                   const Record& config, ConversionObserver<Record>* observer = nullptr) {
  for (const Step<Record>& step : table.steps()) applyStep(settings, config, step, observer);
}

// The same walk, then the table's learn values: each usable DOUBLE to its learn setting; a
// parameter not usable as one leaves the learn settings as they are.
template <class Record>
void runConversion(const ConversionTable<Record>& table, InspectSettings& settings,
                   LearnSettings& learn, const Record& config,
                   ConversionObserver<Record>* observer = nullptr) {
  runConversion(table, settings, config, observer);
  for (const LearnValue<Record>& value : table.learnValues()) {
    if (const auto d = asDoubleNode(value.param(config))) {
      value.target.field(learn) = std::get<double>(numberRuleValue(value.rule, d->value));
    }
  }
}

}  // namespace paramtrans::convert

#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "explain/report/report.h"
#include "explain/source/sourceMap.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// The findings on a user config, for `paramtrans --explain`: the version it names, and every
// key, node, rank, word or sub-section of a variant's tree that the translation does not use
// and why, each at its key path and (when the text is at hand) its place. They come from the
// user config as the translation stages it: its values, the remarks its reading made and the
// trace of its conversion; nothing reads the config a second time by rules of its own.

namespace paramtrans::explain {

using settings::InspectSettings;
using settings::LearnSettings;

// Of the findings of one reason on the children of one list, the first kShownAlike are shown
// and the rest told by one finding with their count (Finding::leftOut), where the first of
// them stood: two million children overwritten alike are four findings, not two million.
inline constexpr std::size_t kShownAlike = 3;

// The findings as they are made, each with what its place in the text is (the key of the
// member it is about, its value, or the value of a member inside it). Summarising, a list
// keeps of each reason only the findings it will show, so that alike findings on many
// children never exist all at once.
class FindingList {
 public:
  explicit FindingList(bool summarise) : summarise_(summarise) {}

  // focus: nullptr when the finding is about the member itself (its key), "" when about its
  // value, else the member of its value that is at fault ("Enable", "ValueType"), whose key
  // stands for it when the member is not there. Gives the finding its severity.
  void add(Finding finding, const char* focus);
  // A finding that already has its place.
  void addPlaced(Finding finding);
  // Whether a finding of reason on element of the list would be kept: one that would not is
  // counted at once and need not be made.
  bool admits(const KeyPath& list, Reason reason, std::size_t element);
  bool empty() const { return entries_.empty(); }

  // The findings into notUsed: placed (those that placed() accepts, when text is given),
  // then, summarising, in the order of the text and with the alike ones told by their count.
  void finish(const std::string* text, std::vector<Finding>& notUsed,
              const std::function<bool(const Finding&)>& placed);

 private:
  struct Entry {
    Finding finding;
    const char* focus;
    bool hasPlace;
    std::size_t order;  // in which the findings were made
  };
  using ListKey = std::pair<KeyPath, Reason>;
  struct Alike {
    std::size_t count = 0;
    std::vector<std::size_t> kept;  // indices into entries_, at most kShownAlike + 1
    std::size_t lastKept = 0;       // the highest element kept, once kept is full
  };
  Alike& alikeOf(const KeyPath& list, Reason reason);

  bool summarise_;
  std::size_t made_ = 0;
  std::vector<Entry> entries_;
  std::vector<bool> dropped_;
  std::map<ListKey, Alike> lists_;
  Alike* last_ = nullptr;  // the list asked for last, asked again for each of its children
  const ListKey* lastKey_ = nullptr;
};

// The version the user config names, as the import recognises it: variant and lowerVersion
// are set when it names one; a version that names none is a finding. Raises the member
// lookup's error when the root is no object it can search.
VersionOutcome explainVersion(const usercfg::StagedUserConfig& userConfig, std::string& variant,
                              std::string& lowerVersion, FindingList& findings);

// Reads the staged user config as the variant's reader does and converts it over after (the
// learn setting over afterLearn), as the import does, adding the findings (the harmless ones
// only withHarmless) and, withUses, what each parameter and switch set to report.used. loaded
// is the inspect settings as loaded. False, with the error, when the reader raises.
template <class Record>
bool explainVariant(const usercfg::StagedUserConfig& userConfig, const InspectSettings& loaded,
                    InspectSettings& after, LearnSettings& afterLearn, Report& report,
                    FindingList& findings, bool withUses, bool withHarmless, std::string& error);

// The findings on the members given again under the same name (the reading keeps the later
// one only), at its key, with the key of the one read instead.
void addDuplicateFindings(const std::vector<usercfg::Remark>& remarks, FindingList& findings);

// Puts the findings in the order of the text, by line and column, as compilers print theirs;
// those without a place keep their order after them.
void sortByPlace(std::vector<Finding>& findings);

// Of the findings of one reason on the children of one list, keeps the first kShownAlike and
// tells the rest by one finding with their count; notShown adds, for a list and reason, the
// findings that were not kept at all.
void summariseAlike(std::vector<Finding>& findings,
                    const std::map<std::pair<KeyPath, Reason>, std::size_t>& notShown = {});

}  // namespace paramtrans::explain

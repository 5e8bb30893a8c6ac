#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "explain/report/report.h"

// `paramtrans --diff`: what differs between two folders of settings documents (this
// deployment against the last one), for a review before release. Each folder's documents are
// loaded as the translation loads them (a missing document is its defaults, a 32-bit float is
// the float it reads as), and the records are compared in the key-path form of --explain:
// "path: old -> new", entries added and removed, lists rebuilt.

namespace paramtrans::explain {

struct FolderDiff {
  std::string before;  // the folders as given
  std::string after;
  // How each document of each folder loaded, the inspect document first.
  std::vector<DocumentLoad> beforeLoads;
  std::vector<DocumentLoad> afterLoads;
  // Per document, what differs from before to after, in field-list order, then the entries
  // that after no longer has.
  std::vector<DocumentChanges> changes;

  bool equal() const;
};

// Compares the documents of two folders; raises std::filesystem::filesystem_error where a
// document's status cannot be queried, as the translation does.
FolderDiff diffFolders(const std::string& before, const std::string& after);

// Each document with a difference or a load that is not whole, then its lines; nothing when
// both folders hold the same settings.
std::string diffText(const FolderDiff& diff);

// {"before", "after", "equal", "documents": [{"document", "before": load, "after": load,
// "changes": [change]}]}, each load and change as the --explain report gives them.
nlohmann::json toJson(const FolderDiff& diff);

}  // namespace paramtrans::explain

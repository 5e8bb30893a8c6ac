/*
 * Compares the inspect and learn settings of two folders and renders the outcome as text or JSON.
 * diffFolders loads both folders, flattens each record into a listing and has diffRecords turn
 * each pair of listings into changes; the renderers then only read the finished FolderDiff. They
 * match changes with loads by position, so the order of the pushes in diffFolders must follow the
 * order of the loads.
 */
#include "explain/documents/folderDiff.h"

#include <set>

#include "explain/documents/documentDiff.h"
#include "explain/documents/documentLoad.h"
#include "explain/documents/settingsExplain.h"
#include "store/settingsStore.h"

namespace paramtrans::explain {

using store::kInspectSettingsFileName;
using store::kLearnSettingsFileName;

namespace {

// The changes from before to after: diffListings' (fields, lists, entries added), an added
// entry said so, then the entries that after no longer has.
std::vector<Change> diffRecords(const Listing& before, const Listing& after) {
  std::vector<Change> changes = diffListings(before, after);
  for (Change& change : changes) {
    if (change.kind == ChangeKind::kEntry && change.written) {
      change.line = change.key + ": entry added";
    }
  }
  // Entries are matched by path: with a and b before and only a after, the result gains "b: entry
  // removed".
  std::set<std::string> kept;
  for (const ListedItem& item : after) {
    if (item.kind == ListedItem::Kind::kEntry) kept.insert(item.path);
  }
  for (const ListedItem& item : before) {
    // Only entry items pass, so the fields inside a removed entry get no lines of their own.
    if (item.kind != ListedItem::Kind::kEntry || kept.count(item.path) != 0) continue;
    Change change;
    change.key = item.path;
    change.kind = ChangeKind::kRemoved;
    change.written = item.written;
    change.line = item.path + ": entry removed";
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace

bool FolderDiff::equal() const {
  // Looks at changes alone: folders whose load states differ still count as equal when no value
  // does.
  for (const DocumentChanges& document : changes) {
    if (!document.changes.empty()) return false;
  }
  return true;
}

FolderDiff diffFolders(const std::string& before, const std::string& after) {
  FolderDiff diff;
  diff.before = before;
  diff.after = after;
  const SettingsFolder old = loadFolderAndExplain(before, diff.beforeLoads);
  const SettingsFolder now = loadFolderAndExplain(after, diff.afterLoads);
  diff.changes.push_back(
      {kInspectSettingsFileName, diffRecords(listFields(old.inspect), listFields(now.inspect))});
  diff.changes.push_back(
      {kLearnSettingsFileName, diffRecords(listFields(old.learn), listFields(now.learn))});
  return diff;
}

std::string diffText(const FolderDiff& diff) {
  std::string text;
  for (std::size_t i = 0; i < diff.changes.size(); ++i) {
    std::string lines;
    // A document that did not load whole is compared as far as it loaded: said first, where it
    // differs or the other folder's loaded otherwise.
    const bool bothLoads = i < diff.beforeLoads.size() && i < diff.afterLoads.size();
    // Differing states print the document even with no changes; two loads that ended in the same
    // state stay silent unless something changed.
    const bool loadsDiffer = bothLoads && diff.beforeLoads[i].state != diff.afterLoads[i].state;
    if (bothLoads && (loadsDiffer || !diff.changes[i].changes.empty())) {
      for (const DocumentLoad* load : {&diff.beforeLoads[i], &diff.afterLoads[i]}) {
        if (load->state != LoadState::kLoaded) lines += "  " + load->line + "\n";
      }
    }
    for (const Change& change : diff.changes[i].changes) lines += "  " + change.line + "\n";
    if (!lines.empty()) text += diff.changes[i].document + "\n" + lines;
  }
  // Escaping comes last so that keys, values and load lines all pass through it.
  return escapeNonUtf8(text);
}

nlohmann::json toJson(const FolderDiff& diff) {
  nlohmann::json documents = nlohmann::json::array();
  for (std::size_t i = 0; i < diff.changes.size(); ++i) {
    nlohmann::json document = toJson(diff.changes[i]);
    // With fewer loads than changes the key is left out instead of reading past the end.
    if (i < diff.beforeLoads.size()) document["before"] = toJson(diff.beforeLoads[i]);
    if (i < diff.afterLoads.size()) document["after"] = toJson(diff.afterLoads[i]);
    documents.push_back(std::move(document));
  }
  // Each inner pair starts with a string, so nlohmann::json builds an object here, not an array.
  return {{"before", diff.before},
          {"after", diff.after},
          {"equal", diff.equal()},
          {"documents", std::move(documents)}};
}

}  // namespace paramtrans::explain

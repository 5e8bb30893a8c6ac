#pragma once

#include <vector>

#include "explain/documents/fieldListing.h"
#include "explain/documents/settingsExplain.h"
#include "explain/report/report.h"

// The written settings documents against what they are compared with, for `paramtrans
// --explain`: a record's listing against another's, and the written document against the file
// in the settings folder.

namespace paramtrans::explain {

// The changed fields of after against before, in field-list order. An entry that before lacks
// is compared with its new-entry defaults; a list of another length is reported once, then its
// elements.
std::vector<Change> diffListings(const Listing& before, const Listing& after);

// The differences between the document as it stands in the settings folder (file, loaded: how
// it loaded) and the document written from after, in field-list order, then the members of the
// file that are not carried as they stand. Of the changes inside the elements of one list, those
// of the first kShownElements elements that change are listed and the rest counted (a change of
// kind kSummary). after is compared as it is listed, never listed whole. asRead is the record as
// loaded, before the translation: a value the translation left as loaded says why it is not the
// file's. A 32-bit float that reads as the written one is no difference. An entry the file lacks is
// reported once and its fields compared with what it started from; an entry that RankOptions cannot
// name is compared with asRead. A document the folder does not hold (missing, unreadable or
// not JSON) is one kDocument change, and its fields are compared with asRead, the defaults.
std::vector<Change> diffWithFile(const Json& file, const DocumentLoad& loaded,
                                 const Listing& asRead, const InspectSettings& after,
                                 const Json& written);
std::vector<Change> diffWithFile(const Json& file, const DocumentLoad& loaded,
                                 const Listing& asRead, const LearnSettings& after,
                                 const Json& written);

}  // namespace paramtrans::explain

/*
 * Compares two summaries field by field, with texts, including each label in the list of differing
 * fields, matched by canonical equivalence and the rest by plain equality.
 */
#include "KelvoCore/Sync/ConflictVersionSummary.hpp"

#include <algorithm>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

bool sameText(const std::string& a, const std::string& b) {
    return unicode::canonicallyEqual(a, b);
}

}  // namespace

bool operator==(const ConflictVersionSummary& a, const ConflictVersionSummary& b) {
    // The presence test comes first, so both labels exist whenever they are dereferenced.
    const bool sameDeletedLabel = a.deletedLabel.has_value() == b.deletedLabel.has_value() &&
                                  (!a.deletedLabel || sameText(*a.deletedLabel, *b.deletedLabel));
    // Passing both end iterators makes lists of different lengths unequal instead of reading past
    // the shorter one.
    return a.revisionID == b.revisionID && sameText(a.name, b.name) && sameText(a.dateLabel, b.dateLabel) &&
           sameText(a.recurrenceLabel, b.recurrenceLabel) && sameText(a.notePreview, b.notePreview) &&
           sameDeletedLabel && a.purged == b.purged && a.isLocalDevice == b.isLocalDevice &&
           a.createdAt == b.createdAt &&
           std::equal(a.differingFields.begin(), a.differingFields.end(), b.differingFields.begin(),
                      b.differingFields.end(), sameText);
}

}  // namespace kelvo

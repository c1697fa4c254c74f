#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One version of a day in conflict as the conflict view shows it on its card.
struct ConflictVersionSummary {
    UUID revisionID;
    std::string name;
    // The next date, or "支持范围内无下一次".
    std::string dateLabel;
    std::string recurrenceLabel;
    // The whole note.
    std::string notePreview;
    // "已彻底删除", "在回收站", or none for a live version.
    std::optional<std::string> deletedLabel;
    bool purged = false;
    // Written by this computer.
    bool isLocalDevice = false;
    Date createdAt;
    // Labels of the field groups in which this version differs from another, in group order.
    std::vector<std::string> differingFields;

    // Texts compare by canonical equivalence.
    friend bool operator==(const ConflictVersionSummary& a, const ConflictVersionSummary& b);
};

}  // namespace kelvo

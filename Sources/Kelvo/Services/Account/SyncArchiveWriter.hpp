#pragma once

#include <functional>
#include <string_view>

#include "Kelvo/Services/Account/SyncArchive.hpp"

namespace kelvo {

// Writes an archive document piece by piece into a sink, holding one row at a time: the header
// first, then the rows of each list in the order events, revisions, attachments, then the values
// that follow them. The text is compact with "/" written "\/".
class SyncArchiveWriter {
public:
    using Sink = std::function<void(std::string_view)>;

    SyncArchiveWriter(Sink sink, std::int64_t version);

    // Rows of a list that comes before one already written throw std::logic_error.
    void event(const SyncArchive::EventRow& row);
    void revision(const SyncArchive::RevisionRow& row);
    void attachment(const SyncArchive::AttachmentRow& row);
    // Closes the lists (writing those not yet begun empty) and the document.
    void finish(const std::optional<UUID>& pin, const std::map<std::string, std::string>& preferences,
                const std::optional<std::string>& customThemes);

private:
    enum class List { events, revisions, attachments, done };

    void moveTo(List list);
    void row(List list, const json::Value& value);

    Sink sink_;
    List list_ = List::events;
    bool listIsEmpty_ = true;
};

}  // namespace kelvo

/*
 * Builds the JSON text of an archive by hand so that the lists can be streamed. The constructor
 * opens the document and its first list, each row method moves forward to its own list before
 * writing, and finishing closes what is left and adds the remaining members. The current list and
 * whether it is still empty are the only state between calls.
 */
#include "Kelvo/Services/Account/SyncArchiveWriter.hpp"

#include <stdexcept>
#include <string>

#include "Kelvo/Services/Account/SyncArchiveCoding.hpp"

namespace kelvo {
namespace {

// Numbering starts at 1 for revisions, since the constructor has already opened events.
std::string_view opening(int list) {
    static constexpr std::string_view names[] = {",\"revisions\":[", ",\"attachments\":["};
    return names[list - 1];
}

}  // namespace

SyncArchiveWriter::SyncArchiveWriter(Sink sink, std::int64_t version) : sink_(std::move(sink)) {
    sink_("{\"version\":" + std::to_string(version) + ",\"events\":[");
}

void SyncArchiveWriter::event(const SyncArchive::EventRow& row) { this->row(List::events, SyncArchiveCoding::eventRow(row)); }

void SyncArchiveWriter::revision(const SyncArchive::RevisionRow& row) {
    this->row(List::revisions, SyncArchiveCoding::revisionRow(row));
}

void SyncArchiveWriter::attachment(const SyncArchive::AttachmentRow& row) {
    this->row(List::attachments, SyncArchiveCoding::attachmentRow(row));
}

void SyncArchiveWriter::row(List list, const json::Value& value) {
    moveTo(list);
    // Encoded before anything is written, so a row that cannot be encoded leaves no stray comma.
    const std::string text = json::writeCompact(value, true);
    if (!listIsEmpty_) sink_(",");
    sink_(text);
    listIsEmpty_ = false;
}

void SyncArchiveWriter::moveTo(List list) {
    if (list < list_) throw std::logic_error("archive rows out of order");
    // Passes through every list between: going from events to attachments closes events, opens and
    // closes an empty revisions, then opens attachments.
    while (list_ < list) {
        sink_("]");
        list_ = static_cast<List>(static_cast<int>(list_) + 1);
        if (list_ != List::done) sink_(opening(static_cast<int>(list_)));
        listIsEmpty_ = true;
    }
}

void SyncArchiveWriter::finish(const std::optional<UUID>& pin, const std::map<std::string, std::string>& preferences,
                               const std::optional<std::string>& customThemes) {
    moveTo(List::done);
    // Preferences are present even when empty, so the comma written below is always followed by a
    // member.
    json::Value tail = {{"preferences", preferences}};
    if (pin) tail["pin"] = pin->uuidString();
    if (customThemes) tail["customThemes"] = SyncArchiveCoding::bytes(*customThemes);
    const std::string text = json::writeCompact(tail, true);
    // The members of the tail object continue the document's own.
    sink_(",");
    // Dropping the first brace turns {"preferences":{}} into "preferences":{}}, whose last brace
    // closes the whole document.
    sink_(std::string_view(text).substr(1));
}

}  // namespace kelvo

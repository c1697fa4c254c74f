#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

// The sync status's content fingerprint of one context's store, kept row by row: read in full at
// the first use, then followed through the context's saves, so that after a change only the
// changed rows are read again. It is read in full again after another connection committed to the
// file or the system's zone changed, and computed without the kept rows while the context holds
// unsaved changes of the rows it covers. Either may outlive the other. Main thread only.
class ContentFingerprintCache {
public:
    ContentFingerprintCache() = default;
    ~ContentFingerprintCache();
    ContentFingerprintCache(const ContentFingerprintCache&) = delete;
    ContentFingerprintCache& operator=(const ContentFingerprintCache&) = delete;

    // Equal to SyncStatusService::contentFingerprint(context); throws what reading or encoding threw.
    std::int64_t fingerprint(ModelContext& context);
    // Reads at most `rowLimit` more of the rows the first use would read at once, so that the full
    // read can be spread over turns of the event loop; true once every row is in. Reads nothing
    // while the context holds unsaved changes of the rows it covers. Throws as fingerprint does.
    bool readAhead(ModelContext& context, std::size_t rowLimit);

private:
    struct Followed;

    // The state kept for `context`, following it from now on if it was not followed yet.
    std::shared_ptr<Followed> followed(ModelContext& context);
    void follow(ModelContext& context);
    void stopFollowing();

    ModelContext* context_ = nullptr;
    int observerToken_ = 0;
    // Owned by the observer, so that it lives exactly as long as the context calls it.
    std::weak_ptr<Followed> followed_;
};

}  // namespace kelvo

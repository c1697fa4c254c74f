#pragma once

#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

namespace kelvo {

// The eight versions of the day store. 1–4 hold the legacy day entity alone; 5 and 6 add the
// revision history; 7 and 8 use the current entities, 8 with image attachments. 8 is current, and
// its stores keep indexes on the ids and hashes that lookups go by.
const VersionedSchema& KelvoSchemaV1();
const VersionedSchema& KelvoSchemaV2();
const VersionedSchema& KelvoSchemaV3();
const VersionedSchema& KelvoSchemaV4();
const VersionedSchema& KelvoSchemaV5();
const VersionedSchema& KelvoSchemaV6();
const VersionedSchema& KelvoSchemaV7();
const VersionedSchema& KelvoSchemaV8();

}  // namespace kelvo

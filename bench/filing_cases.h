#pragma once

namespace tallowmere::bench {

// Each registers its cases, warm and cold, in the order they run.
void registerListingCases();
void registerMoveCases();
void registerCopyCases();
void registerSnapshotCases();

} // namespace tallowmere::bench

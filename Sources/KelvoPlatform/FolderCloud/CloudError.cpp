/*
 * Compares the errors beneath by value rather than by pointer, so two separately built errors with
 * the same contents are equal at every depth.
 */
#include "KelvoPlatform/FolderCloud/CloudError.hpp"

namespace kelvo {

bool CloudError::operator==(const CloudError& other) const {
    const bool sameUnderlying = underlying == other.underlying ||
                                (underlying && other.underlying && *underlying == *other.underlying);
    return domain == other.domain && code == other.code && sameUnderlying && partialErrors == other.partialErrors &&
           path == other.path;
}

}  // namespace kelvo

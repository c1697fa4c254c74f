/*
 * Reports a stored value that cannot be decoded as a ModelStoreError of kind damaged.
 */
#include "KelvoPlatform/ModelStore/AttributeKey.hpp"

namespace kelvo {

void throwUnreadableValue(std::string_view expected) {
    throw ModelStoreError(ModelStoreError::Kind::damaged,
                          "数据文件中有一个值无法读取（应为 " + std::string(expected) + "）。");
}

}  // namespace kelvo

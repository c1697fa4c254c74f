/*
 * Measures a dictionary by converting it to a libplist tree, writing that tree in binary form and
 * keeping the length alone.
 */
#include "KelvoPlatform/FolderCloud/PropertyListSize.hpp"

#include <memory>

#include <plist/plist.h>

namespace kelvo {
namespace {

// Builds the node for one value and calls itself for the elements of arrays and maps. The caller
// owns the returned node.
plist_t propertyList(const DefaultsValue& value) {
    if (const auto* flag = value.as<bool>()) return plist_new_bool(*flag ? 1 : 0);
    // The format's integers are signed; the library takes their bits.
    if (const auto* integer = value.as<std::int64_t>()) return plist_new_uint(static_cast<std::uint64_t>(*integer));
    if (const auto* real = value.as<double>()) return plist_new_real(*real);
    if (const auto* text = value.as<std::string>()) return plist_new_string(text->c_str());
    if (const auto* data = value.as<DefaultsValue::Bytes>()) {
        return plist_new_data(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size());
    }
    if (const auto* array = value.as<DefaultsValue::Array>()) {
        plist_t node = plist_new_array();
        // Appending hands the child to its parent, as setting a dictionary item does below, so
        // freeing the root frees the whole tree.
        for (const DefaultsValue& element : *array) plist_array_append_item(node, propertyList(element));
        return node;
    }
    // What is left is taken to be a map; a new kind of value needs a branch of its own above.
    plist_t node = plist_new_dict();
    for (const auto& [key, element] : *value.as<DefaultsValue::Map>()) {
        plist_dict_set_item(node, key.c_str(), propertyList(element));
    }
    return node;
}

}  // namespace

std::size_t PropertyListSize::binarySize(const DefaultsValue::Map& dictionary) {
    const std::unique_ptr<void, decltype(&plist_free)> root(propertyList(DefaultsValue(dictionary)), &plist_free);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    // The library allocates the buffer, so it goes back through the library's own free function.
    plist_to_bin(root.get(), &bytes, &length);
    plist_to_bin_free(bytes);
    return length;
}

}  // namespace kelvo

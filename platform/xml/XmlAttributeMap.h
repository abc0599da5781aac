// The attribute map of one element, as the document model hands it out: items got and put by
// name. It refers to its element (and shares the element's document).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/XmlElement.h"

namespace platform::xml {

class AttributeMap {
public:
    AttributeMap() = default;
    explicit AttributeMap(Element owner) : owner_(std::move(owner)) {}

    bool IsNull() const { return owner_.IsNull(); }
    // Value of the attribute `name`, or nothing when absent (or when the map is nothing).
    std::optional<std::u16string> GetNamedItem(std::u16string_view name) const;
    // Adds the attribute or replaces the value of the one of the same name.
    void SetNamedItem(std::u16string_view name, std::u16string_view value) const;
    // Names in document order.
    std::vector<std::u16string> Names() const;
    size_t Length() const { return Names().size(); }

private:
    Element owner_;
};

}  // namespace platform::xml

/*
 * Offers one element's attributes by name, forwarding reads and writes to the element and caching
 * nothing itself. Reads on a null map give an empty result.
 */
#include "platform/xml/XmlAttributeMap.h"

#include <libxml/tree.h>

#include "platform/text/TextCodec.h"

namespace platform::xml {

std::optional<std::u16string> AttributeMap::GetNamedItem(std::u16string_view name) const {
    if (owner_.IsNull()) return std::nullopt;
    return owner_.Attribute(name);
}

void AttributeMap::SetNamedItem(std::u16string_view name, std::u16string_view value) const {
    owner_.SetAttribute(name, value);
}

std::vector<std::u16string> AttributeMap::Names() const {
    std::vector<std::u16string> names;
    if (owner_.IsNull()) return names;
    // libxml2 links attributes in document order; the name here excludes any namespace prefix.
    for (xmlAttrPtr a = owner_.Node()->properties; a; a = a->next)
        names.push_back(platform::text::FromUtf8(reinterpret_cast<const char*>(a->name)));
    return names;
}

}  // namespace platform::xml

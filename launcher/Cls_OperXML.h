// The launcher's XML class: one object per descriptor text. It loads a text (blanks at both
// ends removed first) and reads attributes of the root element; a text that is not well-formed
// leaves it without a root element, which is the descriptor readers' only parse-failure test.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/XmlDocument.h"

class Cls_OperXML {
public:
    using Element = platform::xml::Element;

    // The root element of the loaded text, or a null element when the text does not load.
    Element LoadXMLString(std::u16string_view xmlstring);

    // The root element's attribute `nodTxt` ("" when there is no root element or no such
    // attribute); `attrName` plays no part.
    std::u16string GetRootNodeValue(std::u16string_view nodTxt, std::u16string_view attrName = u"");

private:
    platform::xml::Document doc_;
    Element root_;
};

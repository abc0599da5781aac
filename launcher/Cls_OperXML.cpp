/*
 * Holds one parsed document and answers attribute reads from its root element, which each read
 * fetches again.
 */
#include "launcher/Cls_OperXML.h"

#include "launcher/Mod_Function.h"

Cls_OperXML::Element Cls_OperXML::LoadXMLString(std::u16string_view xmlstring) {
    doc_ = platform::xml::Document::Parse(Mod_Function::Trim(xmlstring));
    root_ = doc_.Root();
    return root_;
}

std::u16string Cls_OperXML::GetRootNodeValue(std::u16string_view nodTxt, std::u16string_view /*attrName*/) {
    root_ = doc_.Root();
    if (root_.IsNull()) return {};
    // An exception from the lookup ends here as an empty value.
    try {
        return root_.Attribute(nodTxt).value_or(u"");
    } catch (...) {
        return {};
    }
}

// Holds one XML document and offers path-based reading and a few edits on it. A path is a
// list of element names joined by "/", evaluated from the root element unless a member says
// otherwise; the first matching element in document order counts.
//
// While the document has no root element (before the first load, after a load that failed)
// every member except GetNodeValueEx does nothing and returns its empty result. Reading members
// turn every failure into their empty result; loading, saving and editing members let a
// failure of the document model reach the caller as platform::sys::VbError (91 when a path
// that must select an element selects none, 5 for any other failure). Texts are UTF-16; file
// paths are installation paths (backslashes allowed, letter case of existing files ignored).
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/XmlDocument.h"

class clsOperXML {
public:
    using Element = platform::xml::Element;
    using AttributeMap = platform::xml::AttributeMap;

    static constexpr int kErrNoObject = 91;  // object variable not set
    static constexpr int kErrDom = 5;        // any other failure of the document model

    // Set by a LoadXMLString that produced a root element; nothing else sets it.
    bool bHadLoad() const { return bHadLoad_; }
    void SetbHadLoad(bool value) { bHadLoad_ = value; }

    // Replaces the document by the file's content, read in the encoding its declaration names.
    // Returns the root element, or nothing for a missing or ill-formed file (the instance is
    // then empty; the last root and path stay remembered).
    Element LoadFiles(std::u16string_view PathName);

    // Replaces the document by already-decoded text; returns the root element or nothing.
    Element LoadXMLString(std::u16string_view xmlstring);

    // Starts a new document (a gb2312 declaration and an empty element "root") and saves it
    // to `savePath`, which later saves also go to.
    void NewXmlDoc(std::u16string_view savePath);

    // Saves the document in its declared encoding to the path of the last successful
    // LoadFiles or NewXmlDoc. The argument is not used.
    void SaveFiles(std::u16string_view PathName = u"");

    // A new element `node_name` with the text `node_value`: the last child of the root element
    // when `Parent` is empty; otherwise the last child of the element `Parent`, moved in front
    // of the element `refChild` when that selects one.
    void CreateNode(std::u16string_view Parent, std::u16string_view refChild,
                    std::u16string_view node_name, std::u16string_view node_value);

    // Removes the element `Obj_Node` (selected from `Parent`, or from the root element when
    // `Parent` is empty) from that element; nothing happens when it is absent.
    void DeleteNode(std::u16string_view Parent, std::u16string_view Obj_Node);

    // Whether the element `Obj_Node` exists (below `Parent` when given). Failures give false.
    bool FindNode(std::u16string_view Parent, std::u16string_view Obj_Node);

    // Sets (adds or replaces) an attribute of the element `Obj_Node`.
    void SetAttr(std::u16string_view Obj_Node, std::u16string_view attrName,
                 std::u16string_view AttrValue);

    // Replaces the content of the element `nodTxt` by the text `modTxt`.
    void modNode(std::u16string_view nodTxt, std::u16string_view modTxt);

    // Text of the element `nodTxt` (attrName empty) or of its attribute `attrName`; "" when absent.
    std::u16string GetNodeValue(std::u16string_view nodTxt, std::u16string_view attrName);

    // The attribute `nodTxt` of an attribute map; "" when absent. Ignores this instance's document.
    std::u16string GetNodeValueEx(const AttributeMap& tmpMap, std::u16string_view nodTxt);

    // The root element's attribute named `nodTxt`; `attrName` is not used.
    std::u16string GetRootNodeValue(std::u16string_view nodTxt, std::u16string_view attrName);

    // Puts the attribute into the element `Obj_Node` below `Parent`, where `Parent` is selected
    // from the document itself (its first step names the root element).
    void AddAttr(std::u16string_view Parent, std::u16string_view Obj_Node,
                 std::u16string_view attrName, std::u16string_view strAttrValue);

    // The element `nodTxt`, or nothing.
    Element GetNode_byName(std::u16string_view nodTxt);

    // As GetNodeValue, on the given element ("" when it is nothing).
    std::u16string GetNodeValue_byNode(const Element& TmpNode, std::u16string_view attrName);

    // The element that `nodeName` selects with `TmpNode` as context, or nothing.
    Element Get_subNode_byNode(const Element& TmpNode, std::u16string_view nodeName);

private:
    bool Empty() const { return !xmlDoc_.HasRoot(); }
    // Selection for editing members: a failure of the model becomes error 5, and when
    // `required` an absent element becomes error 91.
    Element Select(const Element& context, std::u16string_view path, bool required) const;
    // The value of an element as a text where a text is expected: its name.
    static std::u16string DefaultValue(const Element& e) { return e.Name(); }

    bool bHadLoad_ = false;
    platform::xml::Document xmlDoc_;
    Element xmlRoot_;
    std::u16string xmlPath_;
};

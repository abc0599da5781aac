/*
 * Holds one XML document and runs path queries and edits on it. LoadFiles, LoadXMLString or
 * NewXmlDoc supplies the document; while it is empty, the queries and edits on it return an empty
 * result or do nothing. Edits stay in memory until SaveFiles writes them to the remembered path.
 * The lookups answer a failure with an empty result, whereas the edits can raise a VbError that
 * the caller has to handle.
 */
#include "client/clsOperXML.h"

#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

using platform::sys::VbError;
using platform::xml::Document;
using platform::xml::XmlError;

namespace {

std::string FilePath(std::u16string_view installationPath) {
    return platform::sys::ResolvePath(platform::text::ToUtf8(installationPath));
}

// Raised where an edit needs an element that its path did not find.
[[noreturn]] void NoObject() {
    throw VbError(clsOperXML::kErrNoObject, "Object variable or With block variable not set");
}

// Runs an edit of the document model; its failures reach the caller as runtime errors.
template <class F>
auto Dom(F&& f) -> decltype(f()) {
    // Only XmlError is translated, with its message kept; other exceptions pass through as they
    // are.
    try {
        return f();
    } catch (const XmlError& e) {
        throw VbError(clsOperXML::kErrDom, e.what());
    }
}

}  // namespace

// `required` decides about a path that matches nothing: an error when set, a null element
// otherwise. A query that fails with XmlError raises kErrDom in both cases.
clsOperXML::Element clsOperXML::Select(const Element& context, std::u16string_view path,
                                       bool required) const {
    Element e = Dom([&] { return context.SelectSingle(path); });
    if (required && e.IsNull()) NoObject();
    return e;
}

clsOperXML::Element clsOperXML::LoadFiles(std::u16string_view PathName) {
    xmlDoc_ = Document::LoadFile(FilePath(PathName));
    Element root = xmlDoc_.Root();
    // The held document has already been replaced here, so a load without a root also drops the
    // previous one. The root and the path are updated only after this test.
    if (root.IsNull()) return {};
    xmlRoot_ = root;
    xmlPath_ = PathName;
    return root;
}

// xmlPath_ is left alone, so a later SaveFiles writes to the path set by an earlier LoadFiles or
// NewXmlDoc.
clsOperXML::Element clsOperXML::LoadXMLString(std::u16string_view xmlstring) {
    xmlDoc_ = Document::Parse(xmlstring);
    Element root = xmlDoc_.Root();
    if (root.IsNull()) return {};
    xmlRoot_ = root;
    bHadLoad_ = true;
    return root;
}

void clsOperXML::NewXmlDoc(std::u16string_view savePath) {
    // The path has to be set before SaveFiles below, which reads it from here.
    xmlPath_ = savePath;
    xmlDoc_ = Document::Parse(u"<?xml   version=\"1.0\"   encoding=\"gb2312\"?><root/>");
    xmlRoot_ = xmlDoc_.Root();
    // The new document is written at once, so a failed write reaches the caller from NewXmlDoc,
    // with the new document already in place.
    SaveFiles(u"");
}

// The argument is ignored: the target is xmlPath_.
void clsOperXML::SaveFiles(std::u16string_view /*PathName*/) {
    if (Empty()) return;
    Dom([&] { xmlDoc_.Save(FilePath(xmlPath_)); });
}

// An empty Parent appends to the root element and returns, so refChild is not looked at and
// nothing is marked. Otherwise both paths start at the root element: to insert before "b" inside
// "list", Parent is "list" and refChild is "list/b", not "b".
void clsOperXML::CreateNode(std::u16string_view Parent, std::u16string_view refChild,
                            std::u16string_view node_name, std::u16string_view node_value) {
    if (Empty()) return;
    Element root = xmlDoc_.Root();
    Element created = Dom([&] { return xmlDoc_.CreateElement(node_name); });
    Dom([&] { created.SetText(node_value); });
    if (Parent.empty()) {
        Dom([&] { root.AppendChild(created); });
        return;
    }
    // An empty reference path selects nothing: the new element stays last.
    Element ref = refChild.empty() ? Element() : Select(root, refChild, false);
    // Looked up before anything is attached, so a missing parent raises its error with the
    // document's tree unchanged.
    Element parent = Select(root, Parent, true);
    Dom([&] {
        // The element is appended first and then moved: children a, b become a, b, new and then a,
        // new, b. If InsertBefore fails, the appending has already happened.
        parent.AppendChild(created);
        if (!ref.IsNull()) parent.InsertBefore(created, ref);
    });
    // Mark the element that the two elements' values address ("st" = "1"). The values are the
    // element names, so this marks the first element of the new one's name below the parent
    // when the parent is the root element; when they address nothing, nothing is marked.
    Element marked = Dom([&] { return xmlDoc_.SelectSingle(DefaultValue(parent)); });
    if (!marked.IsNull()) marked = Dom([&] { return marked.SelectSingle(DefaultValue(created)); });
    if (!marked.IsNull()) Dom([&] { marked.Attributes().SetNamedItem(u"st", u"1"); });
}

// A missing Parent is an error, a missing Obj_Node is passed over quietly.
void clsOperXML::DeleteNode(std::u16string_view Parent, std::u16string_view Obj_Node) {
    if (Empty()) return;
    Element from = Parent.empty() ? xmlDoc_.Root() : Select(xmlDoc_.Root(), Parent, true);
    Element victim = Select(from, Obj_Node, false);
    if (victim.IsNull()) return;
    // The removal is asked of the element the search started from, not of the victim's own parent,
    // so Obj_Node is meant to name a direct child.
    Dom([&] { from.RemoveChild(victim); });
}

// Calls SelectSingle directly instead of Select, so a missing Parent or a failing query means
// false and not an error.
bool clsOperXML::FindNode(std::u16string_view Parent, std::u16string_view Obj_Node) {
    if (Empty()) return false;
    try {
        Element from = xmlDoc_.Root();
        if (!Parent.empty()) from = from.SelectSingle(Parent);
        if (from.IsNull()) return false;
        return !from.SelectSingle(Obj_Node).IsNull();
    } catch (const std::exception&) {
        return false;
    }
}

void clsOperXML::SetAttr(std::u16string_view Obj_Node, std::u16string_view attrName,
                         std::u16string_view AttrValue) {
    if (Empty()) return;
    Element e = Select(xmlDoc_.Root(), Obj_Node, true);
    Dom([&] { e.SetAttribute(attrName, AttrValue); });
}

void clsOperXML::modNode(std::u16string_view nodTxt, std::u16string_view modTxt) {
    if (Empty()) return;
    Element e = Select(xmlDoc_.Root(), nodTxt, true);
    Dom([&] { e.SetText(modTxt); });
}

std::u16string clsOperXML::GetNodeValue(std::u16string_view nodTxt, std::u16string_view attrName) {
    if (Empty()) return {};
    try {
        // A path that matches nothing gives a null element, which GetNodeValue_byNode turns into
        // "". An empty attrName reads the element's text.
        return GetNodeValue_byNode(xmlDoc_.Root().SelectSingle(nodTxt), attrName);
    } catch (const std::exception&) {
        return {};
    }
}

// Reads the caller's map and not the held document, which is why Empty() is not asked.
std::u16string clsOperXML::GetNodeValueEx(const AttributeMap& tmpMap, std::u16string_view nodTxt) {
    try {
        return tmpMap.GetNamedItem(nodTxt).value_or(u"");
    } catch (const std::exception&) {
        return {};
    }
}

// `nodTxt` is the name of an attribute of the root element here, not a path; the second argument
// is ignored.
std::u16string clsOperXML::GetRootNodeValue(std::u16string_view nodTxt,
                                            std::u16string_view /*attrName*/) {
    if (Empty()) return {};
    try {
        return xmlDoc_.Root().Attribute(nodTxt).value_or(u"");
    } catch (const std::exception&) {
        return {};
    }
}

void clsOperXML::AddAttr(std::u16string_view Parent, std::u16string_view Obj_Node,
                         std::u16string_view attrName, std::u16string_view strAttrValue) {
    if (Empty()) return;
    // Parent is searched from the document, not from the root element as in SetAttr, so its path
    // starts with the root's own name: "root/list" where SetAttr takes "list".
    Element parent = Dom([&] { return xmlDoc_.SelectSingle(Parent); });
    if (parent.IsNull()) NoObject();
    Element target = Select(parent, Obj_Node, true);
    Dom([&] { target.Attributes().SetNamedItem(attrName, strAttrValue); });
}

// A path without a match and a failing query both give a null element, so callers test the result
// before using it.
clsOperXML::Element clsOperXML::GetNode_byName(std::u16string_view nodTxt) {
    if (Empty()) return {};
    try {
        return xmlDoc_.Root().SelectSingle(nodTxt);
    } catch (const std::exception&) {
        return {};
    }
}

std::u16string clsOperXML::GetNodeValue_byNode(const Element& TmpNode, std::u16string_view attrName) {
    // Empty() asks about this object's own document, so an element taken from another one reads as
    // "" while this object holds none.
    if (Empty() || TmpNode.IsNull()) return {};
    try {
        if (attrName.empty()) return TmpNode.Text();
        return TmpNode.Attribute(attrName).value_or(u"");
    } catch (const std::exception&) {
        return {};
    }
}

// The path starts at TmpNode, so the caller need not know that element's name; SynthesizeFile
// finds "tinfo" this way under a root of any name.
clsOperXML::Element clsOperXML::Get_subNode_byNode(const Element& TmpNode,
                                                   std::u16string_view nodeName) {
    if (Empty() || TmpNode.IsNull()) return {};
    try {
        return TmpNode.SelectSingle(nodeName);
    } catch (const std::exception&) {
        return {};
    }
}

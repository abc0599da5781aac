/*
 * Implements element handles as a shared document state plus a raw libxml2 node pointer, so copies
 * of a handle act on the same node. Calls on a null handle end in an XmlError before the node is
 * touched. Names and values pass through UTF-8 on their way to and from libxml2. Moves within the
 * tree are checked before anything is unlinked, so a refused move leaves the tree as it was.
 */
#include "platform/xml/XmlElement.h"

#include <libxml/tree.h>

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlAttributeMap.h"
#include "platform/xml/XmlDocState.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlError.h"

namespace platform::xml {

using platform::text::FromUtf8;
using platform::text::ToUtf8;

namespace {

// The pointer borrows from `s`, so the string must outlive the libxml2 call; callers keep it in a
// named local.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Takes ownership of a string libxml2 allocated and frees it; null becomes empty text.
std::u16string TakeText(xmlChar* s) {
    if (!s) return {};
    std::u16string out = FromUtf8(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return out;
}

// Climbs from `node` to the top: with a/b/c, candidate a and node c, it visits c, b, a and returns
// true.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == candidate) return true;
    return false;
}

}  // namespace

// A null node also drops the state, so a null handle keeps no document alive.
Element::Element(std::shared_ptr<detail::DocState> state, _xmlNode* node)
    : state_(node ? std::move(state) : nullptr), node_(node) {}

void Element::Require() const {
    if (!node_) throw XmlError("object variable not set: no element");
}

std::u16string Element::Name() const {
    Require();
    std::string name;
    // libxml2 keeps the prefix apart from the local name, so it is put in front here.
    if (node_->ns && node_->ns->prefix) {
        name = reinterpret_cast<const char*>(node_->ns->prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(node_->name);
    return FromUtf8(name);
}

std::u16string Element::Text() const {
    Require();
    return TakeText(xmlNodeGetContent(node_));
}

void Element::SetText(std::u16string_view text) const {
    Require();
    for (xmlNodePtr child = node_->children; child;) {
        // Read before the child is unlinked or freed, which would lose the way to its sibling.
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            state_->Detach(child);  // a handle may still refer to it
        } else {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
    // A text node takes its content literally, so "&" and "<" need no escaping here.
    if (!text.empty()) {
        std::string utf8 = ToUtf8(text);
        xmlAddChild(node_, xmlNewDocText(state_->doc, X(utf8)));
    }
}

std::optional<std::u16string> Element::Attribute(std::u16string_view name) const {
    Require();
    std::string n = ToUtf8(name);
    xmlAttrPtr attr = xmlHasProp(node_, X(n));
    // xmlHasProp may also return a default declared in the DTD, which is no attribute node; it
    // counts as absent.
    if (!attr || attr->type != XML_ATTRIBUTE_NODE) return std::nullopt;
    // An attribute with an empty value yields "", not nullopt.
    return TakeText(xmlNodeListGetString(state_->doc, attr->children, 1));
}

void Element::SetAttribute(std::u16string_view name, std::u16string_view value) const {
    Require();
    std::string n = ToUtf8(name);
    // xmlValidateName returns 0 for a valid name; its second argument, 0, disallows surrounding
    // blanks.
    if (n.empty() || xmlValidateName(X(n), 0) != 0) throw XmlError("invalid attribute name: " + n);
    std::string v = ToUtf8(value);
    if (!xmlSetProp(node_, X(n), X(v))) throw XmlError("cannot set attribute " + n);
}

void Element::RemoveAttribute(std::u16string_view name) const {
    Require();
    std::string n = ToUtf8(name);
    xmlAttrPtr attr = xmlHasProp(node_, X(n));
    if (attr && attr->type == XML_ATTRIBUTE_NODE) xmlRemoveProp(attr);
}

AttributeMap Element::Attributes() const { return AttributeMap(*this); }

Element Element::Parent() const {
    Require();
    xmlNodePtr p = node_->parent;
    // The root element's parent is the document node, so it gets a null handle.
    if (!p || p->type != XML_ELEMENT_NODE) return {};
    return Element(state_, p);
}

std::vector<Element> Element::ChildElements() const {
    Require();
    std::vector<Element> out;
    for (xmlNodePtr c = node_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.emplace_back(state_, c);
    return out;
}

void Element::CheckInsertable(const Element& child) const {
    Require();
    if (child.IsNull()) throw XmlError("no element to insert");
    if (child.state_ != state_) throw XmlError("the element belongs to another document");
    // Such a move would close a cycle in the parent links.
    if (IsAncestorOrSelf(child.node_, node_))
        throw XmlError("an element cannot be inserted below itself");
}

void Element::AppendChild(const Element& child) const {
    CheckInsertable(child);
    if (child.node_->parent) xmlUnlinkNode(child.node_);
    xmlAddChild(node_, child.node_);
}

void Element::InsertBefore(const Element& child, const Element& refChild) const {
    if (refChild.IsNull()) {
        AppendChild(child);
        return;
    }
    CheckInsertable(child);
    if (refChild.state_ != state_ || refChild.node_->parent != node_)
        throw XmlError("the reference element is not a child of this element");
    // Unlinking the child would also remove the position to insert at.
    if (child.node_ == refChild.node_) return;
    if (child.node_->parent) xmlUnlinkNode(child.node_);
    xmlAddPrevSibling(refChild.node_, child.node_);
}

void Element::RemoveChild(const Element& child) const {
    Require();
    // Only a direct child passes; a grandchild is refused.
    if (child.IsNull() || child.state_ != state_ || child.node_->parent != node_)
        throw XmlError("the element to remove is not a child of this element");
    state_->Detach(child.node_);
}

Document Element::OwnerDocument() const {
    Require();
    return Document(state_);
}

Element Element::SelectSingle(std::u16string_view path) const {
    Require();
    xmlNodePtr found = detail::SelectFirst(*state_, node_, ToUtf8(path));
    // A path can also select an attribute or text node, which this handle cannot represent.
    if (!found || found->type != XML_ELEMENT_NODE) return {};
    return Element(state_, found);
}

}  // namespace platform::xml

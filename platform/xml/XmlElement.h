// An element of an XML document: a handle that shares ownership of its document, so it stays
// valid after the document handle it came from is gone or replaced, and after the element was
// removed from the tree. Texts are UTF-16. A default-constructed handle is "nothing".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace platform::xml {

namespace detail {
struct DocState;
}

class AttributeMap;
class Document;

class Element {
public:
    Element() = default;
    Element(std::shared_ptr<detail::DocState> state, _xmlNode* node);

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Element& other) const { return node_ == other.node_; }

    // Qualified name ("prefix:local" when the element has a prefix).
    std::u16string Name() const;

    // The concatenated text of all text inside the element.
    std::u16string Text() const;
    // Replaces the whole content by one text (no content for "").
    void SetText(std::u16string_view text) const;

    std::optional<std::u16string> Attribute(std::u16string_view name) const;
    // Adds or replaces; XmlError when `name` is no XML name.
    void SetAttribute(std::u16string_view name, std::u16string_view value) const;
    // Nothing happens when the attribute is absent.
    void RemoveAttribute(std::u16string_view name) const;
    AttributeMap Attributes() const;

    Element Parent() const;
    std::vector<Element> ChildElements() const;

    // Appends `child` as the last child (moving it when it is elsewhere in the tree).
    // XmlError when `child` is nothing, belongs to another document, or is this element or
    // one of its ancestors.
    void AppendChild(const Element& child) const;
    // Inserts `child` in front of `refChild`, which must be a child of this element; a null
    // `refChild` appends. Errors as AppendChild, and when `refChild` is no child of this element.
    void InsertBefore(const Element& child, const Element& refChild) const;
    // Takes `child` out of this element; XmlError when it is not a child of this element.
    // The handle stays usable (the element can be inserted again).
    void RemoveChild(const Element& child) const;

    Document OwnerDocument() const;

    // The first element (in document order) that `path` selects with this element as the
    // context: element names joined by "/" (XPath location paths in general). Nothing when the
    // path selects nothing or something that is not an element; XmlError for a path that
    // cannot be evaluated.
    Element SelectSingle(std::u16string_view path) const;

    _xmlNode* Node() const { return node_; }
    const std::shared_ptr<detail::DocState>& State() const { return state_; }

private:
    void Require() const;
    void CheckInsertable(const Element& child) const;

    std::shared_ptr<detail::DocState> state_;
    _xmlNode* node_ = nullptr;
};

}  // namespace platform::xml

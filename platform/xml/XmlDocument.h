// An XML document. Handles are cheap to copy and share one tree; elements taken from a document
// keep it alive. Files are read in the encoding their declaration names (gb2312/GBK files are
// decoded as GBK, the superset the installation's files use) and saved back in that encoding,
// so that a file read and saved unchanged keeps its bytes (in the serializer's canonical form:
// double-quoted attributes; CR LF line ends when the source had them, LF otherwise).
// Paths are paths of this machine (UTF-8).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/XmlAttributeMap.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlError.h"

namespace platform::xml {

class Document {
public:
    // A new empty document: no root element, no declaration.
    Document();
    explicit Document(std::shared_ptr<detail::DocState> state) : state_(std::move(state)) {}

    // Reads a file. A missing, unreadable or ill-formed file gives an empty document.
    static Document LoadFile(const std::string& path);
    // Parses already-decoded text; an encoding declaration in it is kept for saving but does
    // not change how the text is read. Ill-formed text gives an empty document.
    static Document Parse(std::u16string_view text);

    bool HasRoot() const { return !Root().IsNull(); }
    Element Root() const;

    // The first element that `path` selects with the document itself as the context, so that
    // its first step names the root element. Nothing / XmlError as Element::SelectSingle.
    Element SelectSingle(std::u16string_view path) const;

    // A new element of this document, not yet in the tree. XmlError when `name` is no XML name.
    Element CreateElement(std::u16string_view name) const;

    // Writes the document in its declared encoding (UTF-8 without one). XmlError when the file
    // cannot be written.
    void Save(const std::string& path) const;
    // The serialized document as it would be saved.
    std::string SaveToBytes() const;

    // The encoding named by the declaration, "" when none.
    const std::string& DeclaredEncoding() const;

    bool operator==(const Document& other) const { return state_ == other.state_; }
    const std::shared_ptr<detail::DocState>& State() const { return state_; }

private:
    std::shared_ptr<detail::DocState> state_;
};

}  // namespace platform::xml

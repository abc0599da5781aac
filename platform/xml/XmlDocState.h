// Internal: the state one document's handles share. Every Document and Element handle holds
// it, so the libxml2 tree lives as long as any handle to it does. Nodes taken out of the tree
// (removed children, replaced content, created but never inserted elements) are kept here
// and freed with the document, so that a handle to them never dangles.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <unordered_set>

namespace platform::xml::detail {

struct DocState {
    xmlDocPtr doc = nullptr;
    bool hasDeclaration = false;  // the source began with an XML declaration
    std::string encoding;         // as the declaration names it; "" when it names none
    bool crlf = false;            // the source broke its lines with CR LF
    std::unordered_set<xmlNodePtr> detached;

    DocState();
    explicit DocState(xmlDocPtr d);
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // Takes `node` out of the tree and keeps it until the document ends.
    void Detach(xmlNodePtr node);
};

using DocStatePtr = std::shared_ptr<DocState>;

// The first node in document order that the path `utf8Path` selects from `context` (an
// element, or the document node); nullptr when none. XmlError when the path is invalid.
xmlNodePtr SelectFirst(DocState& state, xmlNodePtr context, const std::string& utf8Path);

}  // namespace platform::xml::detail

#include "platform/xml/XmlDocState.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <vector>

#include "platform/xml/XmlError.h"

namespace platform::xml::detail {

DocState::DocState() : doc(xmlNewDoc(BAD_CAST "1.0")) {}

DocState::DocState(xmlDocPtr d) : doc(d ? d : xmlNewDoc(BAD_CAST "1.0")) {}

DocState::~DocState() {
    // Free the roots of the detached subtrees only; a detached node that was put back into the
    // tree or under another detached node goes with its new owner. Collect first: freeing one
    // subtree may free nodes whose parent pointer we would read next.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr n : detached)
        if (n->parent == nullptr) roots.push_back(n);
    for (xmlNodePtr n : roots) xmlFreeNode(n);
    xmlFreeDoc(doc);
}

void DocState::Detach(xmlNodePtr node) {
    xmlUnlinkNode(node);
    detached.insert(node);
}

namespace {
void IgnoreError(void*, xmlErrorPtr) {}
}  // namespace

xmlNodePtr SelectFirst(DocState& state, xmlNodePtr context, const std::string& utf8Path) {
    xmlXPathContextPtr ctx = xmlXPathNewContext(state.doc);
    if (!ctx) throw XmlError("cannot evaluate paths");
    ctx->node = context;
    ctx->error = IgnoreError;
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(utf8Path.c_str()), ctx);
    xmlXPathFreeContext(ctx);
    if (!result) throw XmlError("invalid path: " + utf8Path);
    xmlNodePtr found = nullptr;
    if (result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0) {
        xmlXPathNodeSetSort(result->nodesetval);
        found = result->nodesetval->nodeTab[0];
    }
    xmlXPathFreeObject(result);
    return found;
}

}  // namespace platform::xml::detail

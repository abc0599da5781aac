// Told about the life of a node: updated, destroyed, attached, detached.
#pragma once

namespace quillon {

class Node;

class NodeListener {
public:
    virtual ~NodeListener() = default;
    virtual void NodeUpdated(const Node*) {}
    virtual void NodeDestroyed(const Node*) {}
    virtual void NodeAttached(const Node*) {}
    virtual void NodeDetached(const Node*) {}
};

}  // namespace quillon

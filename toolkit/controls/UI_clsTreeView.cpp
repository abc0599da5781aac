// The tree's node store: adding, removing with sub-trees, key lookups, per-node properties, and
// the two maintenance steps of every full refresh (depth-first order and relinking by key).
#include "toolkit/controls/UI_clsTreeView.h"

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_clsFont.h"

namespace toolkit {

namespace txt = platform::text;

// The font, bar and tip are made here, so SkinName and ScrollBarName can use bar_ without a null
// test. The header only forward-declares their classes, so this constructor and the destructor
// must stay in a file that includes the full types.
UI_clsTreeView::UI_clsTreeView()
    : font_(std::make_unique<UI_clsFont>()),
      bar_(std::make_unique<UI_clsScrollBar>()),
      tip_(std::make_unique<UI_clsToolTip>()) {}

UI_clsTreeView::~UI_clsTreeView() { Delete(); }

void UI_clsTreeView::Measure(UI_TreeNode& n) {
    n.TextWidth = font_->Compute_X(n.Text, fontName_, fontSize_);
    n.TextHeight = font_->Compute_Y(n.Text, fontName_, fontSize_);
}

void UI_clsTreeView::Add_Node(std::u16string_view strKey_Parent, std::u16string_view strKey_Self,
                              std::u16string& strText, int16_t iPicture_Node, uint8_t bEffectMouse) {
    // The caller's own string loses its line breaks, even when the node is then refused.
    strText = txt::Replace(strText, u"\r\n", u"");
    strText = txt::Replace(strText, u"\r", u"");
    strText = txt::Replace(strText, u"\n", u"");
    for (int16_t i = 1; i <= CountNode(); ++i)
        if (strKey_Self.empty() || nodes_[static_cast<size_t>(i)].KeySelf == strKey_Self) return;
    // The limit keeps node indexes within int16_t, whose top value is 32767.
    if (strText.empty() || CountNode() >= 32767) return;
    // A parent key that names no node gives 0, just as an empty key does, so the node is added as
    // a root.
    const int16_t parent = strKey_Parent.empty() ? 0 : NodeKey2Index(strKey_Parent);
    UI_TreeNode n;
    n.KeySelf = strKey_Self;
    n.Text = strText;
    n.ShowText = strText;
    n.Icon = iPicture_Node;
    n.TextColor = textColor_;
    n.EffectMouse = bEffectMouse;
    n.State = kLeaf;
    Measure(n);
    // Read before the push_back, the size is the index the new node will get: slot 0 and three
    // nodes make 4.
    const int16_t index = static_cast<int16_t>(nodes_.size());
    if (parent == 0) {
        n.Level = 1;
        n.IndexParent = -1;
    } else {
        // p refers into nodes_, and the push_back below may move the array, so the work on the
        // parent must be finished before it.
        UI_TreeNode& p = nodes_[static_cast<size_t>(parent)];
        n.Level = static_cast<int16_t>(p.Level + 1);
        n.IndexParent = parent;
        n.KeyParent = p.KeySelf;
        ++p.ChildCount;
        p.Children.push_back(index);
        // A first child turns a leaf into a closed parent; an open parent stays open.
        if (p.State == kLeaf) p.State = kClosed;
    }
    nodes_.push_back(std::move(n));
    refresh_ = true;
}

// Marks the nodes below i but not i itself, which Remove_Node marks first. A child already marked
// is skipped, so a loop in the children lists comes to an end.
void UI_clsTreeView::Mark_SubTree(int16_t i, std::vector<uint8_t>& marks, int depth) {
    // Depth is bounded by the node count: children lists may name a node twice after key edits.
    if (depth > CountNode()) return;
    const UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
    for (size_t c = 1; c < n.Children.size(); ++c) {
        const int16_t child = n.Children[c];
        if (!Valid(child) || child == 0 || marks[static_cast<size_t>(child)]) continue;
        marks[static_cast<size_t>(child)] = 1;
        Mark_SubTree(child, marks, depth + 1);
    }
}

// With bFlag 1 Parameter is an index written as text, with 2 it is a node key. Another value marks
// nothing, yet the relink and rebuild at the end still run.
void UI_clsTreeView::Remove_Node(std::u16string_view Parameter, uint8_t bFlag) {
    std::vector<uint8_t> marks(nodes_.size(), 0);
    if (bFlag == 1) {
        double v = 0;
        try {
            // Halves round to the even number: "2.5" removes node 2 and "3.5" removes node 4.
            v = txt::RoundHalfEven(txt::Val(Parameter));
        } catch (...) {
            return;
        }
        // The range is tested on the double, because casting a value that int16_t cannot hold is
        // undefined. 0 passes and removes nothing.
        if (v > CountNode() || v < 0) return;
        const int16_t i = static_cast<int16_t>(v);
        if (i > 0) {
            marks[static_cast<size_t>(i)] = 1;
            Mark_SubTree(i, marks, 0);
        }
    } else if (bFlag == 2) {
        const int16_t i = NodeKey2Index(Parameter);
        if (i > 0) {
            marks[static_cast<size_t>(i)] = 1;
            Mark_SubTree(i, marks, 0);
        }
    }
    const size_t start = nodes_.size() - 1;
    // After an erase the next node slides into pos, so pos stays put, and marks must shrink in
    // step. With nodes 2 and 3 of 4 marked, both are erased at pos 2, and the old node 4 is tested
    // there next.
    for (size_t pos = 1; pos <= start && pos < nodes_.size();) {
        if (marks[pos]) {
            nodes_.erase(nodes_.begin() + static_cast<ptrdiff_t>(pos));
            marks.erase(marks.begin() + static_cast<ptrdiff_t>(pos));
            // A selection past the new end moves to the last node: 5 of 5 becomes 4 after one
            // removal.
            if (selectNodeIndex_ > CountNode()) selectNodeIndex_ = CountNode();
        } else {
            ++pos;
        }
    }
    // The erasures shifted the indexes, so IndexParent and Children are stale until this relinks
    // them by key. It must come before the rows and runs are rebuilt.
    Link_Nodes();
    Refresh_Rows();
    Build_Runs();
}

void UI_clsTreeView::Clear() {
    selectNodeIndex_ = 0;
    // Slot 0 has to exist even in an empty tree, because CountNode is the array size minus one.
    nodes_.assign(1, UI_TreeNode{});
    runs_.clear();
}

// A linear search where the first match wins, which matters once SetKeyNodeSelf has made two keys
// equal. 0 can mean "not found" because slot 0 holds no real node.
int16_t UI_clsTreeView::NodeKey2Index(std::u16string_view strKey) const {
    for (int16_t i = 1; i <= CountNode(); ++i)
        if (nodes_[static_cast<size_t>(i)].KeySelf == strKey) return i;
    return 0;
}

// Counts direct children by comparing KeyParent instead of reading ChildCount, so a key edit shows
// here before Link_Nodes has run.
int16_t UI_clsTreeView::NumChildNode(std::u16string_view strKey) const {
    // Roots hold an empty KeyParent, so without this test an empty key would count the roots.
    if (strKey.empty()) return 0;
    int16_t count = 0;
    for (int16_t i = 1; i <= CountNode(); ++i)
        if (nodes_[static_cast<size_t>(i)].KeyParent == strKey) ++count;
    return count;
}

std::u16string UI_clsTreeView::Get_NodeSelfKey(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].KeySelf : std::u16string();
}

void UI_clsTreeView::SetNodeTextColor(std::u16string_view strKey, uint32_t lngColor) {
    const int16_t i = NodeKey2Index(strKey);
    if (i == 0) return;
    nodes_[static_cast<size_t>(i)].TextColor = lngColor;
    Update_Runs();
}

uint32_t UI_clsTreeView::GetNodeTextColor(std::u16string_view strKey) const {
    const int16_t i = NodeKey2Index(strKey);
    return i ? nodes_[static_cast<size_t>(i)].TextColor : 0;
}

void UI_clsTreeView::SetNodeEffectMouse(std::u16string_view strKey, uint8_t bEffectMouse) {
    const int16_t i = NodeKey2Index(strKey);
    if (i) nodes_[static_cast<size_t>(i)].EffectMouse = bEffectMouse;
}

uint8_t UI_clsTreeView::GetNodeEffectMouse(std::u16string_view strKey) const {
    const int16_t i = NodeKey2Index(strKey);
    return i ? nodes_[static_cast<size_t>(i)].EffectMouse : 0;
}

std::u16string UI_clsTreeView::TextNode(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].Text : std::u16string();
}

// Unlike Add_Node, this keeps line breaks and accepts an empty text.
void UI_clsTreeView::SetTextNode(int16_t iIndex, std::u16string_view strText) {
    if (!Valid(iIndex)) return;
    UI_TreeNode& n = nodes_[static_cast<size_t>(iIndex)];
    n.Text = strText;
    Measure(n);
    Build_Runs();
}

std::u16string UI_clsTreeView::KeyNodeSelf(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].KeySelf : std::u16string();
}

// The children keep the old key in KeyParent. Unless SetKeyNodeParent updates them before the next
// Link_Nodes, they become roots. A duplicate key is not refused here.
void UI_clsTreeView::SetKeyNodeSelf(int16_t iIndex, std::u16string_view strText) {
    if (Valid(iIndex)) nodes_[static_cast<size_t>(iIndex)].KeySelf = strText;
}

std::u16string UI_clsTreeView::KeyNodeParent(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].KeyParent : std::u16string();
}

// Stores the key only; the link follows at the next Link_Nodes. That skips nodes of level 1, so a
// root stays a root whatever key is set here.
void UI_clsTreeView::SetKeyNodeParent(int16_t iIndex, std::u16string_view strText) {
    if (Valid(iIndex)) nodes_[static_cast<size_t>(iIndex)].KeyParent = strText;
}

int16_t UI_clsTreeView::IconNode(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].Icon : int16_t{0};
}

void UI_clsTreeView::SetIconNode(int16_t iIndex, int16_t iIcon) {
    if (Valid(iIndex)) nodes_[static_cast<size_t>(iIndex)].Icon = iIcon;
}

// Gives -1 for a root but 0 for an index out of range.
int16_t UI_clsTreeView::IndexParentNode(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].IndexParent : int16_t{0};
}

// The value lasts until the next Link_Nodes, which derives IndexParent from KeyParent again.
void UI_clsTreeView::SetIndexParentNode(int16_t iIndex, int16_t iIndexParentNode) {
    if (Valid(iIndex)) nodes_[static_cast<size_t>(iIndex)].IndexParent = iIndexParentNode;
}

std::u16string UI_clsTreeView::Tag(int16_t iIndex) const {
    return Valid(iIndex) ? nodes_[static_cast<size_t>(iIndex)].Tag : std::u16string();
}

void UI_clsTreeView::SetTag(int16_t iIndex, std::u16string_view strText) {
    if (Valid(iIndex)) nodes_[static_cast<size_t>(iIndex)].Tag = strText;
}

void UI_clsTreeView::Link_Nodes() {
    // The lists are emptied in a pass of their own, because a parent may stand after its child in
    // the array. Clearing it during the linking pass would drop children already linked.
    for (size_t i = 1; i < nodes_.size(); ++i) {
        nodes_[i].ChildCount = 0;
        nodes_[i].Children.assign(1, 0);
    }
    for (int16_t i = 1; i <= CountNode(); ++i) {
        UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
        if (n.Level == 1) {
            n.IndexParent = -1;
            continue;
        }
        const int16_t p = NodeKey2Index(n.KeyParent);
        if (p == 0 || p == i) {
            // A parent key that names no node (after key edits) makes the node a root.
            n.Level = 1;
            n.KeyParent.clear();
            n.IndexParent = -1;
            continue;
        }
        n.IndexParent = p;
        UI_TreeNode& parent = nodes_[static_cast<size_t>(p)];
        ++parent.ChildCount;
        // i only rises, so siblings are listed in array order, and Sort_Nodes keeps that order.
        parent.Children.push_back(i);
    }
    // A node that lost its last child turns back into a leaf; nodes with children keep their
    // state.
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (nodes_[i].ChildCount == 0) nodes_[i].State = kLeaf;
}

// Nodes are copied, not moved, so the old indexes in the Children lists stay usable during the
// walk. The copies still carry those old indexes, which are right again only after Link_Nodes.
void UI_clsTreeView::Append_SubTree(int16_t i, std::vector<UI_TreeNode>& out, std::vector<uint8_t>& placed) {
    const UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
    for (size_t c = 1; c < n.Children.size(); ++c) {
        const int16_t child = n.Children[c];
        if (child <= 0 || child > CountNode() || placed[static_cast<size_t>(child)]) continue;
        placed[static_cast<size_t>(child)] = 1;
        out.push_back(nodes_[static_cast<size_t>(child)]);
        Append_SubTree(child, out, placed);
    }
}

// Needs current Children lists. With A at 1, B at 2 and a child of A at 3, the result is A, its
// child, B.
void UI_clsTreeView::Sort_Nodes() {
    std::vector<UI_TreeNode> out(1);
    out.reserve(nodes_.size());
    std::vector<uint8_t> placed(nodes_.size(), 0);
    for (int16_t i = 1; i <= CountNode(); ++i) {
        if (nodes_[static_cast<size_t>(i)].Level != 1 || placed[static_cast<size_t>(i)]) continue;
        placed[static_cast<size_t>(i)] = 1;
        out.push_back(nodes_[static_cast<size_t>(i)]);
        Append_SubTree(i, out, placed);
    }
    // Nodes that no root reaches (a loop of parent keys) become roots, so none is lost.
    for (int16_t i = 1; i <= CountNode(); ++i) {
        // If nodes 4 and 5 name each other as parent, 4 becomes a root here and 5 is placed under
        // it.
        if (placed[static_cast<size_t>(i)]) continue;
        placed[static_cast<size_t>(i)] = 1;
        out.push_back(nodes_[static_cast<size_t>(i)]);
        out.back().Level = 1;
        out.back().KeyParent.clear();
        out.back().IndexParent = -1;
        Append_SubTree(i, out, placed);
    }
    nodes_ = std::move(out);
}

std::u16string UI_clsTreeView::SkinName() const { return bar_->SkinName(); }
std::u16string UI_clsTreeView::ScrollBarName() const { return bar_->ScrollBarName(); }

// The destructor calls this again after an explicit call, so the same font, tip and bar may get
// Delete twice. The nodes themselves are kept.
void UI_clsTreeView::Delete() {
    if (font_) font_->Delete();
    if (tip_) tip_->Delete();
    if (bar_) bar_->Delete();
    runs_.clear();
}

}  // namespace toolkit

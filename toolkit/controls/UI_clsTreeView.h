// The toolkit's tree: a scrolling column of text rows, each a node that may own child nodes,
// indented under its parent and opened or closed with a small box mark. Nodes are named by
// string keys and kept in one array (from 1) that every full refresh puts in depth-first order,
// so an index names a node only until the next refresh. The row texts go through a text-run
// cache; a row cut at the tree's width shows its whole text in the tree's own tip.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

// Forward declarations are enough because the tree holds these classes through unique_ptr, so
// users of this header need not include theirs.
class UI_clsFont;
class UI_clsScrollBar;
class UI_clsToolTip;

// The keys are the lasting link between nodes. IndexParent, ChildCount and Children are derived
// from them by Link_Nodes and go stale whenever nodes move in the array.
struct UI_TreeNode {
    int16_t IndexParent = 0;              // -1 for a root
    int16_t ChildCount = 0;
    // Slot 0 is a filler, so the size is ChildCount + 1: {0, 4, 7} means two children, nodes 4 and
    // 7.
    std::vector<int16_t> Children = std::vector<int16_t>(1);  // from 1
    std::u16string Text;
    // Starts as a copy of Text when the node is added.
    std::u16string ShowText;
    uint32_t TextColor = 0;
    int16_t Icon = 0;                     // -1: none
    std::u16string KeySelf;
    // Empty for a root. Link_Nodes looks the parent up by this key, so it must match the parent's
    // KeySelf exactly.
    std::u16string KeyParent;
    uint8_t Visited = 0;
    uint8_t Shown = 0;
    int16_t Row = 0;
    // 1 for a root and one more than the parent for a node added below it, so a root's grandchild
    // has 3. Link_Nodes takes 1 as the sign of a root and then ignores KeyParent.
    int16_t Level = 0;
    IntRect MarkRect, IconPos, TextRect;
    // Size of the whole Text in the font name and size that the tree had when Measure ran.
    int32_t TextWidth = 0, TextHeight = 0;
    uint8_t State = 0;                    // 1 closed, 2 open, 3 leaf
    uint8_t MarkColumn = 0;
    uint8_t Cut = 0;
    std::u16string Tag;
    uint8_t EffectMouse = 0;
};

class UI_clsTreeView {
public:
    // The values are those kept in UI_TreeNode::State. The enum is unscoped and based on uint8_t,
    // so they are stored and compared there without a cast.
    enum NodeState : uint8_t { kClosed = 1, kOpen = 2, kLeaf = 3 };

    UI_clsTreeView();
    ~UI_clsTreeView();
    // The tree is sole owner of its font, bar and tip. Deleting the copy operations also leaves
    // the class without move operations, so a tree stays where it was built.
    UI_clsTreeView(const UI_clsTreeView&) = delete;
    UI_clsTreeView& operator=(const UI_clsTreeView&) = delete;

    // ---- node store ----
    void Add_Node(std::u16string_view strKey_Parent, std::u16string_view strKey_Self, std::u16string& strText,
                  int16_t iPicture_Node, uint8_t bEffectMouse);
    void Remove_Node(std::u16string_view Parameter, uint8_t bFlag);
    void Clear();
    // Slot 0 is not counted, so valid node indexes run from 1 to this value inclusive. The limit
    // in Add_Node keeps the cast exact.
    int16_t CountNode() const { return static_cast<int16_t>(nodes_.size() - 1); }
    int16_t NodeKey2Index(std::u16string_view strKey) const;
    int16_t NumChildNode(std::u16string_view strKey) const;
    std::u16string Get_NodeSelfKey(int16_t iIndex) const;
    void SetNodeTextColor(std::u16string_view strKey, uint32_t lngColor);
    uint32_t GetNodeTextColor(std::u16string_view strKey) const;
    void SetNodeEffectMouse(std::u16string_view strKey, uint8_t bEffectMouse);
    uint8_t GetNodeEffectMouse(std::u16string_view strKey) const;

    std::u16string TextNode(int16_t iIndex) const;
    void SetTextNode(int16_t iIndex, std::u16string_view strText);
    std::u16string KeyNodeSelf(int16_t iIndex) const;
    void SetKeyNodeSelf(int16_t iIndex, std::u16string_view strText);
    std::u16string KeyNodeParent(int16_t iIndex) const;
    void SetKeyNodeParent(int16_t iIndex, std::u16string_view strText);
    int16_t IconNode(int16_t iIndex) const;
    void SetIconNode(int16_t iIndex, int16_t iIcon);
    int16_t IndexParentNode(int16_t iIndex) const;
    void SetIndexParentNode(int16_t iIndex, int16_t iIndexParentNode);
    std::u16string Tag(int16_t iIndex) const;
    void SetTag(int16_t iIndex, std::u16string_view strText);
    int16_t IndexSelectNode() const { return selectNodeIndex_; }

    // ---- control ----
    int16_t Left() const { return static_cast<int16_t>(left_); }
    void SetLeft(int16_t v);
    int16_t Top() const { return static_cast<int16_t>(top_); }
    void SetTop(int16_t v);
    int16_t width() const;
    void Setwidth(int16_t v);
    int16_t height() const { return static_cast<int16_t>(height_); }
    void Setheight(int16_t v);
    float iRow_Height() const { return rowHeight_; }
    void SetiRow_Height(float v);
    float iDistance_Shrink() const { return indent_; }
    void SetiDistance_Shrink(float v);
    uint32_t TextColor() const { return textColor_; }
    void SetTextColor(uint32_t v);
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    const std::u16string& FontName() const { return fontName_; }
    // Only stores the name: this call does not measure again the nodes already in the tree.
    void SetFontName(std::u16string_view v) { fontName_ = v; }
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v) { fontSize_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }

    void Create(const std::vector<std::string>& Texture_Array, const std::string& TexScrollTop,
                const std::string& TexScrollBot, const std::string& TexScrollMid, const std::string& TexScrollSlot);
    void CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view SB_ButtonUpName,
                        std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                        std::u16string_view SB_ButtonSlotName);
    void Render();
    // MoveNode is a non-const reference, so the caller must pass an int16_t variable, not a
    // constant.
    int32_t MouseIn(float sigX, float sigY, int16_t MouseDown, int16_t iClick, int16_t& MoveNode);
    void Node_OpenClose(std::u16string_view strKey, int16_t bState);
    void Set_Effect(uint8_t beffect) { effect_ = beffect; }
    int16_t Get_Effect() const { return effect_; }
    // The row is kept as given, even 0 or below; FirstRow does the correction when it is read.
    void Set_StartRow(int16_t iRow) { startRow_ = iRow; }
    int16_t Get_StartRow() const { return startRow_; }
    void Set_ScreenRow(int16_t iNumRow) { screenRow_ = iNumRow; }
    int16_t Get_ScreenRow() const { return screenRow_; }
    void Set_ColorMoveNode(uint32_t lngLeftColor, uint32_t lngRightColor);
    void Set_ColorSelectNode(uint32_t lngLeftColor, uint32_t lngRightColor);
    // Stores the index without a range check. Remove_Node lowers it when it lies past the new end,
    // but does not raise a negative one.
    void Set_SelectNodeIndex(int16_t iIndex) { selectNodeIndex_ = iIndex; }
    int16_t Get_SelectNodeIndex() const { return selectNodeIndex_; }
    std::u16string SkinName() const;
    std::u16string ScrollBarName() const;
    void Delete();

    // Read-only views for the owner's checks.
    const UI_TreeNode& Node(int16_t i) const { return nodes_[static_cast<size_t>(i)]; }
    UI_clsScrollBar& ScrollBar() { return *bar_; }
    UI_clsToolTip& Tip() { return *tip_; }
    const std::vector<std::u16string>& RunList() const { return runs_; }
    int16_t HoverIndex() const { return hover_; }
    // Add_Node raises this flag, since it appends at the end and leaves the depth-first order to
    // be restored later.
    bool RefreshRequested() const { return refresh_; }

private:
    void Begin();
    // 0 passes as well, so the index accessors then work on the placeholder in slot 0, whose
    // strings start empty.
    bool Valid(int16_t i) const { return i >= 0 && i <= CountNode(); }
    bool InWindow(const UI_TreeNode& n) const;
    // Rows count from 1, so an unset start row of 0 reads as 1, while 5 stays 5.
    int16_t FirstRow() const { return startRow_ <= 0 ? 1 : startRow_; }
    void Measure(UI_TreeNode& n);
    void Mark_SubTree(int16_t i, std::vector<uint8_t>& marks, int depth);
    void Hide_SubTree(int16_t i);
    void Link_Nodes();
    void Sort_Nodes();
    void Append_SubTree(int16_t i, std::vector<UI_TreeNode>& out, std::vector<uint8_t>& placed);
    void Refresh_Rows();
    void Layout_Window();
    void Build_Runs();
    void Update_Runs();
    void MakeRuns();
    void DrawBand(const IntRect& text, uint32_t edge, uint32_t centre, bool line);
    void Draw_OpenClose(uint8_t state, int32_t x, int32_t y);
    int16_t Hit_OpenClose(int32_t x, int32_t y);
    void ShiftRects(int32_t dx, int32_t dy);

    // Starts with the placeholder in slot 0, which lets index 0 mean "no node" in lookups and in
    // the selection. Code that replaces the array has to put that slot back.
    std::vector<UI_TreeNode> nodes_ = std::vector<UI_TreeNode>(1);
    int16_t selectNodeIndex_ = 0;
    bool refresh_ = false;
    // Held in 32 bits, while the public getters narrow to int16_t.
    int32_t left_ = 0, top_ = 0, innerWidth_ = 0, height_ = 0;
    int16_t visible_ = kFalse;
    // Whole numbers, although the public setters take and the getters return float, so a fraction
    // cannot be read back.
    int16_t rowHeight_ = 16, indent_ = 32;
    uint32_t textColor_ = 0xFFFFFFFFu;
    std::u16string fontName_ = u"宋体";
    int16_t fontSize_ = 10;
    int16_t isRimFont_ = kFalse;
    uint8_t effect_ = 0;
    uint32_t moveEdge_ = 0xFF00FF00u, moveCentre_ = 0xFFFFFF00u;
    uint32_t selectEdge_ = 0xFF0000FFu, selectCentre_ = 0xFF00FFFFu;
    int16_t startRow_ = 0, screenRow_ = 0;
    int16_t hover_ = 0;
    std::vector<std::u16string> runs_;
    std::unique_ptr<UI_clsFont> font_;
    std::unique_ptr<UI_clsScrollBar> bar_;
    std::unique_ptr<UI_clsToolTip> tip_;
};

}  // namespace toolkit

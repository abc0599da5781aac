// The tree as a control: creation, the visible rows and their window, cutting row texts to the
// tree's width, the runs handed to the text cache, the highlight bands and +/- marks, and the
// per-frame mouse poll (hover tip, select, open and close, scroll).
#include <algorithm>

#include "platform/gfx/Device.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/controls/UI_clsTreeView.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"

namespace toolkit {

namespace txt = platform::text;
namespace gfx = platform::gfx;

namespace {

// All four edges count as inside, so a point on the edge shared by two touching rects is held by
// both.
bool TreeRectHolds(const IntRect& r, int32_t x, int32_t y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

TLVertex TreeVertex(float x, float y, uint32_t colour) {
    TLVertex v;
    v.x = x;
    v.y = y;
    v.diffuse = colour;
    return v;
}

// The count is in lines, not vertices: the caller must supply two vertices for each. Without a
// device, or with the render flag off, nothing is drawn.
void TreeDrawLines(const TLVertex* v, uint32_t count) {
    gfx::IDevice* d = UI().Device;
    if (!d || !RenderFlagOn() || count == 0) return;
    d->SetTexture(0, nullptr);
    d->SetVertexShader(kTLVertexFVF);
    d->DrawPrimitiveUP(gfx::PrimitiveType::LineList, count, v, sizeof(TLVertex));
}

}  // namespace

// The three Create methods call this first because they place the bar from the fields reset here.
// The row height has to be set before screenRow_ is worked out: 100 / 16 gives 6 whole rows.
void UI_clsTreeView::Begin() {
    left_ = 0;
    top_ = 0;
    innerWidth_ = 100;
    height_ = 100;
    fontName_ = u"宋体";
    fontSize_ = 10;
    rowHeight_ = 16;
    indent_ = 32;
    visible_ = kTrue;
    textColor_ = 0xFFFFFFFFu;
    moveEdge_ = 0x20FFC840u;
    moveCentre_ = 0xC8FFC840u;
    selectEdge_ = 0x20FF9680u;
    selectCentre_ = 0xC8FF9680u;
    screenRow_ = static_cast<int16_t>(height_ / rowHeight_);
    tip_->Create(TextureRef(), 0, 0, nullptr);
    tip_->SetVisible(kFalse);
    tip_->SetUseFrame(kFalse);
    tip_->Setfontcolor(0xFFFFFFFFu);
    runs_.clear();
}

void UI_clsTreeView::Create(const std::vector<std::string>&, const std::string& TexScrollTop,
                            const std::string& TexScrollBot, const std::string& TexScrollMid,
                            const std::string& TexScrollSlot) {
    Begin();
    bar_->Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0, kFalse);
    bar_->SetValue(0);
    bar_->SetLeft(left_ + innerWidth_ - bar_->width());
    bar_->SetTop(top_);
    bar_->Setheight(height_);
}

void UI_clsTreeView::CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid,
                              FIBITMAP* TexScrollSlot) {
    Begin();
    bar_->CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0);
    bar_->SetValue(0);
    bar_->SetLeft(left_ + innerWidth_ - bar_->width());
    bar_->SetTop(top_);
    bar_->Setheight(height_);
}

void UI_clsTreeView::CreateFromSkin(std::u16string_view SkinName, std::u16string_view SB_ButtonUpName,
                                    std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                                    std::u16string_view SB_ButtonSlotName) {
    Begin();
    bar_->CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName, SB_ButtonSlotName, 0);
    bar_->SetValue(0);
    bar_->SetLeft(left_ + innerWidth_ - bar_->width());
    bar_->SetTop(top_);
    bar_->Setheight(height_);
}

// Row is the 1-based position among the shown rows. With a first row of 3 and 6 screen rows, rows
// 3 to 8 pass.
bool UI_clsTreeView::InWindow(const UI_TreeNode& n) const {
    const int16_t first = FirstRow();
    return n.Shown && n.Row >= first && n.Row <= first + screenRow_ - 1;
}

// Moves the existing rects rather than laying the rows out again. Nodes outside the window are
// skipped, as Layout_Window gives them no place. IconPos carries only a position, so its right and
// bottom stay untouched.
void UI_clsTreeView::ShiftRects(int32_t dx, int32_t dy) {
    for (size_t i = 1; i < nodes_.size(); ++i) {
        UI_TreeNode& n = nodes_[i];
        if (!InWindow(n)) continue;
        for (IntRect* r : {&n.MarkRect, &n.TextRect}) {
            r->left += dx;
            r->right += dx;
            r->top += dy;
            r->bottom += dy;
        }
        n.IconPos.left += dx;
        n.IconPos.top += dy;
    }
}

void UI_clsTreeView::SetLeft(int16_t v) {
    if (v == left_) return;
    // The shift needs the old left_, so it has to come before the assignment. The available width
    // does not change, so the cut texts are kept and only the runs are rebuilt.
    ShiftRects(v - left_, 0);
    left_ = v;
    Update_Runs();
    bar_->SetLeft(left_ + innerWidth_);
}

void UI_clsTreeView::SetTop(int16_t v) {
    if (v == top_) return;
    ShiftRects(0, v - top_);
    top_ = v;
    Update_Runs();
    bar_->SetTop(top_);
}

int16_t UI_clsTreeView::width() const { return static_cast<int16_t>(innerWidth_ + bar_->width()); }

// v is the full width including the bar: 200 with a bar of 16 leaves 184 for the rows. A width
// that leaves less than one pixel for the rows is refused. The texts are cut again because the
// edge they are cut at has moved.
void UI_clsTreeView::Setwidth(int16_t v) {
    if (v == width() || v - bar_->width() < 1) return;
    innerWidth_ = v - bar_->width();
    Refresh_Rows();
    Build_Runs();
    bar_->SetLeft(left_ + innerWidth_);
}

void UI_clsTreeView::Setheight(int16_t v) {
    if (v == height_) return;
    height_ = v;
    // Integer division counts whole rows only. It must be done before Refresh_Rows, which sizes
    // the scroll range and the window from screenRow_.
    screenRow_ = static_cast<int16_t>(height_ / rowHeight_);
    Refresh_Rows();
    Update_Runs();
    bar_->Setheight(height_);
}

// The upper bound keeps the narrowing to int16_t exact.
void UI_clsTreeView::SetiRow_Height(float v) {
    const int32_t rounded = RoundEven(v);
    // A row height below one pixel would divide by zero: refused.
    if (rounded < 1 || rounded > 32767 || rounded == rowHeight_) return;
    rowHeight_ = static_cast<int16_t>(rounded);
    screenRow_ = static_cast<int16_t>(height_ / rowHeight_);
    Refresh_Rows();
    Update_Runs();
}

// The indent moves the start of the texts below level 1 and so the room they have, which is why
// they are cut again and not merely queued again.
void UI_clsTreeView::SetiDistance_Shrink(float v) {
    indent_ = ClampInt16(RoundEven(v));
    Refresh_Rows();
    Build_Runs();
}

// Draw_OpenClose uses this colour for the +/- marks; row texts take the TextColor of their own
// node in MakeRuns.
void UI_clsTreeView::SetTextColor(uint32_t v) {
    textColor_ = v;
    Update_Runs();
}

// The first colour is used at both outer ends of the band and the second in its middle. Render
// reads them on each frame, so nothing needs rebuilding.
void UI_clsTreeView::Set_ColorMoveNode(uint32_t lngLeftColor, uint32_t lngRightColor) {
    moveEdge_ = lngLeftColor;
    moveCentre_ = lngRightColor;
}

void UI_clsTreeView::Set_ColorSelectNode(uint32_t lngLeftColor, uint32_t lngRightColor) {
    selectEdge_ = lngLeftColor;
    selectCentre_ = lngRightColor;
}

// Marks the whole branch below the node as decided and hidden; the node itself is left alone. The
// Visited test also ends the recursion if the child links ever form a loop. Slot 0 of Children is
// not used as a child.
void UI_clsTreeView::Hide_SubTree(int16_t i) {
    const UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
    for (size_t c = 1; c < n.Children.size(); ++c) {
        const int16_t child = n.Children[c];
        if (child <= 0 || child > CountNode()) continue;
        UI_TreeNode& k = nodes_[static_cast<size_t>(child)];
        if (k.Visited) continue;
        k.Visited = 1;
        k.Shown = 0;
        Hide_SubTree(child);
    }
}

// Decides which nodes are shown, numbers them, sizes the scroll bar and lays out the window.
// Visited means a node's fate is settled, so the first decision wins. The pass goes in index order
// and relies on parents standing before their children: a child met before its parent would be
// passed over while still unshown, and its own children would not be opened. ShowText is not recut
// here, so callers follow up with Build_Runs or Update_Runs.
void UI_clsTreeView::Refresh_Rows() {
    for (size_t i = 1; i < nodes_.size(); ++i) nodes_[i].Visited = nodes_[i].Shown = 0;
    for (int16_t i = 1; i <= CountNode(); ++i) {
        UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
        if (n.Level == 1 && !n.Visited) n.Shown = n.Visited = 1;
        if (!n.Shown) continue;
        if (n.State == kOpen) {
            for (size_t c = 1; c < n.Children.size(); ++c) {
                const int16_t child = n.Children[c];
                if (child <= 0 || child > CountNode()) continue;
                UI_TreeNode& k = nodes_[static_cast<size_t>(child)];
                if (!k.Visited) k.Shown = k.Visited = 1;
            }
        } else {
            Hide_SubTree(i);
        }
    }
    // Sorting can move nodes, so indices held from before this call may name other nodes. Linking
    // comes after it because the code below follows Children as indices.
    Sort_Nodes();
    Link_Nodes();
    // Mark columns: siblings keep or skip the column together.
    bool rootHasChildren = false;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        // Cleared in a pass of its own, because the next loop sets the flag on children as well as
        // on the node in hand; clearing there could wipe a flag a parent had just set.
        nodes_[i].MarkColumn = 0;
        if (nodes_[i].Level == 1 && nodes_[i].ChildCount > 0) rootHasChildren = true;
    }
    for (size_t i = 1; i < nodes_.size(); ++i) {
        UI_TreeNode& n = nodes_[i];
        if (n.Level == 1 && rootHasChildren) n.MarkColumn = 1;
        bool any = false;
        for (size_t c = 1; c < n.Children.size(); ++c)
            if (nodes_[static_cast<size_t>(n.Children[c])].ChildCount > 0) any = true;
        // If one of three siblings has children, all three get the column, so their texts start at
        // the same x.
        if (any)
            for (size_t c = 1; c < n.Children.size(); ++c) nodes_[static_cast<size_t>(n.Children[c])].MarkColumn = 1;
    }
    int16_t shown = 0;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        UI_TreeNode& n = nodes_[i];
        n.MarkRect = n.IconPos = n.TextRect = IntRect{};
        // Hidden nodes get row 0; shown ones count up from 1 in index order.
        n.Row = n.Shown ? ++shown : int16_t{0};
    }
    // The largest first row that still fills the window: 10 shown rows with 6 on screen give 5, so
    // the last window holds rows 5 to 10.
    bar_->SetMax(static_cast<int16_t>(shown - screenRow_ + 1));
    if (height_ / rowHeight_ < shown) {
        bar_->SetVisible(kTrue);
    } else {
        // Everything fits, so scrolling goes back to the start. The 0 taken over here becomes row
        // 1 in Layout_Window.
        bar_->SetValue(0);
        bar_->SetMax(0);
        startRow_ = bar_->Value();
    }
    Layout_Window();
}

// Places the rows of the current window from top_ downwards. Index order is also Row order, so
// adding one row height per node in the window is enough.
void UI_clsTreeView::Layout_Window() {
    if (startRow_ == 0) startRow_ = 1;
    for (size_t i = 1; i < nodes_.size(); ++i) nodes_[i].MarkRect = nodes_[i].IconPos = nodes_[i].TextRect = IntRect{};
    int32_t y = top_;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        UI_TreeNode& n = nodes_[i];
        if (!InWindow(n)) continue;
        // With left_ 0 and an indent of 32, a level 3 node starts at 64. Its mark column takes it
        // to 80 and an icon to 96, where the text begins.
        int32_t x = left_ + indent_ * (n.Level - 1);
        if (n.ChildCount > 0) n.MarkRect = {x, y, x + 16, y + 16};
        // The column is reserved by MarkColumn and not by the mark itself, so a childless sibling
        // is pushed right too.
        if (n.MarkColumn) x += 16;
        if (n.Icon != -1) {
            n.IconPos = {x, y, 0, 0};
            x += 16;
        }
        n.TextRect = {x, y, x + n.TextWidth, y + n.TextHeight};
        // Stretches a short text's rect to the tree's right edge, so the mouse also finds the row
        // beyond the end of its text.
        n.TextRect.right = std::max(n.TextRect.right, left_ + innerWidth_);
        y += rowHeight_;
    }
}

// Cuts the texts to the tree's edge and then queues them. It needs TextRect.left from
// Layout_Window, so it has to run after the layout. The cut results stay in ShowText and Cut,
// which Update_Runs and MouseIn use later.
void UI_clsTreeView::Build_Runs() {
    if (startRow_ == 0) startRow_ = 1;
    const int32_t edge = left_ + innerWidth_;
    runs_.clear();
    for (size_t i = 1; i < nodes_.size(); ++i) {
        UI_TreeNode& n = nodes_[i];
        n.Cut = 0;
        // Layout_Window may have stretched the rect to the edge; the real text width is put back
        // so that the comparison below tests the text itself.
        n.TextRect.right = n.TextRect.left + n.TextWidth;
        if (n.TextRect.right > edge) {
            const int32_t length = txt::Len(n.Text);
            int32_t keep = 0;
            // Looks for the longest prefix that fits. With the edge at 100, the text at 80 and
            // characters 9 wide, two end at 98 and the third at 107, so keep is 2. If not even one
            // character fits, the shown text is empty.
            for (int32_t k = 1; k <= length; ++k) {
                if (n.TextRect.left + font_->Compute_X(txt::Left(n.Text, k), fontName_, fontSize_) > edge) break;
                keep = k;
            }
            n.ShowText = txt::Left(n.Text, keep);
            n.Cut = 1;
            n.TextRect.right = edge;
        } else {
            n.ShowText = n.Text;
        }
        n.TextRect.right = std::max(n.TextRect.right, left_ + innerWidth_);
    }
    MakeRuns();
}

// Queues the window's rows again with the ShowText left by the last Build_Runs; nothing is
// measured or cut here.
void UI_clsTreeView::Update_Runs() {
    if (startRow_ == 0) startRow_ = 1;
    runs_.clear();
    MakeRuns();
}

// Only appends, so the caller must empty runs_ first.
void UI_clsTreeView::MakeRuns() {
    for (size_t i = 1; i < nodes_.size(); ++i) {
        const UI_TreeNode& n = nodes_[i];
        if (!InWindow(n)) continue;
        runs_.push_back(MakeTextKey(n.ShowText, fontName_, fontSize_, n.TextColor, 0, n.TextRect));
        // An icon of -1 means none. Others go through the same text path, as a run whose text is
        // the icon's number.
        if (n.Icon != -1)
            runs_.push_back(MakeTextKey(txt::CStr(static_cast<int32_t>(n.Icon)), fontName_, 99, 0xFFFFFFFFu, 0,
                                        IntRect{n.IconPos.left, n.IconPos.top, 0, 0}));
    }
    font_->DrawText(runs_, kTrue, isRimFont_, kFalse);
}

// Two quads meet at the middle, the colour running from edge to centre in the left one and back to
// edge in the right one. Only the top and bottom of the text rect are used; the band spans the
// tree's inner width whatever the indent.
void UI_clsTreeView::DrawBand(const IntRect& text, uint32_t edge, uint32_t centre, bool line) {
    const float l = static_cast<float>(left_);
    const float m = static_cast<float>(left_ + RoundEven(innerWidth_ / 2.0));
    const float r = static_cast<float>(left_ + innerWidth_);
    const float t = static_cast<float>(text.top - 1), b = static_cast<float>(text.bottom + 2);
    const TLVertex bands[2][4] = {
        {TreeVertex(l, t, edge), TreeVertex(m, t, centre), TreeVertex(l, b, edge), TreeVertex(m, b, centre)},
        {TreeVertex(m, t, centre), TreeVertex(r, t, edge), TreeVertex(m, b, centre), TreeVertex(r, b, edge)}};
    for (const auto& band : bands) {
        if (line) {
            // Entries 2 and 3 are the bottom corners, so in line mode the band shrinks to an
            // underline with the same fade.
            const TLVertex seg[2] = {band[2], band[3]};
            TreeDrawLines(seg, 1);
        } else {
            DrawUntexturedQuad(band);
        }
    }
}

// Five lines make a box with a minus in it. A closed node gets a sixth, upright line that turns
// the minus into a plus. Other states, such as that of a node with nothing to open, draw nothing.
void UI_clsTreeView::Draw_OpenClose(uint8_t state, int32_t x0, int32_t y0) {
    if (state != kClosed && state != kOpen) return;
    const float x = static_cast<float>(x0), y = static_cast<float>(y0);
    const uint32_t c = textColor_;
    std::vector<TLVertex> v = {TreeVertex(x, y + 1, c),      TreeVertex(x + 10, y + 1, c),
                               TreeVertex(x, y + 11, c),     TreeVertex(x + 10, y + 11, c),
                               TreeVertex(x, y + 1, c),      TreeVertex(x, y + 11, c),
                               TreeVertex(x + 10, y + 1, c), TreeVertex(x + 10, y + 11, c),
                               TreeVertex(x + 2, y + 6, c),  TreeVertex(x + 9, y + 6, c)};
    if (state == kClosed) {
        v.push_back(TreeVertex(x + 5, y + 3, c));
        v.push_back(TreeVertex(x + 5, y + 10, c));
    }
    TreeDrawLines(v.data(), static_cast<uint32_t>(v.size() / 2));
}

void UI_clsTreeView::Render() {
    if (!visible_) return;
    // Changes to the tree can raise this flag, and the rebuild then happens once, at the next
    // visible frame. Linking comes first because Refresh_Rows walks Children before it links the
    // nodes itself.
    if (refresh_) {
        refresh_ = false;
        Link_Nodes();
        Refresh_Rows();
        Build_Runs();
    }
    if (!runs_.empty()) font_->Render(255);
    // hover_ is 0 or -1 when no row is under the mouse. The upper check covers an index left over
    // from before nodes were removed.
    if (hover_ >= 1 && hover_ <= CountNode()) {
        const UI_TreeNode& n = nodes_[static_cast<size_t>(hover_)];
        // A non-zero EffectMouse keeps both bands off the node. effect_ turns only the hover band
        // into a line; the selection is drawn as a full band.
        if (n.EffectMouse == 0 && InWindow(n)) DrawBand(n.TextRect, moveEdge_, moveCentre_, effect_ != 0);
    }
    // A selection past the nodes (set from outside, or left by a removal) is taken as none.
    if (selectNodeIndex_ > 0 && selectNodeIndex_ <= CountNode()) {
        const UI_TreeNode& n = nodes_[static_cast<size_t>(selectNodeIndex_)];
        if (n.EffectMouse == 0 && InWindow(n)) DrawBand(n.TextRect, selectEdge_, selectCentre_, false);
    }
    for (size_t i = 1; i < nodes_.size(); ++i) {
        const UI_TreeNode& n = nodes_[i];
        if (InWindow(n)) Draw_OpenClose(n.State, n.MarkRect.left, n.MarkRect.top);
    }
    bar_->Render();
    tip_->Render();
}

// The text rect counts as well as the mark, so a click on the row's text also opens or closes it.
// The result 0 can mean no hit because node indices start at 1.
int16_t UI_clsTreeView::Hit_OpenClose(int32_t x, int32_t y) {
    for (int16_t i = 1; i <= CountNode(); ++i) {
        const UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
        if ((n.State == kClosed || n.State == kOpen) && InWindow(n) &&
            (TreeRectHolds(n.MarkRect, x, y) || TreeRectHolds(n.TextRect, x, y)))
            return i;
    }
    return 0;
}

// Returns 0 when the tree is hidden or the mouse is outside the rows, 1 over the tree, and 3 when
// a click selected a row. MoveNode gets the row's node index, -1 over the tree but on no row, or 0
// outside; it is left unset when the tree is hidden.
int32_t UI_clsTreeView::MouseIn(float sigX, float sigY, int16_t MouseDown, int16_t iClick, int16_t& MoveNode) {
    if (!visible_ || !UI().UIRenderFlag) return 0;
    const int16_t before = bar_->Value();
    bar_->MouseIn(RoundEven(sigX), RoundEven(sigY), iClick, MouseDown);
    startRow_ = bar_->Value();
    // The bar takes the mouse first. If it scrolled, the rows are placed anew before the hit tests
    // below, which would otherwise use the old rects.
    if (bar_->Value() != before) {
        Layout_Window();
        Update_Runs();
    }
    // The wheel also works over the bar, while hovering and clicking rows stop at the inner width.
    const bool overAll = left_ <= sigX && sigX <= left_ + innerWidth_ + bar_->width() && top_ <= sigY &&
                         sigY <= top_ + height_;
    bar_->SetMouseWheel(overAll ? kTrue : kFalse);
    if (sigX < left_ || sigX > left_ + innerWidth_ || sigY < top_ || sigY > top_ + height_) {
        hover_ = 0;
        MoveNode = 0;
        return 0;
    }
    if (startRow_ == 0) startRow_ = 1;
    hover_ = -1;
    int32_t answer = 1;
    for (int16_t i = 1; i <= CountNode(); ++i) {
        const UI_TreeNode& n = nodes_[static_cast<size_t>(i)];
        if (!InWindow(n)) continue;
        if (n.TextRect.left <= sigX && sigX <= n.TextRect.left + innerWidth_ && n.TextRect.top <= sigY &&
            sigY <= n.TextRect.bottom) {
            hover_ = i;
            break;
        }
    }
    if (hover_ > 0) {
        const UI_TreeNode& n = nodes_[static_cast<size_t>(hover_)];
        // The tip shows the full text, so only cut rows need it. A click does not switch it on.
        if (n.Cut) {
            tip_->Settext(n.Text);
            tip_->SetLeft(static_cast<float>(n.TextRect.left));
            tip_->SetTop(static_cast<float>(n.TextRect.top));
            if (!iClick) tip_->SetVisible(kTrue);
        } else {
            tip_->SetVisible(kFalse);
        }
    } else {
        tip_->SetVisible(kFalse);
    }
    if (iClick) {
        if (hover_ > 0) {
            selectNodeIndex_ = hover_;
            answer = 3;
        } else {
            // A click on the mark falls left of the text rect, so it clears the selection, yet the
            // test below still toggles the node.
            selectNodeIndex_ = 0;
        }
        const int16_t hit = Hit_OpenClose(RoundEven(sigX), RoundEven(sigY));
        if (hit > 0) {
            UI_TreeNode& n = nodes_[static_cast<size_t>(hit)];
            n.State = n.State == kClosed ? kOpen : kClosed;
            // Counts direct children only, using the row from before the refresh.
            const int32_t lastChild = n.Row + n.ChildCount;
            if (n.State == kOpen && (lastChild > startRow_ + screenRow_ - 1 || lastChild < startRow_)) {
                // If the node and its children exceed the window, the node goes to the top.
                // Otherwise the window moves just far enough: from start 2 with 6 rows, opening
                // row 6 with 4 children asks the bar for 2 + 4 + 6 - 2 - 6 + 1 = 5, which covers
                // rows 5 to 10.
                if (screenRow_ < n.ChildCount + 1)
                    bar_->SetValue(n.Row);
                else
                    bar_->SetValue(ClampInt16(bar_->Value() + n.ChildCount + n.Row - startRow_ - screenRow_ + 1));
                startRow_ = bar_->Value();
            }
            // Uses the startRow_ just set for its layout. The sort inside may move nodes, so n and
            // hit must not be used after it.
            Refresh_Rows();
            Build_Runs();
        }
    }
    MoveNode = hover_;
    return answer;
}

// Opening a node also opens its ancestors, as it would otherwise stay hidden; closing touches the
// node alone. Afterwards the window is scrolled to the node's row. An unknown key changes nothing.
void UI_clsTreeView::Node_OpenClose(std::u16string_view strKey, int16_t bState) {
    const int16_t i = NodeKey2Index(strKey);
    if (i < 1 || i > CountNode()) return;
    if (bState == kTrue) {
        nodes_[static_cast<size_t>(i)].State = kOpen;
        std::u16string parentKey = nodes_[static_cast<size_t>(i)].KeyParent;
        // The guard ends the walk if parent keys form a loop.
        for (int guard = 0; !parentKey.empty() && guard <= CountNode(); ++guard) {
            const int16_t p = NodeKey2Index(parentKey);
            if (p == 0) break;
            nodes_[static_cast<size_t>(p)].State = kOpen;
            parentKey = nodes_[static_cast<size_t>(p)].KeyParent;
        }
    } else if (bState == kFalse) {
        nodes_[static_cast<size_t>(i)].State = kClosed;
    }
    Refresh_Rows();
    const int16_t j = NodeKey2Index(strKey);  // the refresh may have moved the node
    const int16_t row = j ? nodes_[static_cast<size_t>(j)].Row : int16_t{0};
    const int16_t oldStart = startRow_;
    // Scrolls no further than needed: row 12 with 6 rows on screen gives a start of 7. A node
    // still hidden has row 0, which sends the window back to the top.
    if (row > startRow_ + screenRow_ - 1)
        startRow_ = static_cast<int16_t>(row - screenRow_ + 1);
    else if (row < startRow_)
        startRow_ = row;
    if (startRow_ != oldStart) {
        if (startRow_ == 0) startRow_ = 1;
        // Max is 0 when all rows fit; Layout_Window then turns the start back into 1.
        if (startRow_ > bar_->Max()) startRow_ = bar_->Max();
        // MouseIn copies the bar's value into startRow_ on each poll, so a start not stored in the
        // bar would be lost.
        bar_->SetValue(startRow_);
        Layout_Window();
    }
    Build_Runs();
}

}  // namespace toolkit

// The grouped list's lines: adding and inserting (with group placement), toggles through link
// changes, deleting, hiding and showing, expanding and collapsing, the line counter and the
// scroll range, lookups, and the lines written to the UI log.
#include "toolkit/controls/UI_clsListBoxEx.h"

#include <algorithm>

#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// Runs and lines are 16-bit indexes: the list refuses lines beyond this many runs.
constexpr size_t kListExRunLimit = 32000;

// Keeps a stored line free of CR and LF. The pair goes first, then any lone CR or LF, so "a", CR,
// LF, "b" becomes "ab".
std::u16string ListExNoBreaks(std::u16string_view s) {
    std::u16string t = txt::Replace(s, u"\r\n", u"");
    t = txt::Replace(t, u"\r", u"");
    return txt::Replace(t, u"\n", u"");
}

std::u16string ListExNum(int64_t v) { return txt::CStr(v); }

// Builds a toggle's link: kind, the fixed word, the line's key and "1" for open or "0" for closed,
// as in "97;Expande;k;1". SetLink compares whole links and reads the kind from the first field, so
// every place that makes or looks for a toggle has to go through this one format.
std::u16string ListExToggle(std::u16string_view kind, std::u16string_view key, std::u16string_view end) {
    return std::u16string(kind) + u";Expande;" + std::u16string(key) + u";" + std::u16string(end);
}

}  // namespace

UI_clsListBoxEx::UI_clsListBoxEx()
    : bar_(std::make_unique<UI_clsScrollBar>()), measure_(std::make_unique<UI_clsFont>()) {}

UI_clsListBoxEx::~UI_clsListBoxEx() { Delete(); }

// Does nothing unless logging is on and a file is open. The flush after each line keeps what was
// written even if the program stops abruptly; callers test UILogOn first to spare themselves
// building long strings.
void UI_clsListBoxEx::WriteLog(const std::u16string& line) {
    auto& ui = UI();
    if (!ui.UILogOn || !ui.UILogFile) return;
    const std::string bytes = txt::ToGbk(line) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), ui.UILogFile);
    std::fflush(ui.UILogFile);
}

// Frees only a run's images; its text, link, state and line stay, so the images can be made again.
// The textures are uncounted before the references are dropped because the count needs the live
// pointer. Everything is nulled afterwards, so a second call finds nothing to free.
void UI_clsListBoxEx::ReleaseRun(UI_ListBoxExBlock& run) {
    if (run.Texture) UncountTexture(run.Texture.get());
    if (run.HoverTexture) UncountTexture(run.HoverTexture.get());
    run.Texture.reset();
    run.HoverTexture.reset();
    if (run.Bitmap) FreeImage_Unload(run.Bitmap);
    run.Bitmap = nullptr;
}

int32_t UI_clsListBoxEx::ToggleIndent() { return measure_->Compute_X(u"－ ", fontName_, fontSize_) + 4; }

// The scroll range in bar steps: the height of the counted lines plus two spare ones, less the
// view, divided by the step. With 30 lines of 20 pixels, a view of 200 and a step of 10 it is (32
// * 20 - 200) / 10 = 44. A step of 0 or less counts as 1 to avoid dividing by zero. It reads
// curLineNum_, so the lines must be counted first.
int16_t UI_clsListBoxEx::RangeMax() {
    const int32_t step = bar_->ChangePerClick() > 0 ? bar_->ChangePerClick() : 1;
    return ClampInt16(((curLineNum_ + 2) * static_cast<int64_t>(itemHeight_) - height_) / step);
}

// Returns the index of the first record with this key, or 0 for none. Record 0 is reserved and
// never searched, which is what lets callers use 0 as "not found".
int16_t UI_clsListBoxEx::FindItem(std::u16string_view key) const {
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].ItemKey == key) return static_cast<int16_t>(i);
    return 0;
}

// The part AddItem and InsertItem share: it checks the line, stores its record and parses it into
// runs at the end of the list. Empty text, an empty key, a key already in use or a full list is
// refused before anything changes. On success the new runs are those from oldCount + 1 to
// LastRun(), and the caller moves them into place.
bool UI_clsListBoxEx::AddLine(std::u16string_view strText, std::u16string_view Pkey, std::u16string_view itemkey,
                              int16_t Alignment, int32_t imgid, std::u16string& stored, int16_t& oldCount) {
    if (strText.empty() || itemkey.empty() || FindItem(itemkey) != 0) return false;
    if (blocks_.size() >= kListExRunLimit || items_.size() >= kListExRunLimit) return false;
    curPkey_ = Pkey;
    stored = ListExNoBreaks(strText);
    int16_t parent = 0;
    if (!Pkey.empty()) {
        parent = FindItem(Pkey);
        // The parent now has a child, so its dormant toggle (kind 97) becomes a working one (kind
        // 1). Both endings are tried because the link may stand at open or closed; the one that
        // doesn't match changes nothing.
        if (Grouped()) {
            SetLink(Pkey, ListExToggle(u"97", Pkey, u"0"), u"", ListExToggle(u"1", Pkey, u"0"));
            SetLink(Pkey, ListExToggle(u"97", Pkey, u"1"), u"", ListExToggle(u"1", Pkey, u"1"));
        }
    } else if (Grouped()) {
        // A top-level line in a grouped list carries its toggle from the start, in the dormant
        // kind 97. It wakes when a first child is added, and DeleteItem puts it back to 97 when
        // the last child goes.
        stored = u"<c:255,0,255,0><l:" + ListExToggle(u"97", itemkey, u"1") + u">－ </l></c>" + stored;
    }
    UI_ListBoxExItem item;
    item.ItemKey = itemkey;
    item.ItemText = stored;
    // The parent key is recorded only when that parent exists, so a line naming an unknown parent
    // gets a top-level record.
    if (parent != 0) {
        ++items_[static_cast<size_t>(parent)].SubItemNum;
        item.Pkey = Pkey;
    }
    // The record goes to the very end, where MoveNewRecord expects to pick it up.
    items_.push_back(std::move(item));
    curAlignment_ = Alignment;
    oldCount = LastRun();
    FindTags(stored);
    ParseItemText(stored, imgid);
    // Drops a last run that has neither text nor icon. The comparison with oldCount makes sure
    // that only a run of this new line can be removed, never one of an earlier line.
    if (LastRun() > oldCount && blocks_.back().Text.empty() && blocks_.back().IconIndex == 0) {
        ReleaseRun(blocks_.back());
        blocks_.pop_back();
    }
    return true;
}

void UI_clsListBoxEx::MoveNewRuns(int16_t oldCount, int16_t s) {
    const int16_t last = LastRun();
    if (last <= oldCount) return;
    std::vector<UI_ListBoxExBlock> fresh(std::make_move_iterator(blocks_.begin() + oldCount + 1),
                                         std::make_move_iterator(blocks_.end()));
    // Cuts off the emptied slots without ReleaseRun, since their images now belong to the runs
    // held in fresh. The same holds for the second resize below.
    blocks_.resize(static_cast<size_t>(oldCount) + 1);
    const int32_t base = s == 0 ? 1 : blocks_[static_cast<size_t>(s)].LineIndex + 1;
    const int32_t delta = base - fresh.front().LineIndex;
    for (auto& r : fresh) r.LineIndex = ClampInt16(r.LineIndex + delta);
    const int32_t freshLast = fresh.back().LineIndex;
    std::vector<UI_ListBoxExBlock> following(std::make_move_iterator(blocks_.begin() + s + 1),
                                             std::make_move_iterator(blocks_.end()));
    blocks_.resize(static_cast<size_t>(s) + 1);
    if (!following.empty()) {
        const int32_t shift = freshLast + 1 - following.front().LineIndex;
        for (auto& r : following) r.LineIndex = ClampInt16(r.LineIndex + shift);
    }
    for (auto& r : fresh) blocks_.push_back(std::move(r));
    for (auto& r : following) blocks_.push_back(std::move(r));
}

// Takes the newest record off the end, then puts it behind the first record whose own key or
// parent key matches. It is off the list during the search, so it can't match itself. With no
// match it lands at index 1, right after the reserved record 0.
void UI_clsListBoxEx::MoveNewRecord(std::u16string_view key) {
    UI_ListBoxExItem record = std::move(items_.back());
    items_.pop_back();
    size_t at = 0;
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].ItemKey == key || items_[i].Pkey == key) {
            at = i;
            break;
        }
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(at + 1), std::move(record));
}

// Adds a line and scrolls to the end. A child goes behind the last run with text of its parent's
// group; without a parent key, or when no such run is found, the line stays last.
void UI_clsListBoxEx::AddItem(std::u16string_view strText, std::u16string_view Pkey, std::u16string_view itemkey,
                              int16_t Alignment, int32_t imgid) {
    std::u16string stored;
    int16_t oldCount = 0;
    if (!AddLine(strText, Pkey, itemkey, Alignment, imgid, stored, oldCount)) return;
    if (!Pkey.empty()) {
        int16_t s = 0;
        for (int16_t i = oldCount; i >= 1; --i) {
            const auto& r = blocks_[static_cast<size_t>(i)];
            if (!r.Text.empty() && (r.ItemKey == Pkey || r.Pkey == Pkey)) {
                s = i;
                break;
            }
        }
        if (s != 0) {
            // Where the group's last run is collapsed, the new child's runs take that state too,
            // so that adding to a closed group doesn't show a lone child.
            if (blocks_[static_cast<size_t>(s)].State == BlockCollapsed)
                for (int16_t i = static_cast<int16_t>(oldCount + 1); i <= LastRun(); ++i)
                    blocks_[static_cast<size_t>(i)].State = BlockCollapsed;
            if (s < oldCount) MoveNewRuns(oldCount, s);
            MoveNewRecord(Pkey);
        }
    }
    RefreshToEnd();
    if (UI().UILogOn) {
        WriteLog(u"ListBoxEx AddItem:" + stored + u",Pkey=" + std::u16string(Pkey) + u", ItemKey=" +
                 std::u16string(itemkey) + u",CurLineNum=" + ListExNum(curLineNum_) + u",HideLineNum=" +
                 ListExNum(hideLineNum_));
        WriteLog(u"模拟重现：AddItem \"" + stored + u"\",\"" + std::u16string(Pkey) + u"\",\"" +
                 std::u16string(itemkey) + u"\"");
    }
}

// Here ToKey alone decides the place and Pkey only names the parent. The line goes behind the last
// run with text of ToKey or its children; if none is found, bToFront puts its runs first,
// otherwise it stays at the end. A ToKey that is found wins over bToFront.
void UI_clsListBoxEx::InsertItem(std::u16string_view strText, std::u16string_view itemkey,
                                 std::u16string_view ToKey, int16_t Alignment, int32_t imgid,
                                 std::u16string_view Pkey, int16_t bToFront) {
    std::u16string stored;
    int16_t oldCount = 0;
    if (!AddLine(strText, Pkey, itemkey, Alignment, imgid, stored, oldCount)) return;
    int16_t s = 0;
    if (!ToKey.empty())
        for (int16_t i = oldCount; i >= 1; --i) {
            const auto& r = blocks_[static_cast<size_t>(i)];
            if (!r.Text.empty() && (r.ItemKey == ToKey || r.Pkey == ToKey)) {
                s = i;
                break;
            }
        }
    if (s != 0 || bToFront) {
        if (s != oldCount) MoveNewRuns(oldCount, s);
        MoveNewRecord(ToKey);
    }
    RefreshToEnd();
    if (UI().UILogOn) {
        const std::u16string front = bToFront ? u"True" : u"False";
        WriteLog(u"ListBoxEx InsertItem: ItemText=" + stored + u",ItemKey=" + std::u16string(itemkey) + u",ToKey=" +
                 std::u16string(ToKey) + u",Pkey=" + std::u16string(Pkey) + u",bToFront=" + front + u",CurLineNum=" +
                 ListExNum(curLineNum_) + u",HideLineNum=" + ListExNum(hideLineNum_));
        WriteLog(u"模拟重现：InsertItem \"" + stored + u"\",\"" + std::u16string(itemkey) + u"\",\"" +
                 std::u16string(ToKey) + u"\",\"\",\"" + ListExNum(Alignment) + u"\",\"\",\"" + ListExNum(imgid) +
                 u"\",\"" + std::u16string(Pkey) + u"\"," + front);
    }
}

// selectItem_ is an index into the runs, not the records; outside 1 to LastRun() the answer is
// empty.
std::u16string UI_clsListBoxEx::SelectItemKey() const {
    if (selectItem_ < 1 || selectItem_ > LastRun()) return {};
    return blocks_[static_cast<size_t>(selectItem_)].ItemKey;
}

// Selects the first run that carries the key. An unknown key leaves the selection as it was.
void UI_clsListBoxEx::SetItemSelect(std::u16string_view key) {
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].ItemKey == key) {
            selectItem_ = static_cast<int16_t>(i);
            return;
        }
}

// Changes the runs of one line whose link equals LinkKey exactly. An empty NewLinkKey keeps link
// and state, an empty NewLinkText keeps the text, so either can be changed alone. The refresh at
// the end runs even when nothing matched.
void UI_clsListBoxEx::SetLink(std::u16string_view itemkey, std::u16string_view LinkKey,
                              std::u16string_view NewLinkText, std::u16string_view NewLinkKey) {
    if (!itemkey.empty()) {
        bool tookText = false;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            UI_ListBoxExBlock& r = blocks_[i];
            if (r.Link.empty() || r.Text.empty() || r.ItemKey != itemkey || r.Link != LinkKey) continue;
            if (!NewLinkKey.empty()) {
                // The kind in the new link sets the run's state. "97;Expande;k;1" makes it
                // collapsed, which takes a dormant toggle out of the line count, while
                // "1;Expande;k;1" shows it again.
                const std::u16string kind = txt::Split(NewLinkKey, u";").front();
                r.State = (kind == u"99" || kind == u"98") ? BlockDataOnly
                          : kind == u"97"                  ? BlockCollapsed
                                                           : BlockShown;
                r.Link = NewLinkKey;
            }
            if (NewLinkText.empty()) continue;
            // One link may be spread over several runs. The first takes the whole new text and the
            // others are emptied, otherwise the text would appear once for each run.
            if (tookText) {
                r.Text.clear();
                ReleaseRun(r);
                continue;
            }
            tookText = true;
            r.Text = NewLinkText;
            r.LinkText = NewLinkText;
            ReleaseRun(r);
            int32_t w = 0, h = 0;
            r.Texture = TextToTexture(r.Text, fontName_, fontSize_, r.Color, &w, &h, false, false, false,
                                      isRimFont_ != 0, isPointFont_ != 0, rimColor_);
            r.Width = w;
            r.Height = h;
            // Only a working toggle, judged by the old link's first nine characters, gets a second
            // image in opaque red for hovering.
            if (txt::Left(LinkKey, 9) == u"1;Expande") {
                int32_t hw = 0, hh = 0;
                r.HoverTexture = TextToTexture(r.Text, fontName_, fontSize_, 0xFFFF0000u, &hw, &hh, false, false,
                                               false, isRimFont_ != 0, isPointFont_ != 0, rimColor_);
            }
        }
    }
    RefreshInPlace();
}

// Recomputes positions, line count and scroll range, then goes to the last line. The count must
// precede RangeMax, and the new maximum must be set before the value is moved to it. The bar
// appears only on real overflow: in a view of 200 with 20-pixel lines, 10 lines fit and 11 need
// it.
void UI_clsListBoxEx::RefreshToEnd() {
    SetItemTop();
    GetCurLineNum();
    if (height_ < itemHeight_ * curLineNum_) {
        bar_->SetMax(RangeMax());
        bar_->SetWheelValue(8);
        bar_->SetVisible(kTrue);
        bar_->SetValue(bar_->Max());
        SetShownRange(curLineNum_);
    } else {
        bar_->SetVisible(kFalse);
        lastShown_ = LastRun();
        bar_->SetValue(0);
        firstShown_ = 0;
    }
}

// Like RefreshToEnd, but on overflow it leaves the bar's value alone, so changing a link or
// removing a line doesn't throw the reader to the end.
void UI_clsListBoxEx::RefreshInPlace() {
    SetItemTop();
    GetCurLineNum();
    if (height_ < itemHeight_ * curLineNum_) {
        bar_->SetMax(RangeMax());
        bar_->SetVisible(kTrue);
        SetShownRange(curLineNum_);
    } else {
        bar_->SetVisible(kFalse);
        firstShown_ = 0;
        bar_->SetValue(0);
        lastShown_ = LastRun();
    }
}

// Removes a line together with its children: records, runs and images. The runs are erased as one
// span from the first match to the last, which relies on a group's runs lying side by side. An
// unknown key returns without a refresh; an empty key removes nothing and only refreshes.
void UI_clsListBoxEx::DeleteItem(std::u16string_view key) {
    int16_t index = 0, start = 0, end = 0;
    if (!key.empty()) {
        index = FindItem(key);
        for (size_t i = 0; i < blocks_.size(); ++i) {
            const auto& r = blocks_[i];
            // Run 0 is the reserved empty one and is skipped here for having no text, so 0 can
            // mean "nothing found" for start and end.
            if (r.Text.empty() || (r.ItemKey != key && r.Pkey != key)) continue;
            if (start == 0) start = static_cast<int16_t>(i);
            end = static_cast<int16_t>(i);
        }
        if (end == 0) return;
        if (selectItem_ >= start && selectItem_ <= end) selectItem_ = 0;
        if (UI().UILogOn) {
            std::u16string del;
            for (int16_t i = start; i <= end; ++i) del += blocks_[static_cast<size_t>(i)].Text + u"|";
            WriteLog(u"ListBoxEx DeleteItem: ItemKey=" + std::u16string(key) + u",DelString=" + del);
        }
        if (index != 0) {
            const std::u16string pkey = items_[static_cast<size_t>(index)].Pkey;
            if (!pkey.empty()) {
                const int16_t parent = FindItem(pkey);
                // When the last child goes, the parent's toggle returns to the dormant kind 97,
                // undoing what AddLine did for the first child.
                if (parent != 0 && --items_[static_cast<size_t>(parent)].SubItemNum == 0) {
                    SetLink(pkey, ListExToggle(u"1", pkey, u"0"), u"", ListExToggle(u"97", pkey, u"0"));
                    SetLink(pkey, ListExToggle(u"1", pkey, u"1"), u"", ListExToggle(u"97", pkey, u"1"));
                }
                items_.erase(items_.begin() + index);
            } else {
                items_.erase(items_.begin() + index);
                // Runs backwards so that an erase doesn't shift a record still to be checked.
                // Record 0 always remains, so size() - 1 can't wrap around.
                for (size_t i = items_.size() - 1; i >= 1; --i)
                    if (items_[i].Pkey == key) items_.erase(items_.begin() + static_cast<ptrdiff_t>(i));
            }
        }
        const int32_t removedLines =
            blocks_[static_cast<size_t>(end)].LineIndex - blocks_[static_cast<size_t>(start)].LineIndex + 1;
        const bool wasHidden = blocks_[static_cast<size_t>(start)].State == BlockHidden;
        for (int16_t i = start; i <= end; ++i) ReleaseRun(blocks_[static_cast<size_t>(i)]);
        blocks_.erase(blocks_.begin() + start, blocks_.begin() + end + 1);
        for (size_t i = static_cast<size_t>(start); i < blocks_.size(); ++i)
            blocks_[i].LineIndex = ClampInt16(blocks_[i].LineIndex - removedLines);
        // HideItem had counted this line, so its share is taken back out of the hidden totals.
        if (wasHidden) {
            hideItemNum_ = static_cast<int16_t>(std::max(0, hideItemNum_ - 1));
            hideLineNum_ = ClampInt16(hideLineNum_ - removedLines);
            hideItemKeys_ = txt::Replace(hideItemKeys_, std::u16string(key) + u";", u"");
        }
        // A range or hover left past the removed runs is brought back within them.
        if (firstShown_ > LastRun()) firstShown_ = LastRun();
        if (lastShown_ > LastRun()) lastShown_ = LastRun();
        if (moveItem_ > LastRun()) moveItem_ = 0;
    }
    RefreshInPlace();
    if (UI().UILogOn) {
        std::u16string keys;
        for (const auto& item : items_) keys += item.ItemKey + u"|";
        WriteLog(u"ListBoxEx DeleteItem: ItemKey=" + std::u16string(key) + u",index=" + ListExNum(index) +
                 u",startIndex=" + ListExNum(start) + u",endIndex=" + ListExNum(end) + u",UBound(TextBlock)=" +
                 ListExNum(LastRun()) + u",ItemKeys=" + keys);
        WriteLog(u"模拟重现：DeleteItem \"" + std::u16string(key) + u"\"");
    }
}

// Hides a line and its children. Only shown runs change state; collapsed and data-only runs keep
// theirs. If every matching run is already hidden, it returns before the totals are touched.
void UI_clsListBoxEx::HideItem(std::u16string_view key) {
    if (!key.empty()) {
        int16_t a = -1, b = -1;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            auto& r = blocks_[i];
            if ((r.ItemKey != key && r.Pkey != key) || r.State == BlockHidden) continue;
            if (a < 0) a = static_cast<int16_t>(i);
            b = static_cast<int16_t>(i);
            if (r.State == BlockShown) r.State = BlockHidden;
        }
        if (a < 0) return;
        hideItemKeys_ += std::u16string(key) + u";";
        hideLineNum_ = ClampInt16(hideLineNum_ + blocks_[static_cast<size_t>(b)].LineIndex -
                                  blocks_[static_cast<size_t>(a)].LineIndex + 1);
        hideItemNum_ = ClampInt16(hideItemNum_ + 1);
    }
    RefreshInPlace();
}

// Opens or closes the children of a key and lays out the runs below again. It doesn't touch the
// parent's own link or marker, which callers such as ToggleAllGroups change themselves. A key
// without children returns early; an empty key only refreshes the range.
void UI_clsListBoxEx::ItemExpanded(std::u16string_view key, int16_t bExpanded) {
    int32_t s = 0;
    if (!key.empty()) {
        int32_t f = -1, l = -1;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            auto& r = blocks_[i];
            if (r.Pkey != key) continue;
            if (f < 0) f = static_cast<int32_t>(i);
            l = static_cast<int32_t>(i);
            if (r.State != BlockDataOnly) r.State = bExpanded ? BlockShown : BlockCollapsed;
        }
        if (f < 0) return;
        int32_t y = 0, previous = 0;
        // Opening starts one line below the run before the first child. Closing lets what follows
        // move up to the first child's old place: with children at 40 and 60 and the next line at
        // 80, that line goes to 40.
        if (bExpanded) {
            s = f;
            y = blocks_[static_cast<size_t>(std::max(0, f - 1))].Y + itemHeight_;
            previous = blocks_[static_cast<size_t>(f)].LineIndex;
        } else {
            y = blocks_[static_cast<size_t>(f)].Y;
            if (l + 1 < LastRun()) {
                s = l + 1;
                previous = blocks_[static_cast<size_t>(l + 1)].LineIndex;
            } else {
                s = l;
                previous = blocks_.back().LineIndex;
            }
        }
        curLineNum_ = itemHeight_ > 0 ? y / itemHeight_ : 0;
        for (size_t i = static_cast<size_t>(s); i < blocks_.size(); ++i) {
            auto& r = blocks_[i];
            if (r.State != BlockShown) continue;
            int32_t step = 0;
            if (r.LineIndex > previous) {
                step = 1;
                ++curLineNum_;
            }
            r.Y = y + step * itemHeight_;
            previous = r.LineIndex;
            y = r.Y;
        }
    }
    if (height_ < itemHeight_ * curLineNum_) {
        bar_->SetMax(RangeMax());
        bar_->SetWheelValue(8);
        bar_->SetVisible(kTrue);
    } else {
        bar_->SetVisible(kFalse);
        firstShown_ = 0;
        bar_->SetValue(0);
        lastShown_ = LastRun();
    }
    if (s == LastRun()) bar_->SetValue(bar_->Max());
    SetItemTop();
    SetShownRange(curLineNum_);
}

// Resets the hidden totals and key list as a whole and turns hidden runs back to shown. If the
// lines then overflow the view, it ends at the last one.
void UI_clsListBoxEx::ShowAllItem() {
    hideItemNum_ = 0;
    hideLineNum_ = 0;
    hideItemKeys_.clear();
    for (size_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i].Y = blocks_[i].LineIndex * itemHeight_;
        if (blocks_[i].State == BlockHidden) {
            blocks_[i].State = BlockShown;
        } else if (blocks_[i].State == BlockCollapsed) {
            const std::u16string k = blocks_[i].ItemKey;
            SetLink(k, ListExToggle(u"1", k, u"0"), u"－ ", ListExToggle(u"1", k, u"1"));
            ItemExpanded(k, kTrue);
        }
    }
    SetItemTop();
    GetCurLineNum();
    if (height_ >= itemHeight_ * curLineNum_) {
        bar_->SetVisible(kFalse);
        lastShown_ = LastRun();
        firstShown_ = 0;
        bar_->SetValue(0);
    } else {
        if (bar_->Visible()) bar_->SetMax(RangeMax());
        bar_->SetVisible(kTrue);
        bar_->SetValue(bar_->Max());
        SetShownRange(curLineNum_);
    }
}

void UI_clsListBoxEx::ShrinkAllItem() { ToggleAllGroups(false); }

void UI_clsListBoxEx::ExpandedAllItem() { ToggleAllGroups(true); }

// Works on top-level runs whose link is a working toggle in the opposite position. Childless lines
// (kind 97) and groups already in the wanted position don't match and are passed over.
void UI_clsListBoxEx::ToggleAllGroups(bool open) {
    const std::u16string from = open ? u"0" : u"1", to = open ? u"1" : u"0";
    for (size_t i = 0; i < blocks_.size(); ++i) {
        auto& r = blocks_[i];
        if (!r.Pkey.empty() || r.Text.empty() || r.Link != ListExToggle(u"1", r.ItemKey, from)) continue;
        const std::u16string k = r.ItemKey;
        ItemExpanded(k, open ? kTrue : kFalse);
        // The link is switched first because SetLink finds runs by their current link. The empty
        // last argument matters as well: LinkKey is a view into this very Link, which SetLink must
        // not overwrite while it is still comparing.
        blocks_[i].Link = ListExToggle(u"1", k, to);
        SetLink(k, blocks_[i].Link, open ? u"－ " : u"＋ ", u"");
    }
}

void UI_clsListBoxEx::GetCurLineNum() {
    curLineNum_ = 0;
    int32_t previous = 0;
    for (const auto& r : blocks_) {
        if (r.Text.empty() || r.State != BlockShown) continue;
        if (r.LineIndex - previous > 0) ++curLineNum_;
        previous = r.LineIndex;
    }
}

std::u16string UI_clsListBoxEx::ListItemKey(int16_t index) const {
    return index >= 1 && index < static_cast<int32_t>(items_.size()) ? items_[static_cast<size_t>(index)].ItemKey
                                                                      : std::u16string();
}

// Gives the text as AddLine stored it, with the toggle's markup in front for a grouped top-level
// line. An index outside the records gives an empty string.
std::u16string UI_clsListBoxEx::ListItemText(int16_t index) const {
    return index >= 1 && index < static_cast<int32_t>(items_.size()) ? items_[static_cast<size_t>(index)].ItemText
                                                                      : std::u16string();
}

// Joins the texts of the line's runs instead, so it follows later changes made through SetLink.
std::u16string UI_clsListBoxEx::ListItemTextEx(std::u16string_view key) const {
    std::u16string out;
    for (size_t i = 1; i < blocks_.size(); ++i)
        if (blocks_[i].ItemKey == key) out += blocks_[i].Text;
    return out;
}

// Renames the key in records and runs alike, both as own key and as parent key, so children stay
// attached to their parent. NewKey should not be in use already, since FindItem stops at the first
// match.
void UI_clsListBoxEx::SetListItemKey(std::u16string_view OldKey, std::u16string_view NewKey) {
    for (auto& item : items_) {
        if (item.ItemKey == OldKey) item.ItemKey = NewKey;
        if (item.Pkey == OldKey) item.Pkey = NewKey;
    }
    for (size_t i = 1; i < blocks_.size(); ++i) {
        if (blocks_[i].ItemKey == OldKey) blocks_[i].ItemKey = NewKey;
        if (blocks_[i].Pkey == OldKey) blocks_[i].Pkey = NewKey;
    }
}

int16_t UI_clsListBoxEx::GetSubItemNum(int16_t index) const {
    return index >= 1 && index < static_cast<int32_t>(items_.size()) ? items_[static_cast<size_t>(index)].SubItemNum
                                                                      : int16_t{0};
}

// The reserved record 0 is left out by its empty key. Lines added under an unknown parent are
// counted, because their record has no parent key.
int16_t UI_clsListBoxEx::GetParentNum() const {
    int16_t n = 0;
    for (const auto& item : items_)
        if (!item.ItemKey.empty() && item.Pkey.empty()) ++n;
    return n;
}

std::u16string UI_clsListBoxEx::GetHideItemNum() const { return ListExNum(hideItemNum_); }

// Recolours a line by making its run images anew. The old ones are released first so that their
// textures are uncounted before being replaced.
void UI_clsListBoxEx::SetItemColor(std::u16string_view itemkey, uint32_t NewColor) {
    for (size_t i = 1; i < blocks_.size(); ++i) {
        if (blocks_[i].ItemKey != itemkey) continue;
        ReleaseRun(blocks_[i]);
        MakeBlockTexture(static_cast<int16_t>(i), NewColor);
    }
}

// Images are released first, because the records that hold them are about to be overwritten. Each
// list keeps one blank entry, since index 0 is reserved throughout and the searches start at 1.
void UI_clsListBoxEx::Clear() {
    for (auto& r : blocks_) ReleaseRun(r);
    items_.assign(1, UI_ListBoxExItem{});
    blocks_.assign(1, UI_ListBoxExBlock{});
    tagList_.assign(1, std::u16string());
    colorStack_.assign(1, 0);
}

}  // namespace toolkit

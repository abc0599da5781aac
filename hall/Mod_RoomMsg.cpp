// The hall notice window and the mailbox windows.
#include "hall/Mod_RoomMsg.h"

#include "hall/HallWindows.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_FunctionLobby.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

std::vector<MessageItem> MessageItems;
int32_t MessageItemCount = 0;
// PageCount works from this number, not from the size of MessageItems. RevDeleteMessage and
// ResetMailbox set both counts together with the list, which keeps them in step.
int32_t MessageCount = 0;

namespace {

constexpr char kRoomMsgModule[] = "Mod_Room";
constexpr char16_t kPushedOutTag[] = u"\u88ab\u6324\u4e0b\u7ebf";      // 被挤下线
constexpr char16_t kReconnectFailedTag[] = u"\u91cd\u8fde\u5931\u8d25";  // 重连失败
constexpr char16_t kLotteryTag[] = u"\u62bd\u5956";                     // 抽奖

namespace eo = Mod_EngineOper;
namespace tk = toolkit;
using platform::text::FromUtf8;

void MsgStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kRoomMsgModule, f); }

std::u16string NumberText(int64_t v) { return FromUtf8(std::to_string(v)); }

Mod_Form::FormRecord& ListWindow() { return Mod_Form::Forms(eo::MessageListForm); }

// Pages of the mailbox: six messages a page, an empty mailbox has one.
int32_t PageCount() {
    // Six messages give one page, seven give 7 / 6 = 1 plus one for the remainder, so two. The
    // extra test for 0 keeps page 1 valid in an empty mailbox.
    int32_t pages = MessageCount / 6;
    if (MessageCount % 6 != 0 || MessageCount == 0) ++pages;
    return pages;
}

// A message id as the row buttons' tags hold it.
std::u16string IdText(double id) {
    // Ids are doubles, and std::to_string would write 42 as "42.000000". A whole id goes through
    // int64_t and becomes "42"; an id with a fraction keeps six decimals.
    const double whole = static_cast<double>(static_cast<int64_t>(id));
    if (whole == id) return NumberText(static_cast<int64_t>(id));
    return FromUtf8(std::to_string(id));
}

}  // namespace

// Empties the data alone; the mailbox window keeps what it shows until ClearFormInfo or a redraw.
void ResetMailbox() {
    MessageItems.clear();
    MessageItemCount = 0;
    MessageCount = 0;
}

void ShowRoomMsg(const std::u16string& text) {
    const char* proc = "ShowRoomMsg";
    Mod_Game::LogTrace(u"ShowRoomMsg", u" str =" + text);
    LoginStageWindows& login = LoginWindows();
    bool loginVisible = false;
    MsgStep(proc, [&] { loginVisible = login.LoginVisible(); });
    // The login window comes first, even when the hall exists. If it is hidden and there is no
    // hall, the text goes no further than the trace above.
    if (loginVisible || eo::RoomForm <= 0) {
        if (loginVisible) MsgStep(proc, [&] { login.ShowTipMsg(text, 1); });
        return;
    }
    bool keep = false;
    MsgStep(proc, [&] {
        tk::UI_clsForm& form = Mod_Form::Forms(eo::RoomMsgForm).DxForm();
        // A visible notice with one of these two tags is not replaced, because the tag decides
        // that its button leaves the hall; a new text would lose that. Once hidden, the notice can
        // be used again.
        keep = form.Visible() != 0 && (form.Tag() == kPushedOutTag || form.Tag() == kReconnectFailedTag);
    });
    if (keep) return;
    MsgStep(proc, [&] {
        Mod_Form::Forms(eo::RoomMsgForm).Labels(2).Setcaption(u"<c:255,255,255,0>" + text + u"</c>");
    });
    MsgStep(proc, [] { Mod_Function::LabelsFormat(eo::RoomMsgForm, 2); });
    MsgStep(proc, [] {
        tk::UI_clsForm& form = Mod_Form::Forms(eo::RoomMsgForm).DxForm();
        form.SetVisible(tk::kTrue);
        // An empty tag makes button 1 simply close the notice. A caller that wants one of the
        // special tags has to set it after this call.
        form.SetTag(u"");
        form.Setcanmove(tk::kTrue);
    });
    eo::SelectedControlKey = u"Form" + NumberText(eo::RoomMsgForm);
}

void RoomMsg_ButtonClick(int16_t button) {
    const char* proc = "RoomMsg_ButtonClick";
    Mod_Game::LogTrace(u"RoomMsg_ButtonClick", u" bindex =" + NumberText(button));
    if (button != 1) return;
    std::u16string tag;
    MsgStep(proc, [&] {
        tk::UI_clsForm& form = Mod_Form::Forms(eo::RoomMsgForm).DxForm();
        form.SetVisible(tk::kFalse);
        // Kept in a local because the follow-up steps run outside this one. If the step fails, the
        // tag stays empty and no follow-up happens.
        tag = form.Tag();
    });
    if (tag == kLotteryTag && eo::RoomCheckForm > 0)
        MsgStep(proc, [] { Mod_Form::Forms(eo::RoomCheckForm).DxForm().SetVisible(tk::kFalse); });
    if (tag == kPushedOutTag || tag == kReconnectFailedTag) {
        // Leaves the hall through the exit query's own button 1 without showing that window; the
        // tag is set first so that it is in place when the handler runs.
        MsgStep(proc, [] { Mod_Form::Forms(eo::ExitQueryForm).DxForm().SetTag(u"ExitRoom"); });
        MsgStep(proc, [] { Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 1); });
    }
}

void MessageList_ButtonClick(int16_t button) {
    const char* proc = "MessageList_ButtonClick";
    Mod_Game::LogTrace(u"MessageList_ButtonClick", u" bindex =" + NumberText(button));
    MsgStep(proc, [&] {
        Mod_Form::FormRecord& list = ListWindow();
        // The Zorder of label 4 serves as the store for the current page number, counted from 1.
        const int32_t current = list.Labels(4).Zorder();
        if (button == 1) {
            if (current > 1) Mod_Function::UpdateMessageList(current - 1);
        } else if (button == 2) {
            // Compared with the page count at the time of the click, so the last page stays put
            // even after the mailbox has shrunk.
            if (current < PageCount()) Mod_Function::UpdateMessageList(current + 1);
        } else if (button == 3) {
            list.DxForm().SetVisible(tk::kFalse);
        } else if (button >= 4 && button <= 9) {
            tk::UI_clsButton& tick = list.Buttons(button);
            // A row without a tag holds no message. The return leaves the lambda before the
            // picture's index is used.
            if (tick.Tag().empty()) return;
            // Buttons 4 to 9 belong to pictures 1 to 6: button 6 goes with picture 3, whose
            // Goods_ID is an index into MessageItems.
            const int32_t item = list.Pictures(button - 3).Goods_ID();
            // at() throws on an index outside the list before the button is changed, so the row's
            // look and the data do not part.
            MessageItem& message = MessageItems.at(static_cast<size_t>(item));
            // The button's Zorder is the row's tick flag, 0 or 1. It, the button state and Ticked
            // have to change together, since deleting reads Ticked while the next click reads
            // Zorder.
            if (tick.Zorder() == 0) {
                tick.SetState(8);
                message.Ticked = 1;
                tick.SetZorder(1);
            } else {
                tick.SetState(0);
                message.Ticked = 0;
                tick.SetZorder(0);
            }
        } else if (button == 10) {
            // Entry 0 is a place for the count, the layout RevDeleteMessage expects: ticked ids 7
            // and 12 give "2", "7", "12".
            std::vector<std::u16string> ids{u""};
            // Goes through the whole mailbox and not just the page on view, because ticks made on
            // other pages are kept in MessageItems.
            for (const MessageItem& m : MessageItems)
                if (m.Ticked == 1 && m.Status != 3) ids.push_back(IdText(m.ID));
            // Only the count's place is there, so nothing is ticked and there is nothing to
            // delete.
            if (ids.size() == 1) return;
            ids[0] = NumberText(static_cast<int64_t>(ids.size() - 1));
            RevDeleteMessage(ids);
        } else if (button == 11) {
            // Ticks the visible rows of the current page; it does not untick, and messages on
            // other pages keep their state.
            for (int16_t b = 4; b <= 9; ++b) {
                tk::UI_clsButton& tick = list.Buttons(b);
                if (!tick.Visible()) continue;
                tick.SetState(8);
                tick.SetZorder(1);
                const int32_t item = list.Pictures(b - 3).Goods_ID();
                MessageItems.at(static_cast<size_t>(item)).Ticked = 1;
            }
        }
    });
}

void RevDeleteMessage(const std::vector<std::u16string>& texts) {
    const char* proc = "RevDeleteMessage";
    if (texts.empty()) return;
    const double n = platform::text::Val(texts[0]);
    // A count larger than the mailbox cannot be right for it, so the whole list is ignored.
    if (n > MessageCount) return;
    // Bounded by the stated count and by the vector: a count of 2 with four ids uses the first
    // two, and a count larger than the ids given does not read past the end.
    for (size_t k = 1; k < texts.size() && static_cast<double>(k) <= n; ++k) {
        const double id = platform::text::Val(texts[k]);
        for (MessageItem& m : MessageItems)
            if (m.ID == id) {
                // Status 3 marks a message for removal. The items are dropped in a second pass, so
                // the list is not changed while it is being searched.
                m.Status = 3;
                break;
            }
    }
    std::vector<MessageItem> kept;
    for (const MessageItem& m : MessageItems)
        if (m.Status != 3) kept.push_back(m);
    MessageItems = std::move(kept);
    MessageCount = MessageItemCount = static_cast<int32_t>(MessageItems.size());
    // Comes last, so the page is redrawn after the list and both counts have their new values.
    MsgStep(proc, [] { Mod_Function::UpdateMessageList(ListWindow().Labels(4).Zorder()); });
}

void MessageList_LableClick(int16_t label) {
    const char* proc = "MessageList_LableClick";
    Mod_Game::LogTrace(u"MessageList_LableClick", u" bindex =" + NumberText(label));
    // The titles are the odd labels 5 to 15, one for each of the six rows.
    if (label < 5 || label > 15 || label % 2 == 0) return;
    MsgStep(proc, [&] {
        Mod_Form::FormRecord& list = ListWindow();
        tk::UI_clsLabel& title = list.Labels(label);
        if (!title.Visible() || platform::text::Trim(title.caption()).empty()) return;
        // Label 5 gives row 1 and label 15 gives row 6. Label 9 gives row 3, whose button is 3 + 3
        // = 6 and whose tag holds the message id.
        const int16_t row = static_cast<int16_t>((label - 3) / 2);
        const std::u16string tag = list.Buttons(row + 3).Tag();
        const double id = platform::text::Val(tag);
        tk::UI_clsForm& detail = Mod_Form::Forms(eo::MessageDetailForm).DxForm();
        const std::u16string key = u"Form" + NumberText(eo::MessageDetailForm);
        // The detail window already shows this message, so it is just selected again. Both tests
        // are needed, because closing the window leaves its old tag in place.
        if (detail.Visible() && platform::text::Val(detail.Tag()) == id) {
            eo::SelectedControlKey = key;
            return;
        }
        detail.SetVisible(tk::kTrue);
        eo::SelectedControlKey = key;
        // Keeps the id of the message on view, which the test above compares at the next click.
        detail.SetTag(tag);
    });
}

void MessageDetail_ButtonClick(int16_t button) {
    Mod_Game::LogTrace(u"MessageDetail_ButtonClick", u" bindex =" + NumberText(button));
    if (button != 1) return;
    MsgStep("MessageDetail_ButtonClick",
            [] { Mod_Form::Forms(eo::MessageDetailForm).DxForm().SetVisible(tk::kFalse); });
}

void ClearFormInfo() {
    const char* proc = "ClearFormInfo";
    Mod_Game::LogTrace(u"ClearFormInfo", u"\u65e0");  // 无
    for (int16_t i = 4; i <= 16; ++i) MsgStep(proc, [i] { ListWindow().Labels(i).Setcaption(u""); });
    for (int16_t i = 4; i <= 9; ++i)
        MsgStep(proc, [i] {
            tk::UI_clsButton& b = ListWindow().Buttons(i);
            // The tick flag is cleared along with the look; a flag left at 1 would make the next
            // click on the row untick it. Ticked in MessageItems is not changed here.
            b.SetZorder(0);
            b.SetState(0);
            b.SetVisible(tk::kFalse);
        });
    for (int16_t i = 1; i <= 6; ++i) MsgStep(proc, [i] { ListWindow().Pictures(i).SetVisible(tk::kFalse); });
    // Label 4 had its caption emptied above, but its page number lives in Zorder and has to be set
    // back to page 1 separately.
    MsgStep(proc, [] { ListWindow().Labels(4).SetZorder(1); });
}

}  // namespace Mod_Room

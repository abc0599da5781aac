// The gold room's schedule (1,21): the day's time windows with their state and two goods lists,
// listed in the schedule window "场次" sorted by state (1 first, then 0, then 2) and start, each
// row in its state's colour. The window shows over the chat area's hot spot once a list came.
#include <array>
#include <cmath>
#include <utility>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

std::u16string ScheduleTimeText(int64_t t) {
    namespace text = platform::text;
    const auto two = [](int64_t v) { return v < 10 ? u"0" + text::CStr(v) : text::CStr(v); };
    if (t >= 3600) return two(t / 3600) + u":" + two(t % 3600 / 60);
    return u"00:" + two(t / 60);
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;

constexpr uint32_t kOpenColour = 0xFFFFFF00u;   // state 1: yellow
constexpr uint32_t kOtherColour = 0xFF00FF00u;  // the others: green
constexpr uint32_t kRowColour = 0xFFFFFFFFu;

// Reads the decoded fields in order.
class FieldCursor {
public:
    explicit FieldCursor(const Fields& msg) : msg_(msg) {}
    std::u16string Text() { return i_ < msg_.size() ? msg_[i_++] : std::u16string(); }
    int64_t Number() {
        const double v = text::Val(Text());
        return std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<int64_t>(v) : 0;
    }

private:
    const Fields& msg_;
    size_t i_ = 0;
};

// One goods list: "name", or "name" number unit for more than one, joined by " + ".
std::u16string GoodsListText(FieldCursor& c) {
    const int64_t count = c.Number();
    std::u16string out;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t id = c.Number();
        const int64_t number = c.Number();
        if (!out.empty()) out += u" + ";
        std::u16string unit;
        out += Mod_GetInfo::GetGoodsName(static_cast<int32_t>(id), 1, unit);
        if (number > 1) out += text::CStr(number) + unit;
    }
    return out;
}

}  // namespace

void ShowPracticality(const Fields& msg) {
    if (Probe) Probe("ShowPracticality", msg);
    FieldCursor c(msg);
    const int64_t n = c.Number();
    auto& names = Mod_CreateForm::FormNames;
    if (names.SessionList <= 0) return;
    auto& f = Mod_Form::Forms(names.SessionList);
    if (f.ListBoxes.UBound() < 1) return;
    auto& list = f.ListBoxes(1);
    list.Clear();
    if (n <= 0) return;
    // Sort key (as a number), start, start text, end text, first list, second list.
    struct Row {
        int64_t key = 0, start = 0;
        std::u16string from, to, first, second;
    };
    std::vector<Row> rows;
    for (int64_t i = 0; i < n; ++i) {
        Row r;
        const std::u16string state = c.Text();
        r.key = state == u"0" ? 1 : state == u"1" ? 2 : state == u"2" ? 0 : static_cast<int64_t>(text::Val(state));
        r.start = c.Number();
        r.from = Mod_Function::ScheduleTimeText(r.start);
        r.to = Mod_Function::ScheduleTimeText(c.Number());
        r.first = GoodsListText(c);
        r.second = GoodsListText(c);
        if (r.second.empty()) r.second = u"--";
        rows.push_back(std::move(r));
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].key < rows[j].key || (rows[i].key == rows[j].key && rows[i].start > rows[j].start))
                std::swap(rows[i], rows[j]);
    for (const Row& r : rows) {
        list.add(u"", 0, u"", kRowColour);
        const int16_t line = list.Count();
        const uint32_t colour = r.key == 2 ? kOpenColour : kOtherColour;
        for (int16_t column = 0; column < 3; ++column) list.SetColumnColor(line, column, colour);
        list.SetColumnText(line, 0, r.from + u" - " + r.to);
        list.SetColumnText(line, 1, r.first);
        list.SetColumnText(line, 2, r.second);
    }
    f.DxForm().SetTag(u"1");
}

}  // namespace Mod_RecMsg

// The table window's procedures the session and the timed slots call, in their first versions:
// each reports its call through CallProbe (name and arguments) so that the session can
// be followed. The round, the history, the message area and the extras replace them with the
// real ones.
#include <cmath>
#include <initializer_list>

#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"

namespace {

void TableProcCalled(std::string_view name, std::initializer_list<int64_t> numbers, const std::u16string* text = nullptr) {
    if (!Mod_Function::CallProbe) return;
    std::vector<std::u16string> f;
    for (int64_t n : numbers) f.push_back(platform::text::CStr(n));
    if (text) f.push_back(*text);
    Mod_Function::CallProbe(name, f);
}

}  // namespace

namespace Mod_Function {

std::function<void(std::string_view, const std::vector<std::u16string>&)> CallProbe;



double countMultiple(bool flag) {
    TableProcCalled("countMultiple", {flag ? -1 : 0});
    const TableInfo& t = TableRecords::MyTableInfo;
    double m = std::ldexp(1.0, int{t.DoubleCount} + int{t.BombCount} + int{t.RocketCount});
    if (t.BottomMultiple > 1) m *= t.BottomMultiple;
    if (t.TableMultiple > 1) m *= t.TableMultiple;
    return m;
}


}  // namespace Mod_Function

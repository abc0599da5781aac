// The game server's bytes into the game window's dispatch: the first byte picks the pair (its
// top bit starts a rocket pause), the rest is the body. The goods, bet-panel and prize-pool
// windows stand as windows of bare controls, so their handlers run through. Raw pairs go in as the network object
// hands them; the others are first cut by their built-in layouts, as the network object does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace {

struct FuzzPair {
    int16_t big, small;
    bool raw;
};

constexpr FuzzPair kFuzzPairs[] = {
    {1, 1, false},  {1, 2, false},  {1, 4, false},  {1, 7, false},  {1, 8, false},  {1, 10, false}, {1, 11, false},
    {1, 12, false}, {1, 15, false}, {1, 17, false}, {2, 1, false},  {2, 2, false},  {2, 3, false},  {2, 4, false},
    {2, 5, false},  {2, 6, false},  {2, 11, false}, {3, 1, false},  {3, 2, false},  {3, 3, false},  {3, 4, false},
    {3, 5, false},  {4, 1, false},  {4, 2, false},  {8, 1, false},  {8, 2, false},  {8, 3, false},  {8, 4, false},
    {8, 5, false},  {8, 6, false},  {8, 8, false},  {1, 6, true},   {1, 9, true},   {1, 13, true},  {1, 14, true},
    {1, 16, true},  {1, 18, true},  {1, 20, true},  {1, 21, true},  {1, 23, true},  {1, 24, true},  {1, 25, true},
    {1, 29, true},  {1, 30, true},  {2, 7, true},   {2, 8, true},   {2, 9, true},   {2, 10, true},  {3, 6, true},
    {8, 7, true},   {8, 9, true},   {8, 10, true},  {8, 11, true},  {8, 12, true},  {8, 13, true},
};

// A shown window of the forms table with numbered controls alone (no engine: pictures fail to
// load and are trapped), so that the goods, bet-panel, prize-pool, chat, ranking and notice
// handlers reach their labels, pictures, animations, buttons, text boxes and lists.
int16_t BareWindow(int labels, int pictures, int animations, int buttons, int textBoxes, int lists) {
    Mod_Form::CreateForm({}, 0);
    const int16_t n = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(n);
    for (int i = 0; i < labels; ++i) f.Labels.Grow();
    for (int i = 0; i < pictures; ++i) f.Pictures.Grow();
    for (int i = 0; i < animations; ++i) f.Animations.Grow();
    for (int i = 0; i < buttons; ++i) f.Buttons.Grow();
    for (int i = 0; i < textBoxes; ++i) f.TextBoxes.Grow().SetStyle(1);
    for (int i = 0; i < lists; ++i) f.ListBoxes.Grow().SetColumn(1, 80, 0);
    f.DxForm().SetVisible(toolkit::kTrue);
    return n;
}

bool SetUpOnce() {
    Mod_Game::initMSG();
    Mod_Game::LogFolder.clear();  // the drop lines go nowhere
    Mod_Game::HallExeName.clear();  // no platform client: nothing is sent to it
    platform::sys::SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {});
    Mod_Form::InitFormTable();
    auto& n = Mod_CreateForm::FormNames;
    n.Main = BareWindow(12, 10, 12, 9, 1, 0);
    n.SelfInfo = BareWindow(13, 6, 6, 0, 0, 0);
    n.RightPlayerInfo = BareWindow(5, 6, 4, 0, 0, 0);
    n.LeftPlayerInfo = BareWindow(5, 6, 4, 0, 0, 0);
    n.Prop = BareWindow(2, 12, 0, 3, 0, 0);
    n.GameInfo = BareWindow(15, 12, 14, 0, 0, 0);
    n.SessionList = BareWindow(0, 0, 0, 0, 0, 1);
    n.ChatSort = BareWindow(2, 4, 4, 0, 0, 2);
    n.Sort = BareWindow(4, 0, 0, 0, 0, 1);
    n.FlapLouvers = BareWindow(0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 15; ++i) Mod_Form::Forms(n.FlapLouvers).Louvers.Grow();
    n.SortPrize = BareWindow(7, 7, 0, 1, 0, 0);
    n.SortPrizeCtrl = BareWindow(0, 0, 0, 1, 0, 0);
    n.Sortition = BareWindow(7, 12, 1, 2, 0, 0);
    n.JadeTask = BareWindow(2, 1, 0, 0, 0, 0);
    n.jadePrize = BareWindow(2, 5, 0, 0, 0, 0);
    n.Result = BareWindow(35, 0, 0, 0, 0, 0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 1) return 0;
    const FuzzPair& pair = kFuzzPairs[(data[0] & 0x7F) % (sizeof kFuzzPairs / sizeof kFuzzPairs[0])];
    Mod_Game::IsRocket = (data[0] & 0x80) != 0;
    Mod_Game::RocketTime = Mod_Game::IsRocket ? 1 : 0;
    Mod_Game::ReLoginCount = static_cast<int16_t>(data[0] & 1);
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (pair.raw) {
        frmMain::MsgRecv_ReceiveMessageEx(pair.big, pair.small, 0, body + '\0');
    } else {
        PacketHeader h;
        h.cmdBType = pair.big;
        h.cmdSType = pair.small;
        std::vector<std::string> fields;
        NW_Mod_RecMsg::GetRecvLayout(h, body + '\0', fields);
        std::vector<std::u16string> texts;
        for (const auto& f : fields) texts.push_back(platform::text::FromGbk(f));
        frmMain::MsgRecv_ReceiveMessage(pair.big, pair.small, 0, texts);
    }
    // The rewards' steps of the 100 ms slot and the frame over whatever the message left.
    for (int i = 0; i < 3; ++i) {
        Mod_Function::SortPrizeFormControl();
        Mod_Function::UpdateSortition();
        Mod_Function::JadeTeXiao();
    }
    if (Mod_Function::SortPrizeState > 3 || Mod_Function::SortitionPos < 0 || Mod_Function::SortitionPos > 8) __builtin_trap();
    // Whatever came in, the table keeps three seats and at most twenty cards a seat.
    for (const PlayerInfo& p : TableRecords::MyTableInfo.Players)
        if (p.CardCount < 0 || p.CardCount > 20) __builtin_trap();
    // The bag's stacks never exceed 999999, nor the lists their counts.
    for (size_t i = 1; i < Mod_Function::MyGoodsStacks.size(); ++i)
        if (Mod_Function::MyGoodsStacks[i].count <= 0 || Mod_Function::MyGoodsStacks[i].count > Mod_Function::kGoodsStack)
            __builtin_trap();
    if (Mod_Function::MyGoods.size() != static_cast<size_t>(Mod_Function::MyGoodsCount) + 1) __builtin_trap();
    if (Mod_EngineOper::PrizeRollFirstDigit < 0 || Mod_EngineOper::PrizeRollFirstDigit > 13) __builtin_trap();
    // The ranking's page lies within its pages, which the 100 kept places fill at most.
    if (Mod_RecMsg::SortPage < 1 || Mod_RecMsg::SortPage > Mod_RecMsg::SortPageCount || Mod_RecMsg::SortPageCount > 7)
        __builtin_trap();
    if (Mod_RecMsg::MainSortCount < 0 || Mod_RecMsg::MainSortCount > 10) __builtin_trap();
    Mod_Game::HeldTurnTipMsg.clear();
    return 0;
}

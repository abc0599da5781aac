// `wendrel-session`: the platform client with a driven session for tests with real X input
// (tests/tools/engine-demo/DemoSession.h). Its command line and start are wendrel's own; a small
// hidden window beside the client takes the session's commands, so they are served by whatever
// loop is pumping (the frame loop, the tip box's modal wait). Each command wakes that loop as it
// arrives, through the window's socket, as a message from another program would: between
// commands the client rests as it does for a user. (A timer that looked for commands every 10 ms
// woke the frame loop as often: a hall with nothing to show, even minimised beside the game it
// started, drew every frame, most of a core in a sanitized build.) The 10 ms timer looks only
// while something has to be watched for between commands: the login window getting ready, the
// hall's main window to hook (below), a picture waiting for its frames.
//
//   ready X Y               the login window is ready for input; X Y: its client area on the screen
//   sync   -> handled N<TAB>FIELDS    display input so far taken in and handled; the login
//                           window's, the tip box's and the main window's fields
//   shot F -> shot saved | shot failed    the tip box (when shown), else the registration window
//                           (when shown), else the main window (when shown; once it has shown
//                           a whole frame begun after the asking) or the login window as PNG F
//   quit   -> bye           the client ends (an open tip box closes first)
//
// The launcher's messages reaching the main window are recorded on their way in (a procedure
// pushed above the hall's own), with what the download windows showed after each, so that a
// test sees a whole download even when it passes between two syncs.
#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hall/EventServices.h"
#include "hall/GameLink.h"
#include "hall/Mod_DEs.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/MyInfo.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Room.h"
#include "hall/RegistForm.h"
#include "client/Mod_Form.h"
#include "hall/SystemLoginWindows.h"
#include "platform/ipc/ProcessWindows.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Controls.h"
#include "platform/window/GtkTesting.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/Timer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "tools/engine-demo/SessionChannel.h"

namespace {

namespace win = platform::window;
using platform::text::ToUtf8;

constexpr win::UINT kAnswerSync = win::WM_APP + 0x31;
constexpr win::UINT kCommandArrived = win::WM_APP + 0x32;
constexpr uintptr_t kWatchTimer = 1;

SessionChannel* g_channel = nullptr;
// The session window, for the channel's reading thread (0 before it is made and once it is gone).
std::atomic<win::HWND> g_session{0};
bool g_watching = false;  // the 10 ms timer runs
bool g_ready = false;
// A picture of the main window asked for, taken once the window has shown the frames it waits for.
struct PendingShot {
    win::HWND window = 0;
    std::string path;
    unsigned long long afterPresents = 0;
    int waits = 0;
};
PendingShot g_shot;
constexpr int kShotWaits = 200;  // looks (timer ticks and commands): about two seconds
long g_syncs = 0;
long g_sizeToggles = 0;  // the main window's size toggles asked for by the hall
long g_systemDrags = 0;  // the system moves of the main window asked for by the hall
long g_musicStarts = 0;  // the background music asked for
long g_pagesOpened = 0;  // the web pages asked to open (login window and hall)
std::string g_startLine;  // the command line the program was started with (the launcher's version)
// The shared tip as the last finished frame drew it: the hall clears the tip as each frame
// begins and its passes show it again, so between the two it says nothing of the screen.
struct DrawnTip {
    bool shown = false;
    std::string text, box;
} g_drawnTip;

// The launcher's messages as the main window took them ("500,506,501,..."; repeats in a row
// folded), the download list window's titles while it was shown ("|"; folded), the package size
// it showed, the last bytes while downloading and the last percent while installing.
struct LauncherRecord {
    std::string messages, titles;
    long size = 0, bytes = 0, percent = 0;
    unsigned last = 0;
    std::string lastTitle;
    bool hooked = false;
    platform::window::PreviousProc below;
} g_launcher;

SystemLoginWindows* Windows() { return dynamic_cast<SystemLoginWindows*>(&LoginWindows()); }

bool SaveWindow(win::HWND hwnd, const std::string& path) {
    win::Frame frame;
    return win::ReadBackScreen(hwnd, &frame) && SessionChannel::SaveFramePng(frame, path);
}

namespace eo = Mod_EngineOper;

bool Built(int16_t w) { return w > 0 && w <= Mod_Form::FormCount(); }

std::string LabelText(int16_t w, int32_t label) {
    if (!Built(w) || Mod_Form::Forms(w).Labels.UBound() < label) return "";
    return ToUtf8(Mod_Form::Forms(w).Labels(label).caption());
}

// A point in UI pixels as the main window's client pixels "x,y".
std::string ClientPoint(float x, float y) {
    const float sx = eo::MouseScaleX > 0 ? eo::MouseScaleX : 1, sy = eo::MouseScaleY > 0 ? eo::MouseScaleY : 1;
    return std::to_string(static_cast<int>(x / sx)) + "," + std::to_string(static_cast<int>(y / sy));
}

std::string BoxText(float left, float top, float width, float height) {
    return std::to_string(static_cast<int>(left)) + "," + std::to_string(static_cast<int>(top)) + "," +
           std::to_string(static_cast<int>(width)) + "," + std::to_string(static_cast<int>(height));
}

// The shared tip (shown, text, box in UI pixels), the title strip (shown, box in client pixels),
// its buttons 3 and 1 (box in UI pixels, centre in client pixels), the sound icon's centre in client
// pixels and its box in client pixels, the sound switch, and the size toggles and background music asked for.
template <class Add>
void HallInputFields(Add& add) {
    add("halltip", g_drawnTip.shown ? "1" : "0");
    add("halltiptext", g_drawnTip.text);
    add("halltipbox", g_drawnTip.box);
    add("screen", std::to_string(static_cast<int>(eo::ScreenWidth)) + "," + std::to_string(static_cast<int>(eo::ScreenHeight)));
    if (Built(eo::BianKuangTopForm)) {
        auto& strip = Mod_Form::Forms(eo::BianKuangTopForm);
        auto& f = strip.DxForm();
        add("topstripshown", f.Visible() ? "1" : "0");
        const float sx = eo::MouseScaleX > 0 ? eo::MouseScaleX : 1, sy = eo::MouseScaleY > 0 ? eo::MouseScaleY : 1;
        add("topstrip", BoxText(f.Left() / sx, f.Top() / sy, f.width() / sx, f.height() / sy));
        if (strip.Buttons.UBound() >= 3) {
            auto& b = strip.Buttons(3);
            add("minbutton", BoxText(b.Left(), b.Top(), b.width(), b.height()));
            add("minbuttonat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
            auto& c = strip.Buttons(1);
            add("closebutton", BoxText(c.Left(), c.Top(), c.width(), c.height()));
            add("closebuttonat", ClientPoint(c.Left() + c.width() / 2, c.Top() + c.height() / 2));
        }
    }
    if (Built(eo::RoomForm) && Mod_Form::Forms(eo::RoomForm).Animations.UBound() >= 13) {
        auto& a = Mod_Form::Forms(eo::RoomForm).Animations(13);
        add("soundicon", ClientPoint(a.Left() + a.width() / 2, a.Top() + a.height() / 2));
        const float sx = eo::MouseScaleX > 0 ? eo::MouseScaleX : 1, sy = eo::MouseScaleY > 0 ? eo::MouseScaleY : 1;
        add("soundiconbox", BoxText(a.Left() / sx, a.Top() / sy, a.width() / sx, a.height() / sy));
    }
    // The exit prompt's button 1 in client pixels.
    if (Built(eo::ExitQueryForm) && Mod_Form::Forms(eo::ExitQueryForm).Buttons.UBound() >= 1) {
        auto& b = Mod_Form::Forms(eo::ExitQueryForm).Buttons(1);
        add("exitbuttonat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
    }
    // The frame: the bottom and right strips in client pixels, the main window's place and size
    // on the screen, minimised or not, and the exit prompt (shown, its question).
    const float fsx = eo::MouseScaleX > 0 ? eo::MouseScaleX : 1, fsy = eo::MouseScaleY > 0 ? eo::MouseScaleY : 1;
    for (auto [name, w] : {std::pair{"bottomstrip", eo::BianKuangBottomForm}, std::pair{"rightstrip", eo::BianKuangRightForm}})
        if (Built(w)) {
            auto& f = Mod_Form::Forms(w).DxForm();
            add(name, BoxText(f.Left() / fsx, f.Top() / fsy, f.width() / fsx, f.height() / fsy));
        }
    win::RECT outer{};
    if (Mod_Game::MainWindow) win::GetWindowRect(Mod_Game::MainWindow, &outer);
    add("mainrect", BoxText(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top));
    add("minimised", Mod_Game::MainWindow && win::IsIconic(Mod_Game::MainWindow) ? "1" : "0");
    add("exitprompt", Built(eo::ExitQueryForm) && Mod_Form::Forms(eo::ExitQueryForm).DxForm().Visible() ? "1" : "0");
    add("exitprompttext", LabelText(eo::ExitQueryForm, 2));
    add("sound", std::to_string(Mod_Function::SoundOn));
    add("music", Mod_Events::BgmHandle > 0 ? "1" : "0");
    win::RECT client{};
    if (Mod_Game::MainWindow) win::GetClientRect(Mod_Game::MainWindow, &client);
    add("mainclient", std::to_string(client.right - client.left) + "," + std::to_string(client.bottom - client.top));
    add("sizetoggles", std::to_string(g_sizeToggles));
    add("systemdrags", std::to_string(g_systemDrags));
    // The running game client's local-link port (0: none announced) and the room it plays.
    add("gameport", std::to_string(Mod_Function::GamePort));
    add("startedroom", std::to_string(myinfo.roomId));
    add("musicstarts", std::to_string(g_musicStarts));
}

// The engine pictures handed out, by texture: "<id>:<frame>".
std::map<const void*, std::string>& PictureNames() {
    static std::map<const void*, std::string> names;
    return names;
}

// The room list: the category buttons shown ("1" or "0" each, 1 to 12), the selected ones (their
// State with bit 8; the pointer over one adds 4), their
// tooltips and centres in client pixels; the tiles shown with their captions and centres; what
// the function pictures, the tiles and the head show ("<id>:<frame>"), their centres in client
// pixels and boxes in UI pixels; the hall window's box in UI pixels; the hovered picture and picture 39.
template <class Add>
void RoomListFields(Add& add) {
    if (!Built(eo::RoomForm)) return;
    auto& hall = Mod_Form::Forms(eo::RoomForm);
    if (hall.Buttons.UBound() < 12 || hall.Pictures.UBound() < 39 || hall.Labels.UBound() < 16) return;
    std::string shown, selected, tips;
    for (int b = 1; b <= 12; ++b) {
        auto& button = hall.Buttons(b);
        shown += button.Visible() ? "1" : "0";
        if (button.State() & 8) selected += (selected.empty() ? "" : ",") + std::to_string(b);
        tips += (b > 1 ? "|" : "") + ToUtf8(button.tooltiptext());
        add(("cat" + std::to_string(b) + "at").c_str(),
            ClientPoint(button.Left() + button.width() / 2, button.Top() + button.height() / 2));
    }
    add("catshown", shown);
    add("catselected", selected);
    add("cattips", tips);
    std::string tiles, captions;
    for (int p = 11; p <= 25; ++p) {
        auto& tile = hall.Pictures(p);
        if (!tile.Visible()) continue;
        tiles += (tiles.empty() ? "" : ",") + std::to_string(p);
        captions += (captions.empty() ? "" : "|") + ToUtf8(hall.Labels(p - 9).caption());
        add(("tile" + std::to_string(p) + "at").c_str(),
            ClientPoint(tile.Left() + tile.width() / 2, tile.Top() + tile.height() / 2));
    }
    add("tiles", tiles);
    add("tilecaptions", captions);
    for (int p : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 36}) {
        auto& picture = hall.Pictures(p);
        const auto it = PictureNames().find(picture.Texture().get());
        add(("pic" + std::to_string(p)).c_str(), it == PictureNames().end() ? "?" : it->second);
        add(("pic" + std::to_string(p) + "at").c_str(),
            ClientPoint(picture.Left() + picture.width() / 2, picture.Top() + picture.height() / 2));
        add(("pic" + std::to_string(p) + "box").c_str(), BoxText(picture.Left(), picture.Top(), picture.width(), picture.height()));
    }
    auto& form = hall.DxForm();
    add("hallbox", BoxText(form.Left(), form.Top(), form.width(), form.height()));
    add("pic39", hall.Pictures(39).Visible() ? "1" : "0");
    add("hover", std::to_string(Mod_Events::HoverTile));
}

// The download question (shown, its text, its button 1 "下 载" in client pixels) and the
// download list window (shown, its button 1 "stop" in client pixels, title, game, bar), with the
// launcher's record.
template <class Add>
void LoadDownFields(Add& add) {
    const int16_t q = eo::loadDownQueryForm, d = eo::LoadDownShowForm;
    const bool query = Built(q) && Mod_Form::Forms(q).DxForm().Visible();
    add("dlquery", query ? "1" : "0");
    add("dlquerytext", LabelText(q, 2));
    if (Built(q) && Mod_Form::Forms(q).Buttons.UBound() >= 1) {
        auto& b = Mod_Form::Forms(q).Buttons(1);
        add("dlyesat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
    }
    const bool list = Built(d) && Mod_Form::Forms(d).DxForm().Visible();
    add("dlshow", list ? "1" : "0");
    if (Built(d) && Mod_Form::Forms(d).Buttons.UBound() >= 1) {
        auto& b = Mod_Form::Forms(d).Buttons(1);
        add("dlstopat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
    }
    add("dltitle", LabelText(d, 1));
    add("dlgame", LabelText(d, 2));
    if (Built(d) && Mod_Form::Forms(d).ProgressBars.UBound() >= 1) {
        auto& bar = Mod_Form::Forms(d).ProgressBars(1);
        add("dlbar", std::to_string(static_cast<long>(bar.Value())) + "/" + std::to_string(static_cast<long>(bar.Max())));
    }
    add("lm", g_launcher.messages);
    add("dltitles", g_launcher.titles);
    add("dlsize", std::to_string(g_launcher.size));
    add("dlbytes", std::to_string(g_launcher.bytes));
    add("dlpercent", std::to_string(g_launcher.percent));
}

// The prize pool: the final order's slots ("." for a hidden one, else the digit of its key), the
// animation step, the flash and the rolling digits shown; the ranking's rows ("rank|name|gold"
// joined by ";").
template <class Add>
void PrizePoolFields(Add& add) {
    if (!Built(eo::RoomForm)) return;
    auto& hall = Mod_Form::Forms(eo::RoomForm);
    if (hall.Pictures.UBound() < 38 || hall.Animations.UBound() < 15 || hall.ListBoxes.UBound() < 1) return;
    std::string pool;
    int rolling = 0;
    for (int p : {26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38}) {
        auto& slot = hall.Pictures(p);
        pool += slot.Visible() && slot.Goods_ID() >= 256 ? std::to_string(slot.Goods_ID() - 256) : ".";
        rolling += hall.Animations(p - 23).Visible() ? 1 : 0;
    }
    add("pool", pool);
    add("poolstep", std::to_string(eo::PrizeStep));
    add("poolflash", hall.Animations(2).Visible() ? "1" : "0");
    add("poolrolling", std::to_string(rolling));
    auto& list = hall.ListBoxes(1);
    std::string rank;
    for (int16_t r = 1; r <= list.Count(); ++r)
        rank += (r > 1 ? ";" : "") + ToUtf8(list.GetColumnText(r, 0) + u"|" + list.GetColumnText(r, 1) + u"|" +
                                            list.GetColumnText(r, 2));
    add("rank", rank);
}

// The lucky draw: the draw window shown, its button 1 (centre in client pixels, enabled), the
// draws left, the animation running, the highlighted and the target slot, the prize shown; the
// exit prompt's button 3; the rose window shown, its close button, its label 7, the user's petals
// it shows, its quantity box (text and centre) and its button 4 (centre, enabled).
template <class Add>
void DrawFields(Add& add) {
    if (Built(eo::RoomCheckForm) && Mod_Form::Forms(eo::RoomCheckForm).Buttons.UBound() >= 2 &&
        Mod_Form::Forms(eo::RoomCheckForm).Pictures.UBound() >= 12) {
        auto& draw = Mod_Form::Forms(eo::RoomCheckForm);
        add("draw", draw.DxForm().Visible() ? "1" : "0");
        auto& b = draw.Buttons(1);
        add("drawbuttonat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
        add("drawbutton", b.Enabled() ? "1" : "0");
        add("drawsleft", std::to_string(myinfo.drawsLeft));
        const Mod_Room::CheckAnimation& a = Mod_Room::CheckState();
        add("drawrunning", a.running != 0 ? "1" : "0");
        add("drawslot", std::to_string(a.currentSlot));
        add("drawtarget", std::to_string(a.targetSlot));
        add("drawmarker", draw.Pictures(12).Visible() ? "1" : "0");
        add("drawprize", std::to_string(draw.Pictures(9).Goods_Index()));
    }
    if (Built(eo::ExitQueryForm) && Mod_Form::Forms(eo::ExitQueryForm).Buttons.UBound() >= 3) {
        auto& b = Mod_Form::Forms(eo::ExitQueryForm).Buttons(3);
        add("exitbutton3at", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
    }
    add("rose", Built(eo::RoseContributeForm) && Mod_Form::Forms(eo::RoseContributeForm).DxForm().Visible() ? "1" : "0");
    if (Built(eo::RoseContributeForm) && Mod_Form::Forms(eo::RoseContributeForm).Buttons.UBound() >= 1) {
        auto& f = Mod_Form::Forms(eo::RoseContributeForm);
        auto& b = f.Buttons(1);
        add("rosecloseat", ClientPoint(b.Left() + b.width() / 2, b.Top() + b.height() / 2));
        add("rosegiven", f.Labels.UBound() >= 7 ? LabelText(eo::RoseContributeForm, 7) : "");
        if (f.Pictures.UBound() >= 1) add("rosepetals", ToUtf8(f.Pictures(1).text()));
        if (f.TextBoxes.UBound() >= 1) {
            auto& box = f.TextBoxes(1);
            add("rosebox", ToUtf8(box.text()));
            add("roseboxat", ClientPoint(box.Left() + box.width() / 2, box.Top() + box.height() / 2));
        }
        if (f.Buttons.UBound() >= 4) {
            auto& donate = f.Buttons(4);
            add("rosedonateat", ClientPoint(donate.Left() + donate.width() / 2, donate.Top() + donate.height() / 2));
            add("rosedonate", donate.Enabled() ? "1" : "0");
        }
    }
}

// The goods windows: for the bag ("bag"), the shop ("shop") and the reclaim window ("reclaim")
// whether shown, the window's place in UI pixels, the visible goods slots' captions and goods ids
// ("|"-joined), the last notice, the page label; the shop's and reclaim window's first quantity
// box (text and centre) and total; and the centres of the named buttons and of the first slot in
// client pixels.
template <class Add>
void GoodsFields(Add& add) {
    const struct {
        const char* name;
        int16_t form;
        int16_t pageLabel, slots;
        std::vector<int> buttons;
    } windows[] = {{"bag", eo::RoomPropForm, 2, 12, {1, 2, 3}},
                   {"shop", eo::RoomShopForm, 20, 9, {2, 12, 37, 38, 39}},
                   {"reclaim", eo::RoomReclaimForm, 0, 6, {1, 2, 23, 29, 30}}};
    for (const auto& w : windows) {
        const std::string n = w.name;
        if (!Built(w.form)) {
            add((n + "shown").c_str(), "0");
            continue;
        }
        auto& f = Mod_Form::Forms(w.form);
        add((n + "shown").c_str(), f.DxForm().Visible() ? "1" : "0");
        add((n + "place").c_str(), std::to_string(f.DxForm().Left()) + "," + std::to_string(f.DxForm().Top()));
        std::string captions, ids;
        for (int16_t p = 1; p <= std::min<int16_t>(f.Pictures.UBound(), w.slots); ++p) {
            auto& slot = f.Pictures(p);
            if (!slot.Visible() || slot.Goods_ID() < 0) continue;
            captions += (captions.empty() ? "" : "|") + ToUtf8(slot.text());
            ids += (ids.empty() ? "" : "|") + std::to_string(slot.Goods_ID());
        }
        add((n + "slots").c_str(), captions);
        add((n + "ids").c_str(), ids);
        if (f.Pictures.UBound() >= 1) {
            auto& first = f.Pictures(1);
            add((n + "slot1at").c_str(), ClientPoint(first.Left() + first.width() / 2, first.Top() + first.height() / 2));
        }
        const auto texts = f.Louvers.UBound() >= 1 ? f.Louvers(1).PieceTexts() : std::vector<std::u16string>{};
        add((n + "notice").c_str(), texts.empty() ? "" : ToUtf8(texts.front()));
        if (w.pageLabel > 0) add((n + "page").c_str(), LabelText(w.form, w.pageLabel));
        if (f.TextBoxes.UBound() >= 1) {
            auto& box = f.TextBoxes(1);
            add((n + "box1").c_str(), ToUtf8(box.text()));
            add((n + "box1at").c_str(), ClientPoint(box.Left() + box.width() / 2, box.Top() + box.height() / 2));
            add((n + "total1").c_str(), LabelText(w.form, 3));
        }
        for (int b : w.buttons) {
            if (f.Buttons.UBound() < b) continue;
            auto& button = f.Buttons(static_cast<int16_t>(b));
            add((n + "btn" + std::to_string(b) + "at").c_str(),
                ClientPoint(button.Left() + button.width() / 2, button.Top() + button.height() / 2));
        }
    }
}

// The hall's fields: its window and labels, the notice window, the connection, the last press's
// key and the pointer in UI pixels, the notice's button 1 in the main window's client pixels, and
// the main window's client area on the screen.
template <class Add>
void HallFields(Add& add) {
    const bool hall = Built(eo::RoomForm) && Mod_Form::Forms(eo::RoomForm).DxForm().Visible();
    add("hall", hall ? "1" : "0");
    add("nick", LabelText(eo::RoomForm, 18));
    add("gold", LabelText(eo::RoomForm, 22));
    add("id", LabelText(eo::RoomForm, 26));
    const bool notice = Built(eo::RoomMsgForm) && Mod_Form::Forms(eo::RoomMsgForm).DxForm().Visible();
    add("notice", notice ? "1" : "0");
    add("noticetext", LabelText(eo::RoomMsgForm, 2));
    add("noticetag", Built(eo::RoomMsgForm) ? ToUtf8(Mod_Form::Forms(eo::RoomMsgForm).DxForm().Tag()) : "");
    std::string button;
    if (Built(eo::RoomMsgForm) && Mod_Form::Forms(eo::RoomMsgForm).Buttons.UBound() >= 1) {
        auto& b = Mod_Form::Forms(eo::RoomMsgForm).Buttons(1);
        const float sx = eo::MouseScaleX > 0 ? eo::MouseScaleX : 1, sy = eo::MouseScaleY > 0 ? eo::MouseScaleY : 1;
        button = std::to_string(static_cast<int>((b.Left() + b.width() / 2) / sx)) + "," +
                 std::to_string(static_cast<int>((b.Top() + b.height() / 2) / sy));
    }
    add("noticebutton", button);
    add("noticeform", std::to_string(eo::RoomMsgForm));
    add("online", Mod_Room::HallOnline ? "1" : "0");
    add("reconnecting", Mod_Room::HallReconnecting ? "1" : "0");
    add("tries", std::to_string(eo::ReconnectTries));
    add("key", ToUtf8(eo::SelectedControlKey));
    add("mouse", std::to_string(eo::MouseX) + "," + std::to_string(eo::MouseY));
    add("mouseat", ClientPoint(static_cast<float>(eo::MouseX), static_cast<float>(eo::MouseY)));
    win::POINT origin{0, 0};
    if (Mod_Game::MainWindow) win::ClientToScreen(Mod_Game::MainWindow, &origin);
    add("mainorigin", std::to_string(origin.x) + "," + std::to_string(origin.y));
    HallInputFields(add);
    RoomListFields(add);
    LoadDownFields(add);
    PrizePoolFields(add);
    DrawFields(add);
    GoodsFields(add);
}

// Above the hall's procedure of the main window: each launcher message passed on, then noted
// with what the download list window shows after it.
win::LRESULT LauncherRecorder(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM l) {
    const win::LRESULT result = win::CallWindowProc(g_launcher.below, h, msg, wParam, l);
    if ((msg < 0x500 || msg > 0x509) && msg != 0x600) return result;
    LauncherRecord& r = g_launcher;
    if (msg != r.last) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(msg));
        r.messages += (r.messages.empty() ? "" : ",") + std::string(hex);
        r.last = msg;
    }
    const int16_t d = eo::LoadDownShowForm;
    if (Built(d) && Mod_Form::Forms(d).DxForm().Visible()) {
        const std::string title = LabelText(d, 1);
        if (title != r.lastTitle) r.titles += (r.titles.empty() ? "" : "|") + title;
        r.lastTitle = title;
        if (Mod_Form::Forms(d).ProgressBars.UBound() >= 1) {
            auto& bar = Mod_Form::Forms(d).ProgressBars(1);
            if (msg == 0x501) r.size = static_cast<long>(bar.Max());
            if (msg == 0x502) r.bytes = static_cast<long>(bar.Value());
            if (msg == 0x504) r.percent = static_cast<long>(bar.Value());
        }
    }
    return result;
}

std::string Fields() {
    std::string out;
    auto add = [&out](const char* name, const std::string& value) { out += "\t" + SessionField(name, value); };
    SystemLoginWindows* w = Windows();
    if (!w) return out;
    frmSplash& s = w->Splash();
    add("startline", g_startLine);
    add("pages", std::to_string(g_pagesOpened));
    add("user", ToUtf8(win::GetWindowText(s.txt_username())));
    add("pwd", ToUtf8(win::GetWindowText(s.txt_userpwd())));
    const win::HWND focus = win::GetFocus();
    add("focus", focus == s.txt_username() ? "user" : focus == s.txt_userpwd() ? "pwd" : "other");
    int start = 0, end = 0;
    if (focus) win::GetEditSelection(focus, &start, &end);
    add("caret", std::to_string(end));
    add("login", win::IsWindowVisible(s.hWnd()) ? "1" : "0");
    add("locked", win::IsWindowEnabled(s.btn_login()) ? "0" : "1");
    add("btn", ToUtf8(s.LoginButtonTag));
    add("gou", ToUtf8(s.GouTag));
    add("list", win::IsWindowVisible(s.userList()) ? "1" : "0");
    add("browser", s.WebBrowser1() && s.WebBrowser1()->Visible() ? "1" : "0");
    add("documents", std::to_string(s.WebBrowser1() ? s.WebBrowser1()->CompletedCount() : 0));
    add("navigateerror", s.NavigateError() ? "1" : "0");
    const win::HWND tip = w->Tip().hWnd();
    add("tip", tip && win::IsWindowVisible(tip) ? "1" : "0");
    add("tiptext", tip ? ToUtf8(win::GetWindowText(w->Tip().Lbl_tip())) : "");
    // The registration window: shown, where (from the login window's client origin), its boxes,
    // the box with the keyboard, hints, marks and the submit button's picture.
    frmRegistWindow& r = w->Regist();
    add("regist", r.Visible() ? "1" : "0");
    win::POINT lo{0, 0}, ro{0, 0};
    win::ClientToScreen(s.hWnd(), &lo);
    win::ClientToScreen(r.hWnd(), &ro);
    add("registat", std::to_string(ro.x - lo.x) + "," + std::to_string(ro.y - lo.y));
    std::string registFocus = "0";
    for (int i = 1; i <= 5; ++i) {
        add(("r" + std::to_string(i)).c_str(), ToUtf8(win::GetWindowText(r.TextBoxs(i))));
        add(("rtag" + std::to_string(i)).c_str(), ToUtf8(frmRegist::TextBoxs(static_cast<int16_t>(i)).Tag));
        if (focus == r.TextBoxs(i)) registFocus = std::to_string(i);
    }
    add("rfocus", registFocus);
    for (int i = 10; i <= 14; ++i) add(("hint" + std::to_string(i)).c_str(), ToUtf8(win::GetWindowText(r.Labels(i))));
    std::string marks;
    for (int i = 1; i <= 6; ++i) {
        if (i > 1) marks += ",";
        marks += win::IsWindowVisible(r.Pictures(i)) ? std::to_string(frmRegist::Pictures(static_cast<int16_t>(i)).Picture) : "0";
    }
    add("marks", marks);
    add("capstip", win::IsWindowVisible(r.Lab_tip()) ? "1" : "0");
    add("submit", std::to_string(frmRegist::Buttons(4).Picture) + (win::IsWindowEnabled(r.Buttons(4)) ? "" : "-"));
    add("main", Mod_Game::MainWindow && win::IsWindowVisible(Mod_Game::MainWindow) ? "1" : "0");
    add("maincaption", Mod_Game::MainWindow ? ToUtf8(win::GetWindowText(Mod_Game::MainWindow)) : "");
    HallFields(add);
    return out;
}

void ServeCommands(win::HWND self) {
    SystemLoginWindows* w = Windows();
    if (!g_ready && w && w->Splash().hWnd() && win::IsWindowVisible(w->Splash().hWnd()) &&
        win::IsWindowEnabled(w->Splash().txt_username())) {
        // Drawn once before the test looks.
        win::Frame frame;
        win::ReadBackWindow(w->Splash().hWnd(), &frame);
        win::POINT origin{0, 0};
        win::ClientToScreen(w->Splash().hWnd(), &origin);
        g_ready = true;
        SessionChannel::Answer("ready " + std::to_string(origin.x) + " " + std::to_string(origin.y));
    }
    if (!g_ready) return;
    if (!g_launcher.hooked && Mod_Game::MainWindow && Mod_DEs::OldWndProc) {  // above the hall's own
        g_launcher.below = win::SetWindowProc(Mod_Game::MainWindow, LauncherRecorder);
        g_launcher.hooked = true;
    }
    if (g_shot.window) {
        // A hall that draws no frames (minimised, its device lost) is pictured as it is.
        if (win::gtktest::PresentCount(g_shot.window) < g_shot.afterPresents && ++g_shot.waits < kShotWaits) return;
        const PendingShot shot = g_shot;
        g_shot = {};
        SessionChannel::Answer(SaveWindow(shot.window, shot.path) ? "shot saved" : "shot failed");
    }
    while (auto command = g_channel->Take(0)) {
        if (*command == "sync") {
            // The display's events so far are queued behind nothing the test has not sent; the
            // answer goes behind them (and behind what handling them posts).
            win::gtktest::SyncDisplay();
            win::PostMessage(self, kAnswerSync, 3, 0);
        } else if (command->rfind("shot ", 0) == 0) {
            const win::HWND tip = w->Tip().hWnd();
            const win::HWND main = Mod_Game::MainWindow;
            const win::HWND shown = tip && win::IsWindowVisible(tip)        ? tip
                                    : w->Regist().Visible()              ? w->Regist().hWnd()
                                    : main && win::IsWindowVisible(main) ? main
                                                                         : w->Splash().hWnd();
            if (shown == main) {
                // The engine draws the main window a frame at a time, and the frame on show may
                // have been begun before what the test saw through its last sync: the picture
                // waits for the next whole frame.
                g_shot = {shown, command->substr(5), win::gtktest::PresentCount(shown) + 2, 0};
                return;
            }
            SessionChannel::Answer(SaveWindow(shown, command->substr(5)) ? "shot saved" : "shot failed");
        } else if (*command == "quit") {
            w->Tip().Close();
            Mod_EngineOper::ExitRequested = true;
            SessionChannel::Answer("bye");
            return;
        }
    }
}

// The commands served, and the watch timer kept only while something waits to be looked at.
void Serve(win::HWND self) {
    ServeCommands(self);
    const bool watch = !g_ready || !g_launcher.hooked || g_shot.window;
    if (watch == g_watching) return;
    if (watch)
        win::SetTimer(self, kWatchTimer, 10);
    else
        win::KillTimer(self, kWatchTimer);
    g_watching = watch;
}

win::LRESULT SessionProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM l) {
    if (msg == win::WM_TIMER || msg == kCommandArrived) {
        Serve(h);
        return 0;
    }
    if (msg == kAnswerSync) {
        if (wParam > 1) {
            win::PostMessage(h, kAnswerSync, wParam - 1, 0);
        } else {
            SessionChannel::Answer("handled " + std::to_string(++g_syncs) + Fields());
        }
        return 0;
    }
    return win::DefWindowProc(h, msg, wParam, l);
}

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    FreeImage_Initialise(FALSE);
    // A command arriving wakes whatever loop pumps: it is posted to the session window through
    // the window's socket, which every wait of the window service watches.
    SessionChannel channel([] {
        if (const win::HWND session = g_session.load()) platform::ipc::PostToWindow(session, kCommandArrived, 0, 0);
    });
    g_channel = &channel;
    win::CreateParams p;
    p.width = p.height = 1;
    p.style.taskbar = false;
    p.proc = SessionProc;
    const win::HWND session = win::CreateWindow(p);
    g_session = session;
    win::SetTimer(session, kWatchTimer, 10);
    g_watching = true;
    Services().ClearSharedTooltip = [clear = Services().ClearSharedTooltip] {
        toolkit::UI_clsToolTip& tip = Mod_Function::SharedTooltip();
        g_drawnTip = {tip.Visible() != 0, ToUtf8(tip.text()), BoxText(tip.Left(), tip.Top(), tip.width(), tip.height())};
        clear();
    };
    Services().PlaySound = [play = Services().PlaySound](const std::u16string& name, int32_t n, int32_t game,
                                                         int16_t kind) {
        if (name == u"\u80cc\u666f") ++g_musicStarts;  // 背景
        play(name, n, game, kind);
    };
    // Each engine picture's frames named by their textures.
    EventHooks().PictureTextures = [fetch = EventHooks().PictureTextures](int32_t group, int32_t number) {
        mod_QuillonEx::EnginePictureSet set = fetch(group, number);
        for (size_t f = 0; f < set.Textures.size(); ++f)
            PictureNames()[set.Textures[f].get()] = std::to_string(number) + ":" + std::to_string(f);
        return set;
    };
    // Counted before the opener is started, so that a click that opens no page shows at once.
    EventHooks().OpenPage = [open = EventHooks().OpenPage](std::string_view url) {
        ++g_pagesOpened;
        open(url);
    };
    // Counted on the way to the toggle the hall has.
    EventHooks().ToggleFormSize = [toggle = EventHooks().ToggleFormSize] {
        ++g_sizeToggles;
        toggle();
    };
    EventHooks().SystemDrag = [drag = EventHooks().SystemDrag] {
        drag();
        ++g_systemDrags;
    };
    g_startLine = line;
    const int code = Mod_Game::Main(platform::text::FromUtf8(line));
    g_session = 0;
    win::DestroyWindow(session);
    FreeImage_DeInitialise();
    return code;
}

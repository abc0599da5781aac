// The hall's function pictures: 1 the site's root page, 2 the goods window (asking the hall
// server for the goods with (10,7)), 3 the shop or, when the reclaim window was shown last, the
// reclaim window, 4 the site's prize-exchange page "duihuan/"; 5 and 6 (公告, 活动) only look
// pressed.
// A click shows the pressed look (frame 2) of a picture that has one; the hover puts frame 0
// back. The site's root is setting.ini [site] "url": an address with a scheme as it stands,
// else a page below the program folder.
#include "client/Mod_Form.h"
#include "client/SiteRoot.h"
#include "hall/EventServices.h"
#include "hall/GoodsSlots.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomList.h"
#include "hall/MyInfo.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

namespace eo = Mod_EngineOper;
namespace ftx = platform::text;

constexpr char kPictureProc[] = "Room_PictureMouseClick";
constexpr int16_t kPressedFrame = 2;

void PictureStep(const std::function<void()>& f) { platform::sys::Trap(kPictureProc, "Mod_Room", f); }

// Frame 2 of the picture's engine picture, sized as frame 0, when it has more than two frames.
void PressedLook(int16_t p) {
    PictureStep([p] {
        const mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, HallPictureId(p));
        if (set.Count <= kPressedFrame || set.Textures.size() <= static_cast<size_t>(kPressedFrame) ||
            set.Width.empty() || set.Height.empty())
            return;
        toolkit::UI_clsPicture& picture = Mod_Form::Forms(eo::RoomForm).Pictures(p);
        const int16_t canmove = picture.canmove();
        picture.LoadFromTexture(set.Textures[kPressedFrame], ftx::CLng(set.Width[0]), ftx::CLng(set.Height[0]), 0, 0);
        picture.Setcanmove(canmove);
    });
}

void OpenSitePage(const std::u16string& path) {
    const std::u16string root = SiteRoot();
    if (root.empty()) return;
    PictureStep([&] { EventHooks().OpenPage(ftx::ToUtf8(qxclient::SitePage(root, path))); });
}

// Shows a hidden window (raised as the one last pressed) or hides a shown one; true when shown.
bool ToggleWindow(int16_t form) {
    if (!FormBuilt(form)) return false;
    toolkit::UI_clsForm& w = Mod_Form::Forms(form).DxForm();
    if (w.Visible() != 0) {
        w.SetVisible(0);
        return false;
    }
    w.SetVisible(1);
    eo::SelectedControlKey = u"Form" + ftx::CStr(form);
    return true;
}

}  // namespace

std::u16string SiteRoot() { return qxclient::SiteRoot(Mod_Game::ProgramFolder); }

void FunctionPictureClick(int16_t p) {
    if (p < 1 || p > 6 || !FormBuilt(eo::RoomForm)) return;
    PressedLook(p);
    if (p == 1) {
        OpenSitePage(u"");
    } else if (p == 2) {
        if (FormShown(eo::RoomPropForm)) {
            Mod_Form::Forms(eo::RoomPropForm).DxForm().SetVisible(0);
        } else if (FormBuilt(eo::RoomPropForm)) {
            PictureStep([] { GoodsRequests().GetGoodsList(myinfo.userId); });
            ToggleWindow(eo::RoomPropForm);
        }
    } else if (p == 3) {
        toolkit::UI_clsPicture& marker = Mod_Form::Forms(eo::RoomForm).Pictures(3);
        if (marker.Goods_ID() == 2) {
            if (!FormBuilt(eo::RoomReclaimForm)) PictureStep([] { Mod_CreateForm::Create_RoomReclaim(); });
            ToggleWindow(eo::RoomReclaimForm);
        } else {
            marker.SetGoods_ID(1);
            ToggleWindow(eo::RoomShopForm);
        }
    } else if (p == 4) {
        OpenSitePage(u"duihuan/");
    }
}

}  // namespace Mod_Room

// The hall's window numbers in `Forms` (0 while a window is not built; the hall window, the
// notice window and the download question are declared with the frame loop, Mod_EngineOper.h)
// and the interface input state that the main window's mouse handlers write and the control
// and forms passes read.
#pragma once

#include <cstdint>
#include <string>

#include "hall/Mod_EngineOper.h"

namespace Mod_EngineOper {

// "大厅退出提示", "商城", "大厅物品", "签到", "消息列表", "消息内容".
extern int16_t ExitQueryForm, RoomShopForm, RoomPropForm, RoomCheckForm, MessageListForm, MessageDetailForm;
// The four frame strips "窗体边框-左", "窗体边框-上", "窗体边框-右", "窗体边框-下".
extern int16_t BianKuangLeftForm, BianKuangTopForm, BianKuangRightForm, BianKuangBottomForm;
// The windows built on demand: reclaim "回收", download list "下载框", the unfinished-game
// question and the rose-petal donation "捐献".
extern int16_t RoomReclaimForm, LoadDownShowForm, LastGameQueryForm, RoseContributeForm;

// ---- interface input
extern int32_t MouseX, MouseY;        // client pixels
extern int16_t MouseButton;           // 1 left, 2 right
extern int16_t MouseShift;            // 0 none, 1 Shift, 2 Ctrl
extern bool MouseIsDown;              // a button is held
extern bool MouseClicked;             // a click since the last UI frame
extern bool MouseDblClicked;          // a double click since the last UI frame
extern std::u16string SelectedControlKey;  // what the last press hit
extern int16_t FocusFormIndex, FocusTextBoxIndex;
extern int16_t ActiveForm;            // the window made active this frame, 0 none
extern int16_t PressForm;             // the window the held press began on, -1 none

// The window numbers above and the input state back to their start values.
void ResetHallWindows();

}  // namespace Mod_EngineOper

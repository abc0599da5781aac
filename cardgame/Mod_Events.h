// The game window's control events, raised by the forms pass with the window's form number and
// the control's index: clicks routed to each window's own handler (after the click sound; only
// left clicks go further), the shared tooltip over hovered buttons and pictures, the chat's
// phrase and face limits, the player menu, the props bag's synthesis, the frame of the
// borderless window (edges, drag, size switch, minimise), the exchange window and its link,
// and the own panel's task notices and lottery.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Events {

void ButtonClick(int16_t form, int16_t bindex);
void ButtonMouseMove(int16_t form, int16_t bindex);
void PictureMouseMove(int16_t form, int16_t pindex, int16_t button, int16_t shift, int32_t x, int32_t y);
void PictureMouseDown(int16_t form, int16_t pindex, int32_t x, int32_t y);
void PictureClick(int16_t form, int16_t pindex, int32_t x, int32_t y);
void PictureDblClick(int16_t form, int16_t pindex, int32_t x, int32_t y);
void Labels_Click(int16_t form, int16_t lindex);
void ListBoxClick(int16_t form, int16_t lindex);
void FormMouseMove(int16_t form, int32_t x, int32_t y);
void FormClick(int16_t form);
void FormMouseDown(int16_t form, int32_t x, int32_t y);
void FormMouseDCLICK(int16_t form, int32_t x, int32_t y);
void Animations_Click(int16_t form, int16_t aindex);
void Sim_AnimationOver(int16_t form, int16_t aindex);
// The top border's buttons: 1 the exit question, 2 the size switch, 3 minimise.
void BianKuangTop_ButtonClick(int16_t aindex);
// The jade link bar: button 1 opens or closes the exchange window; the others do nothing.
void jadeButton_ButtonClick(int16_t aindex);
// The exchange window: 1 the exchange page, 2 close, 3/4 previous/next page.
void ExchangDisplay_ButtonClick(int16_t aindex);

// The site the exchange and download pages lie under (ends with "/"); a setting of the
// platform's installation.
std::string WebRoot();
// Opens the site's page `path` in the desktop's browser (a failure to start the opener is
// raised for the caller's trap).
void OpenSitePage(const std::u16string& path);

// State of the handlers.
extern bool PicDragging;
extern int16_t PicDragForm, PicDragIndex;
extern int16_t SmokePrizeStep;

}  // namespace Mod_Events

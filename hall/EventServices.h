// The procedures the hall's event handlers (Mod_Events) pass events on to that belong to other
// modules of the hall: the per-window button handlers of the shop, reclaim, sign-in, goods,
// download list and title bar, the tile highlight and click, the goods count, the sound icon's
// picture, the main window's size toggle, system drag and pointer, and closing a sound. Each
// hook starts with the least body that keeps the hall working (most do nothing) until its
// module is bound in its place; tests install recorders.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "client/mod_QuillonEx.h"

struct EventServices {
    std::function<void(int16_t button)> RoomShop_ButtonClick, RoomReclaim_ButtonClick, RoomCheck_ButtonClick,
        RoomProp_ButtonClick, LoadDownShow_ButtonClick, BianKuangTop_ButtonClick;
    // The hall tiles: highlight on hover (records HoverTile), click.
    std::function<void(int16_t picture)> Room_PictureMouseMove, Room_PictureMouseClick;
    // The user's own count of goods `goodsId`.
    std::function<int32_t(int32_t goodsId)> getMyNum;
    // The hall's sound icon drawn for SoundOn.
    std::function<void()> ShowSoundSetting;
    // The main window between its two size modes.
    std::function<void()> ToggleFormSize;
    // Whether (x, y) lies on one of the title bar's buttons.
    std::function<bool(int32_t x, int32_t y)> IsBianKuangTopButton;
    // The main window moved by the system with the mouse (the press on its title bar).
    std::function<void()> SystemDrag;
    // The main window's mouse pointer: 99 the custom one (a hand), 0 the default.
    std::function<int16_t()> MainPointer;
    std::function<void(int16_t code)> SetMainPointer;
    // Stops a sound the engine plays.
    std::function<void(int32_t handle)> CloseUserSound;
    // The queued download entry to start next (0 none).
    std::function<int16_t()> GetNextLoaddownIndex;
    // The frames of an engine picture as textures (mod_QuillonEx::GetPictureTextures) and the
    // web page opener (qxclient::OpenPage, which raises an error for the caller's trap when the
    // opener cannot start): bound from the start; tests record them.
    std::function<mod_QuillonEx::EnginePictureSet(int32_t group, int32_t number)> PictureTextures;
    std::function<void(std::string_view url)> OpenPage;
};

// The hooks in use.
EventServices& EventHooks();
// Every hook back to its least body.
void ResetEventHooks();

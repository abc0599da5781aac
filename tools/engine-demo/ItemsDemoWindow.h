// The items window of the engine demo (skin "game"): a ranking list of 30 players with check
// boxes, coin icons, hover and selection bands and type-ahead by pinyin initial; a room combo
// box; and a row of slots: a goods slot that can be dragged, a skill slot whose click starts a
// cooldown wipe, a flashing slot, a slot that counts "+15" when clicked, and a captioned one.
// A status line says what was chosen. The toolkit panel builds it below its chat list; alone
// (`--window items`) it starts the toolkit itself and takes the window's messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/engine-demo/DemoWindow.h"

class ItemsDemoWindow : public DemoWindow {
public:
    ItemsDemoWindow();
    ~ItemsDemoWindow();
    ItemsDemoWindow(const ItemsDemoWindow&) = delete;
    ItemsDemoWindow& operator=(const ItemsDemoWindow&) = delete;

    // Builds the window at (left, top) once the toolkit and the skin "game" are ready; the image
    // pack must be loaded.
    void Build(int left, int top);
    // Draws the window and polls its controls with this frame's pointer.
    void Pass(float x, float y, int16_t click, int16_t down, int16_t dclick);
    // A key pressed over the demo window (the ranking takes arrows and letters).
    void OnKey(int16_t keyCode);
    // What the window shows, for scripts: "rank=<row> first=<n> room=<text> slot=<x>,<y> skill=<state>".
    std::string Status() const;
    void Release();

    // As a named window of the demo.
    bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
               bool shared) override;
    void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam,
                   platform::window::LPARAM lParam) override;
    void Frame(long frame) override;
    // rank (selected row), first (first row shown), room, open (the combo's list), rows
    // (left,top,width,item height of the ranking), thumb (the middle of its scroll thumb), combo
    // (left,top,width,height closed), drop (top,item height of the open list), slot (the goods
    // slot's left,top), skillat (the middle of the skill slot), skill (its cooldown state).
    std::string State() const override;
    void Stop() override;

private:
    struct Impl;
    struct Alone;  // the toolkit and the pointer when started on its own
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Alone> alone_;
};

// The items window of the engine demo (skin "game"): a ranking list of 30 players with check
// boxes, coin icons, hover and selection bands and type-ahead by pinyin initial; a room combo
// box; and a row of slots: a goods slot that can be dragged, a skill slot whose click starts a
// cooldown wipe, a flashing slot, a slot that counts "+15" when clicked, and a captioned one.
// A status line says what was chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ItemsDemoWindow {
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

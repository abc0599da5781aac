// The toolkit's arrow-key rhythm game. Arrow game: arrows slide along a track toward a goal;
// the player presses the matching arrow key while an arrow is at the goal (±20 px). Hits raise
// the combo and show a grade picture, misses lower it; every five judged events give one result
// text (fields joined by the character 0). The sequence is built again once its last arrow has
// been judged. Rainbow game: numbered items circulate past a goal and a key takes the item there.
// Pictures are ResTable entries at fixed keys; the track, goal and arrow keys and, per music id,
// the arrow speed and timing come from an INI file. All timing reads the millisecond clock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsAnimation;

struct UI_MiniGameArrow {
    int16_t Interval = 0;
    int32_t X = 0;
    int32_t Width = 0;
    int32_t StartX = 0;
    int16_t Direction = 0;  // 2 up, 3 left, 4 down, 5 right
    uint32_t Color = 0;
    bool Judged = false;
};

struct UI_RainbowItem {
    int16_t ResKey = 0;
    int32_t X = 0;
    bool Taken = false;
};

class UI_clsMiniGame {
public:
    UI_clsMiniGame();
    ~UI_clsMiniGame();
    UI_clsMiniGame(const UI_clsMiniGame&) = delete;
    UI_clsMiniGame& operator=(const UI_clsMiniGame&) = delete;

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    int16_t iComboNum() const { return comboNum_; }
    void SetiComboNum(int16_t v) {
        comboNum_ = v;
        shownCombo_ = v;
    }
    int16_t RainbowState() const { return rainbowState_; }
    void SetRainbowState(int16_t v) { rainbowState_ = v; }
    int16_t CurIndex();
    void SetCurIndex(int16_t v) { curIndex_ = v; }
    int32_t height() const { return height_; }
    void Setheight(int32_t v) { height_ = v; }
    int32_t width() const { return width_; }
    void Setwidth(int32_t v) { width_ = v; }

    void MoveTo(int32_t x, int32_t y);
    void Create(const std::string& IniPath, int32_t left, int32_t top);
    void CreateRainbow(int32_t left, int32_t top);
    // Both refuse (platform::sys::VbError, nothing changed) a TIME that is absent, empty or has a
    // part that is no number; PlayEx also an empty direction list, values outside 1 to 4 and
    // fewer TIME parts than arrows.
    void Play(int16_t MusicID);
    void PlayEx(int16_t MusicID, const std::vector<int16_t>& Arrowhead);  // from 1; element 0 unused
    void LoadRainbow(const std::vector<int16_t>& TheNum);                  // from 1; element 0 unused
    std::u16string Render(bool bLostDevice);
    std::u16string CheckRianBow();
    std::u16string CheckKey(int16_t KeyCode);
    void CheckState(int16_t iGoalIndex);
    void Delete();

    // Read-only views for the owner's checks.
    const std::vector<UI_MiniGameArrow>& ArrowList() const { return arrows_; }
    const std::vector<UI_RainbowItem>& RainbowList() const { return rainbow_; }
    int16_t GoalArrow() const { return goalArrow_; }
    int16_t GoalX() const { return goalX_; }
    int16_t GoalWidth() const { return goalWidth_; }
    int16_t RowY() const { return rowY_; }
    int16_t FirstArrow() const { return firstArrow_; }
    int16_t LastArrow() const { return lastArrow_; }
    int16_t ShownCombo() const { return shownCombo_; }
    bool StateShown() const { return stateShown_; }
    bool RainbowMode() const { return rainbowMode_; }
    int32_t ArrowSpeed() const { return arrowSpeed_; }
    const std::array<int16_t, 6>& ResIds() const { return resIds_; }
    UI_clsAnimation* HitEffect() const { return hitEffect_.get(); }
    // The generator of Play's random directions.
    void SeedDirections(uint32_t seed) { random_.seed(seed); }

private:
    std::u16string IniKey(std::u16string_view section, std::u16string_view key) const;
    std::vector<std::u16string> TimeOf(int16_t MusicID) const;
    UI_clsAnimation& Hit();
    UI_clsAnimation& Panel();
    void Prepare(UI_MiniGameArrow& a);
    void RebuildArrows();
    void Rebuild();
    std::u16string RenderArrows(bool bLostDevice);
    void RenderRainbow(bool bLostDevice);
    void RenderCombo();
    void MissPenalty();
    std::u16string Record(int32_t code, int32_t first, bool keyBatch);
    void ShowState(int16_t state);

    std::vector<UI_MiniGameArrow> arrows_ = std::vector<UI_MiniGameArrow>(1);
    int16_t lastIndex_ = 0;
    std::vector<UI_RainbowItem> rainbow_ = std::vector<UI_RainbowItem>(1);
    int32_t arrowSpeed_ = 0;
    int32_t stepTime_ = 0, stateTime_ = 0;
    std::string configPath_;
    bool iniFound_ = false;
    std::array<int16_t, 6> resIds_{};
    int32_t panelLeft_ = 0, panelTop_ = 0;
    int16_t comboNum_ = 0;
    int16_t firstArrow_ = 0, lastArrow_ = 0;
    int16_t goalArrow_ = 0, goalX_ = 0, goalWidth_ = 0, rowY_ = 0;
    bool visible_ = false, rainbowMode_ = false, stateShown_ = false;
    std::u16string batchText_;
    int16_t curIndex_ = 0;
    int16_t curMusic_ = 0;
    std::vector<std::u16string> timeParts_;
    std::vector<int32_t> arrowheads_;
    int32_t width_ = 0, height_ = 0;
    std::unique_ptr<UI_clsAnimation> rainbowPanel_, hitEffect_;
    int16_t rainbowState_ = 0;
    int16_t shownCombo_ = 0;
    int16_t hitRun_ = 0;
    int32_t missRun_ = 0;
    int16_t batchCount_ = 0;
    std::mt19937 random_{20261214u};
};

}  // namespace toolkit

// A small set of text runs drawn for an owner control. The owner hands over its runs as text-run
// keys (MakeTextKey) whenever something may have changed; only runs whose text or style changed
// are rendered again, runs whose rectangle alone changed are moved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsFont {
public:
    struct Run {
        std::u16string text, fontName;
        int16_t size = 0;
        uint32_t colour = 0;
        uint8_t style = 0;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool present = false;
    };
    struct RunTexture {
        TextureRef texture;
        int32_t x = 0, y = 0, width = 0, height = 0;
    };

    UI_clsFont();
    ~UI_clsFont();

    int16_t Compute_X(std::u16string_view strText, std::u16string_view strName, int16_t iSize, bool bBold = false,
                      bool bItalic = false, bool bUnderline = false, bool IsRim = false);
    int16_t Compute_Y(std::u16string_view strText, std::u16string_view strName, int16_t iSize, bool bBold = false,
                      bool bItalic = false, bool bUnderline = false, bool IsRim = false);
    void DrawText(const std::vector<std::u16string>& strText, int16_t bUpDate, int16_t IsRim, int16_t IsLat);
    void Render(int16_t Alpha);
    void Delete();

    // Runs and textures from index 1 (index 0 is unused).
    const std::vector<Run>& Runs() const { return runs_; }
    const std::vector<RunTexture>& Textures() const { return textures_; }

private:
    void Clear();
    void Release(RunTexture& t);

    std::vector<Run> runs_ = std::vector<Run>(1);
    std::vector<RunTexture> textures_ = std::vector<RunTexture>(1);
};

}  // namespace toolkit

/*
 * Keeps one texture per text run and renders anew only what changed. DrawText splits each key into
 * fields, builds a fresh list of runs and compares it, position by position, with runs_ to decide
 * whether a texture is kept, moved or made again. It leaves runs_ and textures_ equally long, with
 * run k at index k in both. Render draws from textures_ alone, so it shows whatever the last
 * DrawText left there.
 */
#include "toolkit/core/UI_clsFont.h"

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// Empty fields are kept, so n separators always give n + 1 fields and a field's position tells its
// meaning.
std::vector<std::u16string> SplitFields(std::u16string_view key) {
    std::vector<std::u16string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = key.find(u'\0', start);
        fields.emplace_back(key.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

// The look is what is baked into the texture. The rectangle is compared apart from it, because a
// new place needs no new rendering.
bool SameLook(const UI_clsFont::Run& a, const UI_clsFont::Run& b) {
    return a.text == b.text && a.fontName == b.fontName && a.size == b.size && a.colour == b.colour &&
           a.style == b.style;
}

bool SameRect(const UI_clsFont::Run& a, const UI_clsFont::Run& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A whole number from a field; refused (reported) when it is no number or does not fit.
bool Number(const std::u16string& field, double low, double high, double* out) {
    try {
        const double v = txt::RoundHalfEven(txt::CDbl(field));
        // An overflow is thrown as the same error type as a failed conversion, so both are
        // reported and refused in the handler below.
        if (v < low || v > high) throw platform::sys::VbError(6, "overflow");
        *out = v;
        return true;
    } catch (const platform::sys::VbError& e) {
        ReportIgnored("DrawText", "UI_clsFont", e.Number(), "text-run field is not a fitting number");
        return false;
    }
}

}  // namespace

UI_clsFont::UI_clsFont() = default;
UI_clsFont::~UI_clsFont() { Delete(); }

// The three style flags have no effect on the width; only IsRim is passed on. The cap keeps the
// narrowing from wrapping: a width of 40000 comes back as 32767.
int16_t UI_clsFont::Compute_X(std::u16string_view strText, std::u16string_view strName, int16_t iSize, bool, bool,
                              bool, bool IsRim) {
    return static_cast<int16_t>(std::min<int32_t>(GetTextWidth(strText, strName, iSize, false, false, false, IsRim), 32767));
}

int16_t UI_clsFont::Compute_Y(std::u16string_view strText, std::u16string_view strName, int16_t iSize, bool, bool,
                              bool bUnderline, bool IsRim) {
    return static_cast<int16_t>(
        std::min<int32_t>(GetTextHeight(strText, strName, iSize, false, false, bUnderline, IsRim), 32767));
}

void UI_clsFont::Release(RunTexture& t) {
    if (t.texture && UI().UILogOn) SubTextureBytes(t.texture.get());
    t.texture.reset();
}

void UI_clsFont::Clear() {
    for (auto& t : textures_) Release(t);
    runs_.assign(1, Run{});
    textures_.assign(1, RunTexture{});
}

void UI_clsFont::DrawText(const std::vector<std::u16string>& strText, int16_t bUpDate, int16_t IsRim, int16_t IsLat) {
    // The new list is complete before the stored runs are touched, since skipped keys shift the
    // numbers of the runs after them.
    std::vector<Run> fresh(1);
    for (const std::u16string& key : strText) {
        if (key.empty()) continue;
        const auto fields = SplitFields(key);
        // The nine fields are text, font name, size, colour, style, left, top, right and bottom. A
        // key with a wrong field count drops all runs, not just its own.
        if (fields.size() % 9 != 0) {
            Clear();
            return;
        }
        if (fields[0].empty()) continue;
        Run run;
        double v[7];
        bool ok = true;
        // Rows follow the field order from size to bottom. The colour range takes both signed and
        // unsigned spellings: -1 and 4294967295 both end as 0xFFFFFFFF.
        const double limits[7][2] = {{-32768, 32767}, {-2147483648.0, 4294967295.0}, {0, 255},
                                     {-2147483648.0, 2147483647}, {-2147483648.0, 2147483647},
                                     {-2147483648.0, 2147483647}, {-2147483648.0, 2147483647}};
        for (int i = 0; i < 7 && ok; ++i) ok = Number(fields[2 + i], limits[i][0], limits[i][1], &v[i]);
        if (!ok) continue;
        run.text = fields[0];
        run.fontName = fields[1];
        run.size = static_cast<int16_t>(v[0]);
        run.colour = static_cast<uint32_t>(static_cast<int64_t>(v[1]));
        run.style = static_cast<uint8_t>(v[2]);
        run.left = static_cast<int32_t>(v[3]);
        run.top = static_cast<int32_t>(v[4]);
        run.right = static_cast<int32_t>(v[5]);
        run.bottom = static_cast<int32_t>(v[6]);
        run.present = true;
        // Any style bit centres the run between left and right. With left 10, right 110 and a text
        // width of 40, left becomes 10 + (100 - 40) / 2 = 40; text wider than the rectangle starts
        // to the left of it.
        if (run.style != 0) {
            const int32_t w = Compute_X(run.text, run.fontName, run.size, run.style & 1, run.style & 2, run.style & 4, false);
            run.left = run.left + (run.right - run.left - w) / 2;
        }
        fresh.push_back(std::move(run));
    }
    const size_t count = fresh.size() - 1;
    if (count == 0) {
        Clear();
        return;
    }
    // Surplus textures are released before the resize, which would otherwise drop them without
    // correcting the byte count.
    for (size_t k = count + 1; k < textures_.size(); ++k) Release(textures_[k]);
    runs_.resize(count + 1);
    textures_.resize(count + 1);
    for (size_t k = 1; k <= count; ++k) {
        Run& stored = runs_[k];
        const Run& now = fresh[k];
        // Only -1 (kTrue) lets runs be stored or rendered. With any other value the lists are
        // still cut or grown to the new count, but the runs kept stay as they were.
        if (bUpDate != -1) continue;
        if (now.size >= 99) {  // stored, but neither rendered nor moved, and never drawn
            stored = now;
            Release(textures_[k]);
            continue;
        }
        // A slot just added by the resize has present false, so it always goes on to be rendered.
        // As runs are matched by position, one inserted at the front makes the later ones differ
        // as well.
        if (stored.present && SameLook(stored, now)) {
            if (SameRect(stored, now)) continue;
            // The moved run is stored too, or the next call would compare against the old
            // rectangle.
            stored = now;
            textures_[k].x = now.left;
            textures_[k].y = now.top;
            continue;
        }
        stored = now;
        RunTexture& t = textures_[k];
        Release(t);
        int32_t w = 0, h = 0;
        t.texture = TextToTexture(now.text, now.fontName, now.size, now.colour, &w, &h, false, false, false, IsRim != 0,
                                  IsLat != 0, 1);
        t.x = now.left;
        t.y = now.top;
        // When no texture was made the size is set to 0, and Render passes the run over.
        t.width = t.texture ? w : 0;
        t.height = t.texture ? h : 0;
    }
}

void UI_clsFont::Render(int16_t Alpha) {
    // Only the alpha varies, over a white colour: Alpha 128 gives 0x80FFFFFF.
    const uint32_t colour = static_cast<uint32_t>(Alpha & 0xFF) << 24 | 0xFFFFFFu;
    for (size_t k = 1; k < textures_.size(); ++k) {
        const RunTexture& t = textures_[k];
        if (!t.texture) continue;
        DrawSprite(t.texture.get(), 0, 0, static_cast<float>(t.width), static_cast<float>(t.height),
                   static_cast<float>(t.x), static_cast<float>(t.y), 1, 1, 0, colour, kFalse);
    }
}

void UI_clsFont::Delete() {
    for (auto& t : textures_) Release(t);
    textures_.assign(1, RunTexture{});
}

}  // namespace toolkit

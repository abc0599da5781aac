/*
 * Reads line-based text descriptions into the structures that the skin and pack writers take.
 * ReadDescription drives both parsers: it splits each line into a keyword and values, passes it to
 * the parser's handler and stops at the first complaint, adding the line number. The handlers
 * append to the caller's spec as they go, so an element belongs to the latest section and a piece
 * to the latest element. After a failure the spec keeps what the earlier lines added.
 */
#include "tools/uiwriter/UiDescription.h"

#include <map>
#include <sstream>
#include <vector>

#include "tools/packwriter/ImageMaker.h"

namespace qx::uiwriter {

namespace {

struct Line {
    std::string keyword;
    std::map<std::string, std::string> values;
};

// False means that nothing is left once the comment is cut off, and the line is skipped. Tokens
// are split at blanks, so a value can hold neither a blank nor "#".
bool ReadLine(const std::string& raw, Line* line) {
    std::string text = raw.substr(0, raw.find('#'));
    std::istringstream in(text);
    if (!(in >> line->keyword)) return false;
    line->values.clear();
    for (std::string token; in >> token;) {
        const size_t eq = token.find('=');
        // A token without "=" becomes a key with an empty value, which is how "section Forms"
        // carries its name. Otherwise the first "=" divides, so a value may contain further ones.
        // A repeated key keeps its last value.
        if (eq == std::string::npos) line->values[token] = "";
        else line->values[token.substr(0, eq)] = token.substr(eq + 1);
    }
    return true;
}

// Hands each described line of `text` to `handle`, which answers why the line is wrong or
// nothing; the first wrong line ends the read with "line <number>: <why>" in *error.
template <class Handle>
bool ReadDescription(const std::string& text, std::string* error, Handle handle) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        Line line;
        if (!ReadLine(raw, &line)) continue;
        const std::string why = handle(line);
        if (!why.empty()) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

// An empty part between separators is kept, but one at the very end is not: "1,,2" gives three
// parts, "1,2," gives two and an empty string gives none.
std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, c)) parts.push_back(part);
    return parts;
}

bool Ints(const std::string& s, size_t count, std::vector<int>* out) {
    const auto parts = Split(s, ',');
    if (parts.size() != count) return false;
    out->clear();
    // stoi throws both for text that is no number and for one beyond the range of int; either
    // counts as a malformed list. The output may then hold the numbers read before it.
    try {
        for (const auto& p : parts) out->push_back(std::stoi(p));
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

bool ParseSkinDescription(const std::string& text, SkinSpec* spec, std::string* artPath, std::string* error) {
    return ReadDescription(text, error, [&](Line& line) -> std::string {
        if (line.keyword == "skin") {
            *artPath = line.values["art"];
        } else if (line.keyword == "section") {
            // The section name is looked up as a key, since it stands without "=". Checking for an
            // empty map first keeps begin() from being read when the line has no name.
            if (line.values.empty() || SkinPrefix(line.values.begin()->first).empty()) return "unknown section";
            spec->sections.push_back({line.values.begin()->first, {}, {}});
        } else if (line.keyword == "element") {
            if (spec->sections.empty()) return "element outside a section";
            SkinElementSpec e;
            e.name = line.values["name"];
            // Only the ";" is split here, so each colour stays a text such as "255,0,0" and is
            // written to the document in that form.
            if (!line.values["colours"].empty()) e.colours = Split(line.values["colours"], ';');
            spec->sections.back().elements.push_back(e);
        } else if (line.keyword == "piece") {
            if (spec->sections.empty() || spec->sections.back().elements.empty()) return "piece outside an element";
            std::vector<int> r;
            if (!Ints(line.values["rect"], 4, &r)) return "rect needs left,top,width,height";
            spec->sections.back().elements.back().pieces.push_back({line.values["split"], r[0], r[1], r[2], r[3]});
        } else {
            return "unknown keyword " + line.keyword;
        }
        return {};
    });
}

bool ParsePackDescription(const std::string& text, const std::string& baseDir, ActPackSpec* spec, std::string* error) {
    return ReadDescription(text, error, [&](Line& line) -> std::string {
        if (line.keyword == "pack") {
            spec->name = line.values["name"];
        } else if (line.keyword == "image") {
            ActImageSpec image;
            try {
                // A missing key reads as an empty string, on which stoul throws, so it gives the
                // same message as a key that is no number.
                image.key = static_cast<uint32_t>(std::stoul(line.values["key"]));
            } catch (...) {
                return "image needs key=<number>";
            }
            std::string art = line.values["art"];
            // A path starting with "/" is used unchanged; others are taken from the description's
            // folder.
            if (!art.empty() && art[0] != '/') art = baseDir + "/" + art;
            const auto artBytes = qx::packwriter::ReadFileBytes(art);
            int w = 0, h = 0;
            const auto png = qx::packwriter::MakeArtImage(std::string(artBytes.begin(), artBytes.end()), &w, &h);
            ActFrameSpec frame;
            int sw = 0, sh = 0;
            if (png.empty() || !SplitAlpha(png, &frame.colour, &frame.alpha, &sw, &sh)) return "cannot draw " + art;
            // The frame size comes from the decoded picture, not from the size reported when the
            // art was drawn.
            frame.width = static_cast<uint16_t>(sw);
            frame.height = static_cast<uint16_t>(sh);
            std::vector<int> v;
            // tran is optional, and both offsets stay 0 without it.
            if (!line.values["tran"].empty()) {
                if (!Ints(line.values["tran"], 2, &v)) return "tran needs x,y";
                frame.tranX = static_cast<int16_t>(v[0]);
                frame.tranY = static_cast<int16_t>(v[1]);
            }
            // Each image line supplies one picture. With frames=4x2, a is 4 and b is 2, and
            // WriteActPack repeats that picture over all 8 frames. Without the value both stay 1.
            if (!line.values["frames"].empty()) {
                const auto ab = Split(line.values["frames"], 'x');
                if (ab.size() != 2) return "frames needs AxB";
                image.a = static_cast<uint8_t>(std::stoi(ab[0]));
                image.b = static_cast<uint8_t>(std::stoi(ab[1]));
            }
            // The frame is complete by now, so its picture data can be moved instead of copied.
            // The image joins the spec only here, so a line refused earlier adds nothing.
            image.frames.push_back(std::move(frame));
            spec->images.push_back(std::move(image));
        } else {
            return "unknown keyword " + line.keyword;
        }
        return {};
    });
}

}  // namespace qx::uiwriter

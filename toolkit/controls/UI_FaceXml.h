// Reading the face keyword file: the root's "facenum" and face1..faceN elements (or
// "channelnum" and channel1..channelN), each with the attributes facekey, spritewidth,
// spriteheight, textwidth, textheight, speed and facepath.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

struct UI_FaceXmlEntry {
    UI_FaceRecord record;   // FaceKey "/" + facekey, sizes, Speed and FrameCount filled in
    std::u16string path;    // facepath as written
};

// The entries of one family (1 faces, 2 channel icons; any other reads nothing). A missing or
// unreadable file gives none. An entry whose frame size is 0, or whose number does not fit 16
// bits, ends the reading: it is reported, and the entries before it are kept.
std::vector<UI_FaceXmlEntry> ReadFaceXml(const std::string& path, int16_t family);

// The ResTable key a facepath names: its number when it is numeric and fits 16 bits, else 0.
int16_t FaceResId(std::u16string_view facepath);

// A face record of these sizes, without a texture.
UI_FaceRecord MakeFaceRecord(std::u16string_view key, int16_t spriteWidth, int16_t spriteHeight, int16_t texWidth,
                             int16_t texHeight, int16_t frames, int16_t speed);
// A face picture file as a texture with `colourKey` transparent; empty when it does not load.
TextureRef FaceTextureFromFile(const std::string& path, uint32_t colourKey);
// A face record with its picture loaded and counted; false (reported for `owner`) when the picture
// does not load.
bool LoadFaceSprite(UI_FaceRecord& record, const std::string& path, uint32_t colourKey, const char* owner);

}  // namespace toolkit

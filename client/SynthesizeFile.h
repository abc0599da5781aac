// The synthesis recipes of synthesize.xml: the root element (any name) holds "tinfo" with the
// recipe count "n"; recipe v is the v-th child element of "tinfo", with the attributes id, fid,
// fnu, nu (the number of materials) and r1, n1, the goods id and count that every one of its nu
// materials takes. Missing attributes read as 0; fid and fnu are kept and used by nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SynthesizeRecipe {
    int16_t id = 0;
    std::vector<std::pair<int32_t, int32_t>> materials;  // goods id, count (nu of them)
    int32_t fid = 0;
    int16_t fnu = 0;
};

namespace SynthesizeFile {

// Recipes 1..n of the file (entry 0 empty); only entry 0 when the file or "tinfo" is missing.
// A recipe without its child element keeps its zeros.
std::vector<SynthesizeRecipe> Load(const std::u16string& path);

}  // namespace SynthesizeFile

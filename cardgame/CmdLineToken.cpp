#include "cardgame/CmdLineToken.h"

#include <cstddef>
#include <cstring>

namespace CmdLineToken {
namespace {

constexpr int kTokenField = 3;  // 0-based: the fourth field

}  // namespace

void HideInArguments(int argc, char** argv) {
    // Walks the joined line without building it: `field` counts the "-" seen so far, and the
    // joining spaces belong to no argument's memory.
    int field = 0;
    for (int i = 1; i < argc && field <= kTokenField; ++i) {
        const size_t length = std::strlen(argv[i]);
        for (size_t k = 0; k < length && field <= kTokenField; ++k) {
            if (argv[i][k] == '-')
                ++field;
            else if (field == kTokenField)
                argv[i][k] = '*';
        }
    }
}

}  // namespace CmdLineToken

// The records the engine hands across its flat interface (plain C layout, shared by the engine's
// floors and the clients that bind the exports), and the weapon list of a player's look.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#include <map>
#endif

typedef struct QlPlayerTag {
    int32_t kind, objectId, lookKey, index;
} QlPlayerTag;
typedef struct QlBlockPoint {
    int32_t x, y;
} QlBlockPoint;  // 8 bytes
typedef struct QlEffectAnchor {
    int32_t kind, value;  // 1 player (value: player id), 3 map cell (value: x << 16 | y)
} QlEffectAnchor;  // 8 bytes
typedef struct QlPathTurnPoint {
    int16_t x, y, direction;
} QlPathTurnPoint;  // 6 bytes
typedef struct QlMapPictureInfo {
    int32_t width;
    int32_t height;
    float scale;
    void* bitmap;  // FIBITMAP*, freed by the caller with FreeImage_Unload
} QlMapPictureInfo;

#ifdef __cplusplus
namespace Quillon {
enum WeaponType : int32_t {};
struct tagWeaponInfo {
    int32_t id;
    int32_t value;
};
using WeaponList = std::map<WeaponType, tagWeaponInfo>;
}  // namespace Quillon
#endif

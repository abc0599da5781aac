/*
 * Sizes up a display format in bits per pixel and picks the depth-stencil format from that size
 * and two adapter queries. The queries come in as callbacks, so the choice itself never touches
 * the adapter; AdapterDepthChecks supplies the callbacks that do.
 */
#include "engine/core/device/DeviceFormats.h"

#include "platform/gfx/Device.h"

namespace quillon {

using platform::gfx::Format;

int32_t FormatBits(Format format) {
    switch (format) {
        case Format::R8G8B8: return 24;
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::A2B10G10R10:
        case Format::G16R16: return 32;
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::A8R3G3B2:
        case Format::X4R4G4B4: return 16;
        case Format::R3G3B2:
        case Format::A8:
        case Format::A8P8:
        case Format::P8:
        case Format::L8:
        case Format::A4L4: return 8;
        default: return 0;
    }
}

Format ChooseDepthFormat(Format display, const DepthFormatChecks& checks) {
    // An unknown display format counts as 0 bits and so ends here with D16, as R5G6B5 does with
    // 16. X8R8G8B8 gives 32 and goes on to the queries.
    if (FormatBits(display) < 17) return Format::D16;
    // An unset callback counts as a no, since calling an empty std::function would throw.
    if (checks.isValid && checks.isValid(Format::D24S8)) {
        return checks.matchesDisplay && checks.matchesDisplay(Format::D24S8) ? Format::D24S8 : Format::D24X8;
    }
    if (checks.isValid && checks.isValid(Format::D32)) return Format::D32;
    return Format::D16;
}

DepthFormatChecks AdapterDepthChecks(Format display) {
    namespace gfx = platform::gfx;
    DepthFormatChecks c;
    c.isValid = [display](Format f) {
        return gfx::Succeeded(
            gfx::CheckDeviceFormat(display, gfx::Usage::DepthStencil, gfx::ResourceType::Surface, f));
    };
    c.matchesDisplay = [display](Format f) {
        return gfx::Succeeded(gfx::CheckDepthStencilMatch(display, display, f));
    };
    return c;
}

}  // namespace quillon

// interface stable
// Vocabulary of the CPU graphics device: formats, pools, usages, lock flags, render and
// texture-stage states with their values, flexible vertex format bits, primitive types,
// transforms, lights, materials and result codes.
//
// Numeric values follow the classic Direct3D 8 numbering, because the engine stores and
// passes many of them as plain numbers (template bytes, state codes, format codes). State
// values are therefore plain uint32_t constants grouped in small structs (Blend::SrcAlpha,
// TextureOp::Modulate, ...); the state identifiers themselves are scoped enums.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx {

// ---------------------------------------------------------------------------------------------
// Results

using Result = int32_t;

constexpr Result kOk = 0;
constexpr Result kFalse = 1;  // success, but "no" (e.g. nothing to do)
// The failure codes have their top bit set, so the cast to int32_t makes them negative. Succeeded
// and Failed rest on that sign alone, and a new failure code has to keep the bit.
constexpr Result kErrDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result kErrDeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result kErrNotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result kErrNotFound = static_cast<Result>(0x88760866u);
constexpr Result kErrUnsupportedColorOperation = static_cast<Result>(0x88760818u);
constexpr Result kErrUnsupportedAlphaOperation = static_cast<Result>(0x8876081Au);
constexpr Result kErrInvalidCall = static_cast<Result>(0x8876086Cu);
constexpr Result kErrOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
constexpr Result kErrWasStillDrawing = static_cast<Result>(0x8876021Cu);
constexpr Result kErrConflictingRenderState = static_cast<Result>(0x88760821u);
constexpr Result kErrUnsupportedTextureFilter = static_cast<Result>(0x88760826u);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kErrInvalidArg = static_cast<Result>(0x80070057u);
constexpr Result kErrFail = static_cast<Result>(0x80004005u);

// Tests the sign, not equality with kOk, so kFalse (1) counts as success. A caller that must tell
// "done" from "no" has to compare with kOk or kFalse itself.
constexpr bool Succeeded(Result r) { return r >= 0; }
constexpr bool Failed(Result r) { return r < 0; }

// ---------------------------------------------------------------------------------------------
// Basic value types

using Color = uint32_t;          // 0xAARRGGBB
using WindowHandle = intptr_t;   // window handle as the window layer gives it

// Channels are cut to their low 8 bits, not clamped: a red of 256 becomes 0, not 255.
// MakeArgb(0xFF, 0x12, 0x34, 0x56) gives 0xFF123456.
constexpr Color MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr Color MakeXrgb(uint32_t r, uint32_t g, uint32_t b) { return MakeArgb(0xFF, r, g, b); }

struct ColorValue {  // floating colour, 1.0 = full
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vector2 {
    float x = 0, y = 0;
};
struct Vector3 {
    float x = 0, y = 0, z = 0;
};
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Row-vector convention: a point p transforms as p * M; the translation is in row 3.
struct Matrix {
    // Starts as all zeros, which maps every point to the origin, so a neutral transform has to
    // come from Identity(). With an identity whose m[3][0] is 5, the point (1, 2, 3) lands at (6,
    // 2, 3).
    float m[4][4] = {};
    static constexpr Matrix Identity() {
        Matrix r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
        return r;
    }
    // Compares the floats exactly, element by element, with no tolerance: matrices that differ by
    // a rounding error are unequal, and one holding a NaN is unequal even to itself.
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int32_t x = 0, y = 0;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// ---------------------------------------------------------------------------------------------
// Formats, pools, usages, resource types

enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    R3G3B2 = 27,
    A8 = 28,
    A8R3G3B2 = 29,
    X4R4G4B4 = 30,
    A2B10G10R10 = 31,
    G16R16 = 34,
    A8P8 = 40,
    P8 = 41,
    L8 = 50,
    A8L8 = 51,
    A4L4 = 52,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D16 = 80,
    D24X8 = 77,
    D24X4S4 = 79,
    VertexData = 100,
    Index16 = 101,
    Index32 = 102,
    // Four-character codes of the compressed formats (not supported by this device).
    Dxt1 = 0x31545844,
    // The characters sit lowest byte first: 0x44, 0x58, 0x54 are D, X, T and the top byte is the
    // digit, here 0x32 for 2.
    Dxt2 = 0x32545844,
    Dxt3 = 0x33545844,
    Dxt4 = 0x34545844,
    Dxt5 = 0x35545844,
};

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

struct Usage {
    // A plain enum inside a struct converts to uint32_t by itself, so these bits can be OR-ed
    // together and stored in a usage field without a cast; the struct only supplies the scope.
    enum : uint32_t {
        RenderTarget = 0x1,
        DepthStencil = 0x2,
        WriteOnly = 0x8,
        SoftwareProcessing = 0x10,
        DoNotClip = 0x20,
        Points = 0x40,
        Dynamic = 0x200,
    };
};

enum class ResourceType : uint32_t {
    Surface = 1,
    Volume = 2,
    Texture = 3,
    VolumeTexture = 4,
    CubeTexture = 5,
    VertexBuffer = 6,
    IndexBuffer = 7,
};

struct LockFlags {
    enum : uint32_t {
        ReadOnly = 0x10,
        NoSysLock = 0x800,
        NoOverwrite = 0x1000,
        // In Direct3D, Discard gives up the whole old content of the buffer, while NoOverwrite is
        // the caller's promise to leave alone the data that earlier draws may still read.
        Discard = 0x2000,
        NoDirtyUpdate = 0x8000,
    };
};

// The values are the sample counts themselves, except that None is 0 rather than 1, so the number
// cannot be used directly as a factor for buffer sizes.
enum class MultiSampleType : uint32_t { None = 0, Samples2 = 2, Samples4 = 4 };
enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3, CopyVSync = 4 };
enum class BackBufferType : uint32_t { Mono = 0 };

struct ClearFlags {
    enum : uint32_t { Target = 0x1, ZBuffer = 0x2, Stencil = 0x4 };
};

// Device creation behaviour flags.
struct CreateFlags {
    enum : uint32_t {
        Multithreaded = 0x4,
        SoftwareVertexProcessing = 0x20,
        HardwareVertexProcessing = 0x40,
        MixedVertexProcessing = 0x80,
    };
};

// Bytes per pixel of a colour format this device stores; 0 for formats it cannot hold.
constexpr uint32_t FormatBytesPerPixel(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: return 4;
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::X4R4G4B4:
        case Format::A8L8: return 2;
        case Format::A8:
        case Format::L8: return 1;
        // R8G8B8 and the palette, depth and compressed formats end here too. Test for 0 before
        // multiplying by a width, or the row size silently comes out as 0; a 64 pixel row is 256
        // bytes in X8R8G8B8 and 128 in R5G6B5.
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Surface, buffer and lock descriptions

struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t size = 0;  // bytes
    MultiSampleType multiSampleType = MultiSampleType::None;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Pixel (x, y) of the rectangle lies y * pitch + x * bytes per pixel after bits, counted in bytes.
// With a pitch of 256 and 4 bytes per pixel, pixel (3, 2) is at byte 524. Step rows by the pitch,
// not by the width, since rows may be padded.
struct LockedRect {
    int32_t pitch = 0;     // bytes from one row to the next
    void* bits = nullptr;  // first byte of the locked rectangle
};

struct VertexBufferDesc {
    Format format = Format::VertexData;
    ResourceType type = ResourceType::VertexBuffer;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t size = 0;
    uint32_t fvf = 0;
};

struct IndexBufferDesc {
    Format format = Format::Index16;
    ResourceType type = ResourceType::IndexBuffer;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t size = 0;
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
};

struct RasterStatus {
    bool inVBlank = false;
    uint32_t scanLine = 0;
};

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::X8R8G8B8;
    uint32_t backBufferCount = 1;
    MultiSampleType multiSampleType = MultiSampleType::None;
    SwapEffect swapEffect = SwapEffect::Discard;
    WindowHandle deviceWindow = 0;
    bool windowed = true;
    // Off by default, so setting autoDepthStencilFormat alone does not ask for a depth buffer; the
    // format counts only once this is true.
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::D16;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateInHz = 0;
    uint32_t fullScreenPresentationInterval = 0;
};

// ---------------------------------------------------------------------------------------------
// Primitive types and transforms

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    // A strip or fan of n triangles reads n + 2 vertices where a list reads 3n: 4 triangles take 6
    // vertices against 12.
    TriangleStrip = 5,
    TriangleFan = 6,
};

// One number space shared by three groups: view and projection, the eight texture matrices at 16
// to 23, and the world matrices from 256 upwards. The groups must not run into each other, because
// the number alone tells which matrix is meant.
enum class TransformState : uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,  // WorldMatrix(0)
};
// The index is not checked; DeviceState keeps 256 world matrices, so it should be 0 to 255.
// WorldMatrix(3) is 259, which has no enumerator but is a valid value, as the enum's underlying
// type is fixed.
constexpr TransformState WorldMatrix(uint32_t index) { return static_cast<TransformState>(256 + index); }
// Meant for stages 0 to 7: TextureMatrix(7) is 23, the same as Texture7, while stage 8 would give
// 24, which names no transform.
constexpr TransformState TextureMatrix(uint32_t stage) { return static_cast<TransformState>(16 + stage); }

// ---------------------------------------------------------------------------------------------
// Render states (identifiers) and their values

enum class RenderState : uint32_t {
    // These numbers double as indexes into DeviceState::renderStates, so each has to stay below
    // kMaxRenderState. Renumbering one would also break callers that pass the state as a plain
    // number.
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    LinePattern = 10,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    ZVisible = 30,
    FogColor = 34,
    FogTableMode = 35,
    // In Direct3D 8 the fog start, end and density are floats handed over as their bit pattern in
    // the uint32_t: 1.0f travels as 0x3F800000, not as the integer 1.
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    EdgeAntialias = 40,
    ZBias = 47,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Wrap0 = 128,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    SoftwareVertexProcessing = 153,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultiSampleAntialias = 161,
    MultiSampleMask = 162,
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    ColorWriteEnable = 168,
    TweenFactor = 170,
    BlendOp = 171,
};
// Highest render-state number the device stores; larger numbers are tolerated and ignored.
constexpr uint32_t kMaxRenderState = 256;

struct ZBufferType {
    enum : uint32_t { False = 0, True = 1, UseW = 2 };
};
// Shares its name with RenderState::FillMode without a clash, because that enumerator is scoped.
// The enumerator is the state's number (8), this struct holds the values to store under it (3 for
// Solid). ShadeMode, CullMode and BlendOp pair up the same way.
struct FillMode {
    enum : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
};
struct ShadeMode {
    enum : uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };
};
struct Blend {
    enum : uint32_t {
        // Factors start at 1, so the factor Zero is not the number 0, and a zero-filled state
        // array holds no valid factor until defaults are set.
        Zero = 1,
        One = 2,
        SrcColor = 3,
        InvSrcColor = 4,
        SrcAlpha = 5,
        InvSrcAlpha = 6,
        DestAlpha = 7,
        InvDestAlpha = 8,
        DestColor = 9,
        InvDestColor = 10,
        SrcAlphaSat = 11,
        BothSrcAlpha = 12,
        BothInvSrcAlpha = 13,
    };
};
struct BlendOp {
    enum : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
};
struct CullMode {
    enum : uint32_t { None = 1, CW = 2, CCW = 3 };
};
// The value minus 1 is a set of three bits: 1 for less, 2 for equal, 4 for greater. LessEqual is
// 4, and 4 - 1 = 3 = less + equal; NotEqual is 6, and 6 - 1 = 5 = less + greater.
struct CmpFunc {
    enum : uint32_t {
        Never = 1,
        Less = 2,
        Equal = 3,
        LessEqual = 4,
        Greater = 5,
        NotEqual = 6,
        GreaterEqual = 7,
        Always = 8,
    };
};
struct MaterialColorSource {
    enum : uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
};
// WeightsN blends N + 1 matrices, the last one taking what the others leave of 1: under Weights2,
// weights 0.5 and 0.3 leave 0.2 for the third. Weights0 means one matrix at full weight; it is 256
// because 0 already stands for Disable.
struct VertexBlendFlags {
    enum : uint32_t { Disable = 0, Weights1 = 1, Weights2 = 2, Weights3 = 3, Tweening = 255, Weights0 = 256 };
};
// A bit mask, 15 for all channels. The bit order runs red, green, blue, alpha from the bottom,
// unlike Color, where blue is lowest, so the mask cannot be widened into a Color mask by position.
struct ColorWrite {
    enum : uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };
};

// ---------------------------------------------------------------------------------------------
// Texture-stage states (identifiers) and their values

enum class TextureStageState : uint32_t {
    // Like the render states, these numbers are array indexes, here into one stage's row of
    // DeviceState::stageStates, and have to stay below kMaxTextureStageState.
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    BorderColor = 15,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
    MipMapLodBias = 19,
    MaxMipLevel = 20,
    MaxAnisotropy = 21,
    BumpEnvLScale = 22,
    BumpEnvLOffset = 23,
    TextureTransformFlags = 24,
    AddressW = 25,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
};
// Sizes the per-stage arrays of DeviceState. Raising it takes more than this line: the texture
// transforms stop at Texture7, and a vertex format has size bits for eight coordinate sets.
constexpr uint32_t kMaxTextureStages = 8;
constexpr uint32_t kMaxTextureStageState = 32;

struct TextureOp {
    enum : uint32_t {
        Disable = 1,
        SelectArg1 = 2,
        SelectArg2 = 3,
        Modulate = 4,
        Modulate2x = 5,
        Modulate4x = 6,
        Add = 7,
        AddSigned = 8,
        AddSigned2x = 9,
        Subtract = 10,
        AddSmooth = 11,
        BlendDiffuseAlpha = 12,
        BlendTextureAlpha = 13,
        BlendFactorAlpha = 14,
        BlendTextureAlphaPM = 15,
        BlendCurrentAlpha = 16,
        PreModulate = 17,
        ModulateAlphaAddColor = 18,
        ModulateColorAddAlpha = 19,
        ModulateInvAlphaAddColor = 20,
        ModulateInvColorAddAlpha = 21,
        BumpEnvMap = 22,
        BumpEnvMapLuminance = 23,
        DotProduct3 = 24,
        MultiplyAdd = 25,
        Lerp = 26,
    };
};

// The low four bits choose the source and the two higher bits modify it. Texture | Complement is
// 0x12; masking with SelectMask gives back 2, so mask before comparing with a source.
struct TextureArg {
    enum : uint32_t {
        Diffuse = 0,
        Current = 1,
        Texture = 2,
        TFactor = 3,
        Specular = 4,
        Temp = 5,
        SelectMask = 0x0F,
        Complement = 0x10,
        AlphaReplicate = 0x20,
    };
};

// TexCoordIndex: low 16 bits = coordinate set, high bits = generation mode.
struct TexCoordIndexFlags {
    // The mode is a number in the high bits, not a set of flags: the reflection vector, 0x30000,
    // has the bits of both other modes. Compare the whole high part. 0x20001 means camera-space
    // position with coordinate set 1.
    enum : uint32_t {
        PassThru = 0x00000,
        CameraSpaceNormal = 0x10000,
        CameraSpacePosition = 0x20000,
        CameraSpaceReflectionVector = 0x30000,
    };
};

// Projected is OR-ed onto a count and divides by the last counted coordinate: Count3 | Projected
// is 0x103 and leaves two coordinates, each divided by the third.
struct TextureTransformFlagsValue {
    enum : uint32_t { Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4, Projected = 0x100 };
};

struct TextureAddress {
    enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
};

struct TextureFilter {
    enum : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3, FlatCubic = 4, GaussianCubic = 5 };
};

// ---------------------------------------------------------------------------------------------
// Flexible vertex format (FVF) codes

struct Fvf {
    enum : uint32_t {
        // The position type is a number in bits 1 to 3, not flags: XyzB1 (0x006) equals Xyz |
        // XyzRhw. Mask first and compare the result, since a test such as fvf & Xyz is also true
        // for XyzB1.
        PositionMask = 0x00E,
        Xyz = 0x002,
        XyzRhw = 0x004,
        XyzB1 = 0x006,
        XyzB2 = 0x008,
        XyzB3 = 0x00A,
        XyzB4 = 0x00C,
        XyzB5 = 0x00E,
        Normal = 0x010,
        PSize = 0x020,
        Diffuse = 0x040,
        Specular = 0x080,
        TexCountMask = 0xF00,
        TexCountShift = 8,
        Tex0 = 0x000,
        Tex1 = 0x100,
        Tex2 = 0x200,
        Tex3 = 0x300,
        Tex4 = 0x400,
        Tex5 = 0x500,
        Tex6 = 0x600,
        Tex7 = 0x700,
        Tex8 = 0x800,
        // Says the last blend value holds four byte-sized matrix indexes instead of a float. Both
        // take 4 bytes, which is why FvfVertexSize need not look at this bit.
        LastBetaUByte4 = 0x1000,
    };
};

// Texture coordinate sizes of set i (bits 16 + 2i): 0 = two floats, 1 = three, 2 = four, 3 = one.
constexpr uint32_t FvfTexCoordSize1(uint32_t set) { return 3u << (set * 2 + 16); }
// Two floats is code 0 in any set's field, so the set does not matter; the parameter is there to
// match the other three.
constexpr uint32_t FvfTexCoordSize2(uint32_t) { return 0u; }
constexpr uint32_t FvfTexCoordSize3(uint32_t set) { return 1u << (set * 2 + 16); }
constexpr uint32_t FvfTexCoordSize4(uint32_t set) { return 2u << (set * 2 + 16); }

// Number of floats of texture coordinate set `set` in format `fvf`.
constexpr uint32_t FvfTexCoordFloats(uint32_t fvf, uint32_t set) {
    // For 0x40302, set 0 reads (0x40302 >> 16) & 3 = 0, two floats, and set 1 reads (0x40302 >>
    // 18) & 3 = 1, three floats. The set must be 0 to 7: set 8 would shift by 32, which is
    // undefined for a 32-bit value.
    switch ((fvf >> (set * 2 + 16)) & 3u) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 4;
        default: return 1;
    }
}

// Size in bytes of one vertex of format `fvf` (0 for an invalid position type).
constexpr uint32_t FvfVertexSize(uint32_t fvf) {
    uint32_t size = 0;
    switch (fvf & Fvf::PositionMask) {
        case 0: break;
        case Fvf::Xyz: size = 12; break;
        case Fvf::XyzRhw: size = 16; break;
        // Each blend value adds 4 bytes to the 12 of x, y, z, so B1 is as large as XyzRhw and the
        // size alone does not tell the two apart.
        case Fvf::XyzB1: size = 16; break;
        case Fvf::XyzB2: size = 20; break;
        case Fvf::XyzB3: size = 24; break;
        case Fvf::XyzB4: size = 28; break;
        case Fvf::XyzB5: size = 32; break;
        default: break;
    }
    if (fvf & Fvf::Normal) size += 12;
    if (fvf & Fvf::PSize) size += 4;
    if (fvf & Fvf::Diffuse) size += 4;
    if (fvf & Fvf::Specular) size += 4;
    uint32_t sets = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    // The count field can hold up to 15, but only sets 0 to 7 have size bits. The clamp keeps the
    // shift in FvfTexCoordFloats below 32.
    if (sets > 8) sets = 8;
    // For 0x142 the sum is 12 for the position, 4 for the diffuse colour and 4 * 2 for one default
    // set: 24 bytes.
    for (uint32_t i = 0; i < sets; ++i) size += 4 * FvfTexCoordFloats(fvf, i);
    return size;
}

// Vertex layouts of the formats the engine uses most.
struct VertexXyzDiffuseTex1 {  // 0x142
    // Fields have to stand in the order the format fixes: position, normal, point size, diffuse,
    // specular, texture coordinates. kFvf is static and takes no room in the vertex.
    static constexpr uint32_t kFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;
    float x, y, z;
    Color diffuse;
    float u, v;
};
// Xyzrhw positions are already in screen space and skip the transforms; rhw is 1 / w, used for
// perspective-correct interpolation.
struct VertexRhwDiffuseTex1 {  // 0x144
    static constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;
    float x, y, z, rhw;
    Color diffuse;
    float u, v;
};
struct VertexRhwDiffuse {  // 0x44
    static constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Diffuse;
    float x, y, z, rhw;
    Color diffuse;
};
struct VertexXyzDiffuseTex2 {  // 0x242
    static constexpr uint32_t kFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex2;
    float x, y, z;
    Color diffuse;
    float u0, v0, u1, v1;
};
struct VertexXyzTex3 {  // 0x302
    static constexpr uint32_t kFvf = Fvf::Xyz | Fvf::Tex3;
    float x, y, z;
    float u0, v0, u1, v1, u2, v2;
};
struct VertexXyzNormalTex1 {  // 0x112
    static constexpr uint32_t kFvf = Fvf::Xyz | Fvf::Normal | Fvf::Tex1;
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Ties each struct to its format code: the compiler's size and the size worked out from kFvf must
// agree, so a field added without its format bit stops the build. Only sizes are compared, so two
// swapped fields would pass.
static_assert(sizeof(VertexXyzDiffuseTex1) == 24 && FvfVertexSize(VertexXyzDiffuseTex1::kFvf) == 24);
static_assert(sizeof(VertexRhwDiffuseTex1) == 28 && FvfVertexSize(VertexRhwDiffuseTex1::kFvf) == 28);
static_assert(sizeof(VertexRhwDiffuse) == 20 && FvfVertexSize(VertexRhwDiffuse::kFvf) == 20);
static_assert(sizeof(VertexXyzDiffuseTex2) == 32 && FvfVertexSize(VertexXyzDiffuseTex2::kFvf) == 32);
static_assert(sizeof(VertexXyzTex3) == 36 && FvfVertexSize(VertexXyzTex3::kFvf) == 36);
static_assert(sizeof(VertexXyzNormalTex1) == 32 && FvfVertexSize(VertexXyzNormalTex1::kFvf) == 32);

// ---------------------------------------------------------------------------------------------
// Lights and material

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Point;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction;
    float range = 0;
    float falloff = 0;
    // Direct3D divides a point or spot light by a0 + a1 * d + a2 * d * d at distance d. With a0 =
    // 1, a1 = 0.5 and d = 2 that is 1 / 2. All three start at 0, so a caller must set at least
    // one.
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    // Both cone angles are full angles, edge to edge, so a comparison with the angle off the
    // light's axis uses half of each. theta should not exceed phi.
    float theta = 0;  // inner cone angle, radians
    float phi = 0;    // outer cone angle, radians
};

struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
};

// ---------------------------------------------------------------------------------------------
// Capabilities (see Device.h for the values this device reports)

struct Caps {
    // Capability bits tested by the engine, with their classic bit values.
    enum : uint32_t {
        // Each run of bits belongs to the word named beside it, and runs overlap: CursorCapsColor,
        // TextureCapsPerspective and AddressCapsWrap are all 0x1. A bit tested against the wrong
        // word still compiles and gives a meaningless answer.
        CapsReadScanline = 0x00020000,             // caps
        DevCapsHwTransformAndLight = 0x00010000,   // devCaps
        CursorCapsColor = 0x1,                     // cursorCaps
        TextureCapsPerspective = 0x1,              // textureCaps
        TextureCapsPow2 = 0x2,
        TextureCapsAlpha = 0x4,
        TextureCapsProjected = 0x400,
        TextureCapsMipMap = 0x4000,
        AddressCapsWrap = 0x1,                     // textureAddressCaps
        AddressCapsMirror = 0x2,
        AddressCapsClamp = 0x4,
        AddressCapsBorder = 0x8,
        AddressCapsIndependentUV = 0x10,
        AddressCapsMirrorOnce = 0x20,
        FilterCapsMinPoint = 0x00000100,           // textureFilterCaps
        FilterCapsMinLinear = 0x00000200,
        FilterCapsMinAnisotropic = 0x00000400,
        FilterCapsMipPoint = 0x00010000,
        FilterCapsMipLinear = 0x00020000,
        FilterCapsMagPoint = 0x01000000,
        FilterCapsMagLinear = 0x02000000,
        FilterCapsMagAnisotropic = 0x04000000,
    };
    // textureOpCaps: bit (op - 1) is set for every TextureOp value the device implements.
    static constexpr uint32_t TextureOpCap(uint32_t op) { return op >= 1 && op <= 32 ? 1u << (op - 1) : 0u; }

    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t devCaps = 0;
    uint32_t cursorCaps = 0;
    uint32_t primitiveMiscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t alphaCmpCaps = 0;
    uint32_t shadeCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t textureAddressCaps = 0;
    // Test with TextureOpCap(op): Modulate (4) is bit 3, 0x8, and Lerp (26) is bit 25, 0x2000000.
    // Numbers outside 1 to 32 give an empty mask, so they read as not supported and cannot cause
    // an invalid shift.
    uint32_t textureOpCaps = 0;
    uint32_t fvfCaps = 0;
    uint32_t vertexProcessingCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureRepeat = 0;
    uint32_t maxTextureAspectRatio = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxVertexBlendMatrices = 0;
    uint32_t maxVertexBlendMatrixIndex = 0;
    float maxPointSize = 0;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    uint32_t maxStreams = 0;
    uint32_t maxStreamStride = 0;
    uint32_t vertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
    uint32_t pixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
};

// PixelShaderVersion(1, 4) is 0xFFFF0104, the number that also opens kDistortionShaderTokens.
// Versions compare as plain numbers, and a caps value of 0 is below them all. Keep minor under
// 256, as larger values would spill into the major byte.
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

}  // namespace platform::gfx

/*
 * Turns decoded frames into packed planar 4:2:0 pictures and applies the colour controls to them.
 * ConvertScaled bounds the target size, ToYuv420 either passes a same-size 4:2:0 frame through or
 * scales it with a cached swscale context into a reused output frame, and FromPlanar packs the
 * planes and adjusts them. SetColor precomputes the luma and chroma lookup tables and a
 * fixed-point hue rotation. The FromPlanar pass that uses the tables is skipped when brightness,
 * contrast and saturation are all neutral. The hue pass is skipped when hue is neutral.
 */
#include "Platform/PlayModule/Output/FrameConverter.h"

#include "Base/SFSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace PLAY_MODULE {

namespace {

// Both formats have the same three-plane 4:2:0 layout, so a frame in either needs no scaler pass
// when its size already matches.
bool IsPlanar420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Only width bytes of each row are copied, so the source stride's padding is dropped; with
// destStride equal to width the plane comes out packed, e.g. a 1920-wide luma with linesize 1984
// copies 1920 of each 1984 bytes.
void CopyRows(std::uint8_t* dest, int destStride, const std::uint8_t* src, int srcStride,
              int width, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(dest + std::size_t(row) * destStride, src + std::size_t(row) * srcStride,
                    std::size_t(width));
}

// Saturates to the byte range: 300 gives 255, -12 gives 0.
std::uint8_t Clamp(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

}  // namespace

CFrameConverter::CFrameConverter()
{
    // 64 is neutral for every control, so a new converter sets both neutral flags and copies
    // pictures unchanged.
    SetColor(64, 64, 64, 64);
}

CFrameConverter::~CFrameConverter()
{
    sws_freeContext(m_scaler);
    av_frame_free(&m_scaled);
}

void CFrameConverter::SetColor(int brightness, int contrast, int saturation, int hue)
{
    brightness = std::clamp(brightness, 0, 128);
    contrast = std::clamp(contrast, 0, 128);
    saturation = std::clamp(saturation, 0, 128);
    hue = std::clamp(hue, 0, 128);
    // Hue is left out here because it is applied by its own rotation pass under m_hueNeutral.
    m_neutral = brightness == 64 && contrast == 64 && saturation == 64;
    m_hueNeutral = hue == 64;
    // 0..128 turns the colours from -180 to +180 degrees.
    const double angle = double(hue - 64) / 64.0 * 3.14159265358979323846;
    // Cosine and sine are kept in Q14 fixed point (1 << 14 = 16384); at hue 64 they are 16384 and
    // 0, and RotateHue shifts right by 14 to undo the scale.
    m_hueCos = int(std::lround(std::cos(angle) * (1 << 14)));
    m_hueSin = int(std::lround(std::sin(angle) * (1 << 14)));
    for (int i = 0; i < 256; ++i) {
        // Contrast scales around mid-grey 128 and brightness adds 2 per step from 64: contrast 96,
        // brightness 80 and input 200 give 72 * 96 / 64 + 128 + 32 = 268, clamped to 255.
        const int luma = (i - 128) * contrast / 64 + 128 + (brightness - 64) * 2;
        m_lumaTable[i] = Clamp(luma);
        // Saturation scales chroma around 128, so saturation 0 maps every value to 128 and leaves
        // a grey picture.
        m_chromaTable[i] = Clamp((i - 128) * saturation / 64 + 128);
    }
}

const AVFrame* CFrameConverter::ToYuv420(const AVFrame& frame, int width, int height)
{
    // The caller's own frame is returned, not a copy.
    if (IsPlanar420(frame.format) && width == frame.width && height == frame.height)
        return &frame;
    // Reduced (reverse play's pictures), each pixel averages the area it
    // covers: at the factors reverse play reduces by, half bilinear's cost
    // on every frame of a group.
    const int filter = width < frame.width || height < frame.height ? SWS_AREA : SWS_BILINEAR;
    // The cached context is kept while source size, format, target size and filter stay the same,
    // so a steady stream builds its scaler once.
    m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height,
                                    AVPixelFormat(frame.format), width, height,
                                    AV_PIX_FMT_YUV420P, filter, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return nullptr;
    // The output frame is reallocated only when the target size changes; it is rewritten on each
    // call, so the pointer returned holds only until the next ToYuv420.
    if (!m_scaled || m_scaled->width != width || m_scaled->height != height) {
        av_frame_free(&m_scaled);
        m_scaled = av_frame_alloc();
        if (!m_scaled)
            return nullptr;
        m_scaled->format = AV_PIX_FMT_YUV420P;
        m_scaled->width = width;
        m_scaled->height = height;
        // On failure the frame is freed, so the next call allocates afresh instead of using a
        // frame without buffers.
        if (av_frame_get_buffer(m_scaled, 0) < 0) {
            av_frame_free(&m_scaled);
            return nullptr;
        }
    }
    if (sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, m_scaled->data,
                  m_scaled->linesize) <= 0)
        return nullptr;
    return m_scaled;
}

void CFrameConverter::CopyPlanes(const AVFrame& frame, PlanarPicture& out) const
{
    // The destination stride is the width, so luma rows lie back to back.
    const int w = out.width;
    const int h = out.height;
    CopyRows(out.bytes.data(), w, frame.data[0], frame.linesize[0], w, h);
    std::uint8_t* first = out.bytes.data() + out.FirstChromaOffset();
    std::uint8_t* second = out.bytes.data() + out.SecondChromaOffset();
    // In YUV420P data[1] is U and data[2] is V; vFirst puts V in the first chroma slot.
    const int u = out.vFirst ? 2 : 1;
    const int v = out.vFirst ? 1 : 2;
    const int cw = out.Layout().ChromaWidth();
    const int ch = out.Layout().ChromaHeight();
    CopyRows(first, cw, frame.data[u], frame.linesize[u], cw, ch);
    CopyRows(second, cw, frame.data[v], frame.linesize[v], cw, ch);
}

void CFrameConverter::RotateHue(PlanarPicture& out) const
{
    const std::size_t chroma = out.Layout().ChromaSize();
    std::uint8_t* u = out.bytes.data() + (out.vFirst ? out.SecondChromaOffset() : out.FirstChromaOffset());
    std::uint8_t* v = out.bytes.data() + (out.vFirst ? out.FirstChromaOffset() : out.SecondChromaOffset());
    for (std::size_t i = 0; i < chroma; ++i) {
        const int cu = u[i] - 128;
        const int cv = v[i] - 128;
        // Rotation about zero chroma: u' = u cos - v sin, v' = u sin + v cos. At +90 degrees (cos
        // 0, sin 16384) u 50, v 0 becomes u 0, v 50.
        u[i] = Clamp(((cu * m_hueCos - cv * m_hueSin) >> 14) + 128);
        v[i] = Clamp(((cu * m_hueSin + cv * m_hueCos) >> 14) + 128);
    }
}

void CFrameConverter::ApplyColor(PlanarPicture& out) const
{
    // The first width * height bytes are luma; every byte after them is chroma of either plane, so
    // one table covers both.
    const std::size_t luma = std::size_t(out.width) * out.height;
    for (std::size_t i = 0; i < luma; ++i)
        out.bytes[i] = m_lumaTable[out.bytes[i]];
    for (std::size_t i = luma; i < out.bytes.size(); ++i)
        out.bytes[i] = m_chromaTable[out.bytes[i]];
}

bool CFrameConverter::Convert(const AVFrame& frame, bool vFirst, PlanarPicture& out)
{
    // The target is the frame's own size, so nothing is reduced.
    return ConvertScaled(frame, vFirst, frame.width, frame.height, out);
}

bool CFrameConverter::ConvertScaled(const AVFrame& frame, bool vFirst, int width, int height, PlanarPicture& out)
{
    // Sizes below 2 are refused, and the clamps keep the target between 2 and the frame's size, so
    // a picture is never enlarged: 4000 x 100 asked of 1920 x 1080 gives 1920 x 100.
    if (frame.width < 2 || frame.height < 2)
        return false;
    width = std::clamp(width, 2, frame.width);
    height = std::clamp(height, 2, frame.height);
    const AVFrame* planar = ToYuv420(frame, width, height);
    if (!planar)
        return false;
    FromPlanar(*planar, vFirst, out);
    // Set after FromPlanar, which leaves this field as it was.
    out.reduced = width != frame.width || height != frame.height;
    return true;
}

void CFrameConverter::FromPlanar(const AVFrame& planar, bool vFirst, PlanarPicture& out) const
{
    out.width = planar.width;
    out.height = planar.height;
    out.vFirst = vFirst;
    // Sized from planar, whose size is the target size after scaling.
    SF_SOFT_BASE::CSFSystem::ResizeFaultedIn(out.bytes, PlanarPicture::SizeFor(out.width, out.height));
    CopyPlanes(planar, out);
    // Colour tables run before the hue turn, each only when its controls are not neutral.
    if (!m_neutral)
        ApplyColor(out);
    if (!m_hueNeutral)
        RotateHue(out);
}

}  // namespace PLAY_MODULE

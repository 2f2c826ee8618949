#include "Platform/PlayModule/Engine/FramePresenter.h"

#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/PlayModuleTypes.h"

#include <utility>

namespace PLAY_MODULE {

namespace {

std::atomic<int> g_renderType{PM_RENDER_QT};

// Pictures given room before play: the shown one, the one a window still
// paints and the next; none when a picture would be larger than 8K's.
constexpr std::size_t kRoomyPictures = 3;
constexpr std::size_t kMostRoomBytes = 64u << 20;

}  // namespace

void CFramePresenter::SetRenderType(int type)
{
    g_renderType = type;
}

int CFramePresenter::RenderType()
{
    return g_renderType.load();
}

void CFramePresenter::SetColor(int brightness, int contrast, int saturation, int hue)
{
    std::lock_guard lock(m_converterMutex);
    m_converter.SetColor(brightness, contrast, saturation, hue);
    ++m_colorChanges;
}

bool CFramePresenter::ConvertFrame(const AVFrame& frame, int width, int height, PlanarPicture& out)
{
    std::lock_guard lock(m_converterMutex);
    return m_converter.ConvertScaled(frame, RenderType() == PM_RENDER_QT, width, height, out);
}

// The play thread alone makes pictures, each in one that no receiver holds,
// under m_pictureMutex, for copies taken from other threads.
bool CFramePresenter::Present(const AVFrame& frame, std::int64_t timeMs)
{
    std::lock_guard lock(m_pictureMutex);
    const bool prepared = Prepared(frame);
    m_preparedFrame = 0;
    if (!prepared && !MakePicture(frame, timeMs, m_pictures.Spare()))
        return false;
    m_pictures.ShowSpare();
    m_hasShown = true;
    return true;
}

void CFramePresenter::Prepare(const AVFrame& frame, std::int64_t timeMs)
{
    if (Prepared(frame))
        return;
    std::lock_guard lock(m_pictureMutex);
    m_preparedFrame = 0;
    const unsigned colors = m_colorChanges.load();
    if (!MakePicture(frame, timeMs, m_pictures.Spare(true)))
        return;
    m_preparedFrame = reinterpret_cast<std::uintptr_t>(frame.opaque);
    m_preparedColors = colors;
}

void CFramePresenter::Show(const PlanarPicture& picture)
{
    std::lock_guard lock(m_pictureMutex);
    m_preparedFrame = 0;
    m_pictures.Spare() = picture;
    m_pictures.ShowSpare();
    m_hasShown = true;
}

// Standing, the pictures to come get their room now: once play goes on,
// the first ones shown (whole, after reverse play's smaller ones) would
// take it while every window's decoders compete for the cores.
void CFramePresenter::MakeRoom(int width, int height)
{
    const std::size_t bytes = width > 0 && height > 0 ? PlanarPicture::SizeFor(width, height) : 0;
    if (bytes == 0 || bytes > kMostRoomBytes)
        return;
    std::lock_guard lock(m_pictureMutex);
    m_pictures.MakeRoom(bytes, kRoomyPictures);
}

bool CFramePresenter::CopyShown(PlanarPicture& out) const
{
    std::lock_guard lock(m_pictureMutex);
    if (!m_hasShown)
        return false;
    out = *m_pictures.Shown();
    return true;
}

void CFramePresenter::WantWhole()
{
    std::lock_guard lock(m_pictureMutex);
    m_wholeWanted = true;
}

void CFramePresenter::KeepWholeIfWanted()
{
    std::lock_guard lock(m_pictureMutex);
    if (m_wholeWanted)
        m_wholeShown = m_pictures.Shown();
}

std::shared_ptr<PlanarPicture> CFramePresenter::TakeWhole()
{
    std::lock_guard lock(m_pictureMutex);
    m_wholeWanted = false;
    return std::exchange(m_wholeShown, nullptr);
}

bool CFramePresenter::Prepared(const AVFrame& frame) const
{
    return m_preparedFrame != 0 && m_preparedFrame == reinterpret_cast<std::uintptr_t>(frame.opaque) &&
           m_preparedColors == m_colorChanges.load();
}

bool CFramePresenter::MakePicture(const AVFrame& frame, std::int64_t timeMs, PlanarPicture& out)
{
    if (!ConvertFrame(frame, frame.width, frame.height, out))
        return false;
    const FramePlace place = PlaceOfFrame(frame, timeMs);
    out.timeMs = place.timeMs;
    out.groupPos = place.groupPos;
    out.number = place.number;
    out.key = frame.key_frame != 0;
    return true;
}

}  // namespace PLAY_MODULE

/*
 * Keeps process-wide counts of modules holding reverse pictures and of those playing back, and
 * derives one module's byte share from them; the member flags make Join, Leave and SetPlayingBack
 * change each count once per state change, and FittingSize shrinks pictures to fit a share.
 */
#include "Platform/PlayModule/Engine/ReverseBudget.h"

#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace PLAY_MODULE {

namespace {

std::atomic<std::size_t> g_holders{0};
std::atomic<std::size_t> g_playingBack{0};

}  // namespace

void CReverseBudget::Join()
{
    if (!m_joined)
        ++g_holders;
    m_joined = true;
}

void CReverseBudget::Leave()
{
    if (m_joined)
        --g_holders;
    m_joined = false;
    SetPlayingBack(false);
}

void CReverseBudget::SetPlayingBack(bool playing)
{
    if (playing == m_playingBack)
        return;
    m_playingBack = playing;
    if (playing)
        ++g_playingBack;
    else
        --g_playingBack;
}

std::size_t CReverseBudget::Bytes() const
{
    // A module about to hold pictures counts among the holders.
    const std::size_t holders = g_holders.load() + (m_joined ? 0 : 1);
    // Three holders and two modules playing back give max(3, 4) = 4 sharers, so the share is
    // min(320 MiB, 384 MiB / 4) = 96 MiB.
    const std::size_t sharers = std::max(holders, 2 * g_playingBack.load());
    return std::min(kModuleBytes, kProcessBytes / sharers);
}

std::size_t CReverseBudget::Holders()
{
    return g_holders.load();
}

std::size_t CReverseBudget::PlayingBack()
{
    return g_playingBack.load();
}

CReverseBudget::Size CReverseBudget::FittingSize(Size picture, std::int64_t count, std::size_t bytes)
{
    const double each = double(bytes) / double(std::max<std::int64_t>(1, count));
    const double whole = double(PlanarPicture::SizeFor(picture.width, picture.height));
    if (picture.width <= kLeastReducedWidth || whole <= each)
        return picture;
    const double least = double(kLeastReducedWidth) / picture.width;
    // Bytes grow with area, so the sides scale by its square root: a share of a quarter of the
    // picture gives 0.5, turning 1920x1080 into 960x540.
    const double scale = std::max(least, std::sqrt(each / whole));
    auto even = [](double side) { return std::max(2, int(side) & ~1); };
    return {even(picture.width * scale), even(picture.height * scale)};
}

}  // namespace PLAY_MODULE

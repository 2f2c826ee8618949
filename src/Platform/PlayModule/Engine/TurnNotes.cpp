#include "Platform/PlayModule/Engine/TurnNotes.h"

#include "Platform/PlayModule/Engine/PlayWaits.h"
#include "Platform/PlayModule/Engine/ReversePlay.h"

#include <utility>

namespace PLAY_MODULE {

namespace {

// Reverse play begun on a running clock turns until it has decoded this
// many blocks (the one shown first and the one before it).
constexpr std::uint64_t kTurnBlocks = 2;

}  // namespace

void CTurnNotes::EndReverse()
{
    m_turn.Set(false);
    m_takingOver.Set(false);
    m_readiedStanding = false;
    m_prerollWaitFromUs = INT64_MIN;
}

void CTurnNotes::NoteStandingBackward()
{
    m_forwardTakeOver.Set(false);
    if (m_host.ClockStands())
        m_readiedStanding = true;
}

// A file readied backward (on a standing clock) decodes its last group once
// the modules that turned have their first groups, or after a while.
bool CTurnNotes::PutsOffPreroll()
{
    return m_reverse.BlocksDecoded() == 0 && WaitsForTakeOvers(m_prerollWaitFromUs);
}

// Forward, a file readied as the windows change file decodes nothing while
// the files that took over show their first pictures.
bool CTurnNotes::PutsOffForwardPreroll(bool nothingDecoded)
{
    return nothingDecoded && WaitsForTakeOvers(m_forwardWaitFromUs);
}

bool CTurnNotes::WaitsForTakeOvers(std::int64_t& fromUs)
{
    if (!m_host.ClockStands() || !CReverseTurns::Any())
        return false;
    return m_host.WaitForTakeOvers(fromUs);
}

// Reverse play begun on a running clock turns while it decodes its first
// block, and its second unless its file's start comes soon (the file
// readied before it is wanted then). A readied file taking over before its
// last group was decoded does not turn: it takes over.
void CTurnNotes::NoteTurn(std::int64_t currentMs)
{
    const std::uint64_t decoded = m_reverse.BlocksDecoded();
    const bool begins = m_turn.Turning() || (decoded == 0 && !m_host.ClockStands() && !m_readiedStanding);
    m_turn.Set(begins && TurnsStill(decoded, currentMs));
}

void CTurnNotes::EndTurnNearStart(std::int64_t currentMs)
{
    if (m_turn.Turning() && !TurnsStill(m_reverse.BlocksDecoded(), currentMs))
        m_turn.Set(false);
}

bool CTurnNotes::TurnsStill(std::uint64_t decoded, std::int64_t currentMs) const
{
    return decoded == 0 || (decoded < kTurnBlocks && LongToPlayBack(currentMs, 2 * CPlayWaits::kTakeOverWaitUs));
}

bool CTurnNotes::LongToPlayBack(std::int64_t currentMs, std::int64_t wallUs) const
{
    return double(currentMs) * 1000.0 / m_host.Speed() > double(wallUs);
}

// A file readied backward that took over a window's play counts as turning
// until it has decoded a group while playing: the files readied as the
// windows change file wait for it. Not when its start comes soon.
void CTurnNotes::NoteTakeOver(std::int64_t currentMs)
{
    const std::uint64_t decoded = m_reverse.BlocksDecoded();
    if (m_host.ClockStands())
        return;
    if (std::exchange(m_readiedStanding, false)) {
        // Where the file it follows fell back to key frames alone, so does it.
        m_reverse.SetKeysOnly(m_host.GroupsOutpaced());
        m_takingOver.Set(!m_reverse.KeysOnly() && LongToPlayBack(currentMs, CPlayWaits::kTakeOverWaitUs));
        m_takeOverBlocks = decoded;
    } else if (m_takingOver.Turning() && (decoded > m_takeOverBlocks || m_reverse.KeysOnly())) {
        m_takingOver.Set(false);
    }
}

// A file readied forward that takes over a window's play counts as taking
// over until it has shown the pictures it decoded standing and one more:
// the files readied as the windows change file wait for it. Not when its
// end comes soon.
void CTurnNotes::NoteForwardTakeOver(bool presentedAny, std::int64_t currentMs, std::int64_t durationMs)
{
    if (m_host.ClockStands()) {
        m_forwardReadied = m_forwardReadied || !presentedAny;
        return;
    }
    if (std::exchange(m_forwardReadied, false)) {
        m_forwardTakeOver.Set(true);
        m_takeOverShownAt = m_shownCount;
    }
    // A faster speed set meanwhile may bring the end near.
    const double leftWallUs = double(durationMs - currentMs) * 1000.0 / m_host.Speed();
    if (m_shownCount - m_takeOverShownAt > kFramesDecodedStanding + 1 ||
        leftWallUs <= double(2 * CPlayWaits::kTakeOverWaitUs))
        m_forwardTakeOver.Set(false);
}

}  // namespace PLAY_MODULE

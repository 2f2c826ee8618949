/*
 * Adapts `IPlayLibrary` to a `PLAY_MODULE::CPlayModule` that this class owns. Nearly every
 * override hands its arguments to the module method of the same name and returns that method's
 * result unchanged, so success and failure codes are the module's own. The calls that take another
 * `IPlayLibrary` (`FollowPaceOf`, `PlayIfPrerolled`) unwrap it to that library's module through
 * `NativeModule`, so libraries paired this way must each expose a module.
 */
#pragma once

#include "PlayManager/IPlayLibrary.h"
#include "Platform/PlayModule/PlayModule.h"

// The real playback library behind the play-object seam.
class CPlayModuleLibrary : public IPlayLibrary {
public:
    // The module gets the listener once, here, and reports its callbacks to it; nothing in this
    // class replaces it later.
    explicit CPlayModuleLibrary(PLAY_MODULE::IPlayModuleListener* listener) : m_module(listener) {}

    int Open(const char* path) override { return m_module.Open(path); }
    int Play(void* window) override { return m_module.Play(window); }
    int Stop() override { return m_module.Stop(); }
    int Close() override { return m_module.Close(); }
    int Pause() override { return m_module.Pause(); }
    int Resume() override { return m_module.Resume(); }
    int IsPlaying() override { return m_module.IsPlaying(); }
    // Const, unlike the rest, so it can be asked through a const library; it relies on the
    // module's `IsStopping` being callable on a const module.
    bool IsStopping() const override { return m_module.IsStopping(); }
    // `exact` goes to the module as given: `CPlayObject::Seek` passes 1 only for
    // `PLAY_TYPE_EXACT`, and `SeekExact` always passes 1. This overload needs both arguments, so a
    // one-argument call such as `Seek(0)` resolves to the percent overload below.
    int Seek(unsigned int time, int exact) override { return m_module.Seek(time, exact); }
    // A position as a percent of the file, chosen by the float argument type.
    int Seek(float percent) override { return m_module.Seek(percent); }
    int SetSpeed(float speed) override { return m_module.SetSpeed(speed); }
    int PlayForward() override { return m_module.PlayForward(); }
    int PlayBackward() override { return m_module.PlayBackward(); }
    int SetPlayDirection(unsigned long direction) override
    {
        return m_module.SetPlayDirection(direction);
    }
    int GetEndDirection() override { return m_module.GetEndDirection(); }
    int StepForward() override { return m_module.StepForward(); }
    int StepBackward() override { return m_module.StepBackward(); }
    int OpenAudio() override { return m_module.OpenAudio(); }
    int CloseAudio() override { return m_module.CloseAudio(); }
    int SetVolume(int volume) override { return m_module.SetVolume(volume); }
    int GetVolume() override { return m_module.GetVolume(); }
    int AdjustWaveAudio(int level) override { return m_module.AdjustWaveAudio(level); }
    int EnableVerticalSync(int enable) override { return m_module.EnableVerticalSync(enable); }
    int GetPlayPort() override { return m_module.GetPlayPort(); }
    int SnapPicture(const char* path, PLAY_MODULE::PM_IMAGE_TYPE type) override
    {
        return m_module.SnapPicture(path, type);
    }
    int GetMediaInfo(PLAY_MODULE::MEDIA_INFO* info) override { return m_module.GetMediaInfo(info); }
    int GetColor(int* brightness, int* contrast, int* saturation, int* hue) override
    {
        return m_module.GetColor(brightness, contrast, saturation, hue);
    }
    int SetColor(int brightness, int contrast, int saturation, int hue) override
    {
        return m_module.SetColor(brightness, contrast, saturation, hue);
    }
    int QueryInfo(int kind, char* buffer, int size, int* returned) override
    {
        return m_module.QueryInfo(kind, buffer, size, returned);
    }
    // These four times come straight from the module, in whatever unit it keeps; nothing here
    // converts them.
    unsigned int GetFileStartTime() override { return m_module.GetFileStartTime(); }
    unsigned int GetFileEndTime() override { return m_module.GetFileEndTime(); }
    unsigned int GetCurrentPlayTime() override { return m_module.GetCurrentPlayTime(); }
    unsigned int GetFilePlayedTime() override { return m_module.GetFilePlayedTime(); }
    unsigned int GetFileLengthOfTime() override { return m_module.GetFileLengthOfTime(); }
    int IsGetFileTimeInfo() override { return m_module.IsGetFileTimeInfo(); }
    // Hands explicit start and end times to the module; `IsGetFileTimeInfo` above reports the
    // module's own state, not a value kept here.
    int SetFileTimeInfo(unsigned int start, unsigned int end) override
    {
        return m_module.SetFileTimeInfo(start, end);
    }
    int GetCurrentVideoFrameRate() override { return m_module.GetCurrentVideoFrameRate(); }
    int GetCurrentPlayingVideoFrameWidth() override
    {
        return m_module.GetCurrentPlayingVideoFrameWidth();
    }
    int GetCurrentPlayingVideoFrameHeight() override
    {
        return m_module.GetCurrentPlayingVideoFrameHeight();
    }
    int SetCurrentPlayingVideoFrameWidth(int width) override
    {
        return m_module.SetCurrentPlayingVideoFrameWidth(width);
    }
    int SetCurrentPlayingVideoFrameHeight(int height) override
    {
        return m_module.SetCurrentPlayingVideoFrameHeight(height);
    }
    int GetKeyFramePos(unsigned int time, PLAY_MODULE::FRAME_POS* pos) override
    {
        return m_module.GetKeyFramePos(time, pos);
    }
    int GetNextKeyFramePos(unsigned int time, PLAY_MODULE::FRAME_POS* pos) override
    {
        return m_module.GetNextKeyFramePos(time, pos);
    }
    // The `_SYSTEMTIME` is taken by value and passed on; the frame position is written back
    // through the reference.
    int GetKeyFramePosByAbsTime(_SYSTEMTIME time, PLAY_MODULE::FRAME_POS& pos) override
    {
        return m_module.GetKeyFramePosByAbsTime(time, pos);
    }
    int GetNextKeyFramePosByAbsTime(_SYSTEMTIME time, PLAY_MODULE::FRAME_POS& pos) override
    {
        return m_module.GetNextKeyFramePosByAbsTime(time, pos);
    }
    // `length` is passed through as a pointer, so both its meaning on input and the value written
    // back are the module's.
    int GetRefValue(unsigned char* buffer, unsigned int* length) override
    {
        return m_module.GetRefValue(buffer, length);
    }
    int SetRefValue(unsigned char* data, unsigned int length) override
    {
        return m_module.SetRefValue(data, length);
    }
    int StartDataRecord(const char* path, int type) override
    {
        return m_module.StartDataRecord(path, type);
    }
    int StopDataRecord() override { return m_module.StopDataRecord(); }
    int OpenIVSTrack() override { return m_module.OpenIVSTrack(); }
    int CloseIVSTrack() override { return m_module.CloseIVSTrack(); }
    int GroupPlay_Open() override { return m_module.GroupPlay_Open(); }
    int GroupPlay_Close() override { return m_module.GroupPlay_Close(); }
    // Group membership works on libraries, not modules, so that the group module can add or remove
    // another play object's library.
    int GroupPlay_AddToPlayGroup(IPlayLibrary* member) override;
    int GroupPlay_DelFromPlayGroup(IPlayLibrary* member) override;
    int GroupPlay_PlayForward() override { return m_module.GroupPlay_PlayForward(); }
    int GroupPlay_PlayBackward() override { return m_module.GroupPlay_PlayBackward(); }
    int GroupPlay_StepForward() override { return m_module.GroupPlay_StepForward(); }
    int GroupPlay_StepBackward() override { return m_module.GroupPlay_StepBackward(); }
    int GroupPlay_SetPlaySpeed(float speed) override
    {
        return m_module.GroupPlay_SetPlaySpeed(speed);
    }
    int GroupPlay_Pause() override { return m_module.GroupPlay_Pause(); }
    int GroupPlay_Resume() override { return m_module.GroupPlay_Resume(); }
    int GroupPlay_Seek(unsigned int time) override { return m_module.GroupPlay_Seek(time); }
    int GroupPlay_QueryGroupPlayingTime(PLAY_MODULE::__DATETIME_INFO* time) override
    {
        return m_module.GroupPlay_QueryGroupPlayingTime(time);
    }
    // The result is written through `utcMs`; the return value is the module's status, as for the
    // other group calls.
    int GroupPlay_QueryGroupPlayingTimeMs(std::int64_t* utcMs) override
    {
        return m_module.GroupPlay_QueryGroupPlayingTimeMs(utcMs);
    }
    int Preroll() override { return m_module.Preroll(); }
    int FollowPaceOf(IPlayLibrary* playing) override
    {
        // A null library becomes a null module. Otherwise the other library's module is taken from
        // `NativeModule`, and the module keeps no ownership of that library.
        return m_module.FollowPaceOf(playing ? playing->NativeModule() : nullptr);
    }
    int HoldGroupAtEnd(int hold) override { return m_module.HoldGroupAtEnd(hold); }
    int PlayIfPrerolled(IPlayLibrary* after) override
    {
        // Same unwrapping as `FollowPaceOf`: null stays null, and otherwise the module of `after`
        // is passed on.
        return m_module.PlayIfPrerolled(after ? after->NativeModule() : nullptr);
    }
    // Returns the address of the owned member. It stays valid only while this library lives, and
    // other libraries read it when they pace or chain to this one.
    PLAY_MODULE::CPlayModule* NativeModule() override { return &m_module; }

private:
    // Held by value, so the module is created with this object and destroyed with it; destroying
    // the library destroys the module.
    PLAY_MODULE::CPlayModule m_module;
};

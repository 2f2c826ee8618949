#pragma once

#include "Platform/PlayModule/Output/FrameConverter.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"
#include "Platform/PlayModule/Output/ShownPictures.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/frame.h>
}

namespace PLAY_MODULE {

// The pictures a play thread shows: made from decoded frames (ahead of
// their time when they wait), or copied from reverse play's blocks, in one
// that no receiver holds. Copies are taken from any thread.
class CFramePresenter {
public:
    CFramePresenter() = default;
    CFramePresenter(const CFramePresenter&) = delete;
    CFramePresenter& operator=(const CFramePresenter&) = delete;

    static void SetRenderType(int type);
    static int RenderType();

    void SetColor(int brightness, int contrast, int saturation, int hue);
    bool ConvertFrame(const AVFrame& frame, int width, int height, PlanarPicture& out);

    // Play thread. The frame (at timeMs) becomes the shown picture; false
    // when it could not be made.
    bool Present(const AVFrame& frame, std::int64_t timeMs);
    // A frame not due yet is made into a spare picture while it waits.
    void Prepare(const AVFrame& frame, std::int64_t timeMs);
    // A copy of picture becomes the shown one.
    void Show(const PlanarPicture& picture);
    // Standing, the pictures to come get room for a frame this size.
    void MakeRoom(int width, int height);
    const std::shared_ptr<PlanarPicture>& Shown() const { return m_pictures.Shown(); }

    // Any thread: a copy of the shown picture; false before the first.
    bool CopyShown(PlanarPicture& out) const;
    // A copy waits for the shown picture decoded whole, kept once shown.
    void WantWhole();
    void KeepWholeIfWanted();
    std::shared_ptr<PlanarPicture> TakeWhole();

private:
    bool Prepared(const AVFrame& frame) const;
    bool MakePicture(const AVFrame& frame, std::int64_t timeMs, PlanarPicture& out);

    std::mutex m_converterMutex;
    CFrameConverter m_converter;
    std::atomic<unsigned> m_colorChanges{0};
    std::uint64_t m_preparedFrame = 0;  // the frame made into the spare picture, 0: none
    unsigned m_preparedColors = 0;

    mutable std::mutex m_pictureMutex;
    CShownPictures m_pictures;
    bool m_hasShown = false;
    bool m_wholeWanted = false;
    std::shared_ptr<PlanarPicture> m_wholeShown;
};

}  // namespace PLAY_MODULE

/*
 * Computes the zip-style CRC-32 with libavutil's little-endian IEEE table, inverting the running
 * value before and after each call so that parts chain into one sum.
 */
#include "Platform/PlayModule/Format/Crc32.h"

extern "C" {
#include <libavutil/crc.h>
}

namespace PLAY_MODULE {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    return Crc32Continue(0, data, size);
}

std::uint32_t Crc32Continue(std::uint32_t crc, const std::uint8_t* data, std::size_t size)
{
    static const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
    return av_crc(table, crc ^ 0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

}  // namespace PLAY_MODULE

#include "Platform/PlayModule/Output/ShownPictures.h"

#include <gtest/gtest.h>

using PLAY_MODULE::CShownPictures;
using PLAY_MODULE::PlanarPicture;

// Pictures are made in buffers no receiver holds, and buffers let go are
// made in again instead of new ones.
TEST(ShownPictures, ANewPictureNeverGoesIntoOneAReceiverHolds)
{
    CShownPictures pictures;
    std::vector<std::shared_ptr<PlanarPicture>> held;
    for (int i = 0; i < 6; ++i) {
        PlanarPicture& next = pictures.Spare();
        for (const auto& picture : held)
            EXPECT_NE(picture.get(), &next) << i;
        next.timeMs = i;
        pictures.ShowSpare();
        EXPECT_EQ(&next, pictures.Shown().get());
        held.push_back(pictures.Shown());
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, held[std::size_t(i)]->timeMs);
    EXPECT_GE(4u, pictures.Count());
}

TEST(ShownPictures, BuffersLetGoAreMadeInAgain)
{
    CShownPictures pictures;
    std::vector<const PlanarPicture*> made;
    for (int i = 0; i < 20; ++i) {
        PlanarPicture& next = pictures.Spare();
        made.push_back(&next);
        pictures.ShowSpare();
        std::shared_ptr<PlanarPicture> receiver = pictures.Shown();  // let go before the next
    }
    EXPECT_EQ(1u, pictures.Count());
    EXPECT_EQ(made[1], made[0]);
}

// A picture made ahead of its time leaves the shown one as it is, even when
// no receiver holds it.
TEST(ShownPictures, APictureMadeAheadGoesBesideTheShownOne)
{
    CShownPictures pictures;
    pictures.Spare().timeMs = 1;
    pictures.ShowSpare();
    PlanarPicture& ahead = pictures.Spare(true);
    EXPECT_NE(pictures.Shown().get(), &ahead);
    ahead.timeMs = 2;
    EXPECT_EQ(1, pictures.Shown()->timeMs);
    pictures.ShowSpare();
    EXPECT_EQ(2, pictures.Shown()->timeMs);
}

// Room made ahead takes the pictures to come without a new buffer; a
// picture a receiver holds is left as it is, and the shown one keeps its
// content.
TEST(ShownPictures, RoomMadeAheadTakesPicturesOfThatSizeInPlace)
{
    CShownPictures pictures;
    pictures.Spare().bytes.assign(10, 7);
    pictures.ShowSpare();
    pictures.MakeRoom(1000, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(10, 7), pictures.Shown()->bytes);
    EXPECT_LE(1000u, pictures.Shown()->bytes.capacity());

    pictures.Spare().bytes.assign(10, 8);
    pictures.ShowSpare();
    std::vector<std::shared_ptr<PlanarPicture>> held{pictures.Shown()};
    held.front()->bytes.shrink_to_fit();
    pictures.MakeRoom(2000, 3);
    EXPECT_EQ(3u, pictures.Count());
    EXPECT_EQ(10u, held.front()->bytes.capacity());
    PlanarPicture whole;
    whole.bytes.assign(2000, 9);
    for (int i = 0; i < 2; ++i) {
        PlanarPicture& next = pictures.Spare();
        const std::uint8_t* room = next.bytes.data();
        next = whole;
        EXPECT_EQ(room, next.bytes.data()) << i;
        pictures.ShowSpare();
        held.push_back(pictures.Shown());
    }
}

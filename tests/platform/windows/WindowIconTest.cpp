// The icons other programs put on their windows: the size nearest the one asked for, and lists
// that do not add up.
#include "platform/windows/WindowIcon.h"

#include <gtest/gtest.h>

#include <vector>

using platform::windows::windowIcon;

namespace {

// One image of `w` by `h` pixels, all `argb`.
void add(std::vector<std::uint32_t>& v, std::uint32_t w, std::uint32_t h, std::uint32_t argb)
{
    v.push_back(w);
    v.push_back(h);
    v.insert(v.end(), static_cast<std::size_t>(w) * h, argb);
}

} // namespace

TEST(WindowIcon, TakesTheNearestSizeOfAWellFormedList)
{
    std::vector<std::uint32_t> v;
    add(v, 16, 16, 0xffff0000);
    add(v, 48, 48, 0xff00ff00);
    add(v, 128, 128, 0xff0000ff);
    struct Case {
        int pixels;
        int side;
        QRgb colour;
    };
    for (const Case c : {Case{16, 16, 0xffff0000}, Case{40, 48, 0xff00ff00}, Case{64, 48, 0xff00ff00},
             Case{100, 128, 0xff0000ff}, Case{512, 128, 0xff0000ff}}) {
        const QImage image = windowIcon(v.data(), v.size(), c.pixels);
        ASSERT_EQ(image.width(), c.side) << c.pixels;
        EXPECT_EQ(image.pixel(c.side - 1, c.side - 1), c.colour) << c.pixels;
    }
    // A tie goes to the larger image.
    std::vector<std::uint32_t> tie;
    add(tie, 16, 16, 1);
    add(tie, 32, 32, 2);
    EXPECT_EQ(windowIcon(tie.data(), tie.size(), 24).width(), 32);
    // A wide image is kept as it is.
    std::vector<std::uint32_t> wide;
    add(wide, 4, 2, 0x80ffffff);
    const QImage image = windowIcon(wide.data(), wide.size(), 4);
    EXPECT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(qAlpha(image.pixel(3, 1)), 0x80);
}

TEST(WindowIcon, AListThatDoesNotAddUpGivesNone)
{
    std::vector<std::uint32_t> good;
    add(good, 2, 2, 1);
    std::vector<std::vector<std::uint32_t>> bad{
        {}, {16}, {2, 2, 1, 1, 1},         // one pixel short
        {0, 0},                            // an empty image
        {0xffffffff, 0xffffffff, 1, 2, 3}, // a size that overflows on multiplication
        {65536, 65536, 1},                 // larger than any icon
    };
    auto trailing = good;
    trailing.push_back(7); // a second image cut after its width
    bad.push_back(trailing);
    auto shortSecond = good;
    add(shortSecond, 3, 3, 1);
    shortSecond.pop_back();
    bad.push_back(shortSecond);
    for (const auto& v : bad)
        EXPECT_TRUE(windowIcon(v.data(), v.size(), 16).isNull()) << v.size();
    EXPECT_FALSE(windowIcon(good.data(), good.size(), 16).isNull());
}

#include "app/music/SpectrumAnalysis.h"

#include "app/music/spectrum/SpectrumModule.h"
#include "tests/music/Tone.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/MappedLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk::test {

namespace {

std::unique_ptr<SpectrumAnalysis> fed(const std::vector<float>& samples)
{
    auto analysis = SpectrumAnalysis::make();
    for (float s : samples)
        analysis->append(s);
    return analysis;
}

int loudest(const SpectrumAnalysis::Levels& levels)
{
    return int(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

} // namespace

TEST(SpectrumAnalysis, WindowIsTheHannWindowWithMeanSquareOne)
{
    double sum = 0;
    for (int n = 0; n < SpectrumAnalysis::windowSize; ++n)
        sum += double(SpectrumAnalysis::window(n)) * SpectrumAnalysis::window(n);
    EXPECT_NEAR(sum / SpectrumAnalysis::windowSize, 1.0, 1e-5);
    EXPECT_FLOAT_EQ(SpectrumAnalysis::window(0), 0.0f);
    EXPECT_NEAR(SpectrumAnalysis::window(512), 2 * std::sqrt(2.0 / 3.0), 1e-6);
}

TEST(SpectrumAnalysis, ReferenceToneReachesItsBandLevel)
{
    // Bin 21 at 48 kHz, −20 dBFS: peak 0.1·√(8/3), 0.7615 after smoothing has settled.
    const auto analysis = fed(tone(binHertz(21, 48000), 48000, 0.1, 1024));
    SpectrumAnalysis::Levels levels = analysis->levels(48000);
    EXPECT_NEAR(levels[9], 0.571, 0.005);
    for (int i = 0; i < 30; ++i)
        levels = analysis->levels(48000);
    EXPECT_NEAR(levels[9], 0.7615, 0.005);
    EXPECT_EQ(loudest(levels), 9);
}

TEST(SpectrumAnalysis, TonesLandInTheirBands)
{
    struct Case {
        double hertz, rate, amplitude;
        int band;
        float level; // settled, ±0.01
    };
    const Case cases[] = {
        {1000, 48000, 0.1, 9, -1},                       // about 954 to 1357 Hz
        {binHertz(21, 48000), 48000, 1.0, 9, 1.0f},      // full scale clamps to 1
        {binHertz(250, 48000), 48000, 0.1, 16, 0.7615f}, // the top band, bins 239 to 341
        {binHertz(1, 44100), 44100, 0.1, 0, 0.7615f},    // bin 1 is the lowest used
        {binHertz(450, 8000), 8000, 0.1, 16, 0.7615f},   // at 8 kHz the bands reach 4 kHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hertz << " Hz at " << c.rate);
        const auto analysis = fed(tone(c.hertz, c.rate, c.amplitude, 1024));
        SpectrumAnalysis::Levels levels{};
        for (int i = 0; i < 30; ++i)
            levels = analysis->levels(c.rate);
        EXPECT_FLOAT_EQ(levels[c.band], *std::max_element(levels.begin(), levels.end()));
        if (c.level >= 0) {
            EXPECT_NEAR(levels[c.band], c.level, 0.01);
        }
    }
}

TEST(SpectrumAnalysis, RisesByThreeQuartersAndFallsByAQuarterOfTheGap)
{
    const auto analysis = fed(tone(binHertz(21, 48000), 48000, 0.1, 1024));
    const float target = 0.7615f;
    float expected = 0;
    for (int i = 0; i < 4; ++i) {
        expected += (target - expected) * 0.75f;
        EXPECT_NEAR(analysis->levels(48000)[9], expected, 0.004) << "rise " << i;
    }
    // Silence: every level decays by the factor 0.76 per call.
    for (int i = 0; i < 1024; ++i)
        analysis->append(0);
    for (int i = 0; i < 4; ++i) {
        const SpectrumAnalysis::Levels before = analysis->levels(48000); // also a step
        const SpectrumAnalysis::Levels after = analysis->levels(48000);
        for (int k = 0; k < SpectrumAnalysis::bandCount; ++k)
            EXPECT_FLOAT_EQ(after[k], before[k] * 0.76f) << "band " << k;
    }
}

TEST(SpectrumAnalysis, RatesBelow8000GiveZerosAndKeepTheSmoothing)
{
    const auto analysis = fed(tone(binHertz(21, 48000), 48000, 0.1, 1024));
    const SpectrumAnalysis::Levels first = analysis->levels(48000);
    for (double rate :
        {7999.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(analysis->levels(rate), SpectrumAnalysis::Levels{}) << rate;
    // The next analysed call goes on from where the smoothing was.
    EXPECT_NEAR(analysis->levels(48000)[9], first[9] + (0.7615f - first[9]) * 0.75f, 0.004);
}

TEST(SpectrumAnalysis, SamplesAreClampedAndNonFiniteOnesAreSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> wild, tame;
    for (int i = 0; i < 1024; i += 6) {
        wild.insert(wild.end(), {3.0f, -7.5f, nan, inf, -inf, 0.5f});
        tame.insert(tame.end(), {1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.5f});
    }
    EXPECT_EQ(fed(wild)->levels(48000), fed(tame)->levels(48000));
}

TEST(SpectrumAnalysis, OnlyTheLatest1024SamplesCountOldestFirst)
{
    // A loud start that the ring has overwritten, then a chirp whose order the window weighs.
    std::vector<float> all = tone(binHertz(5, 48000), 48000, 1.0, 700);
    std::vector<float> latest;
    for (int i = 0; i < 1024; ++i)
        latest.push_back(float(0.4 * std::sin(0.0004 * i * i)));
    all.insert(all.end(), latest.begin(), latest.end());
    EXPECT_EQ(fed(all)->levels(48000), fed(latest)->levels(48000));
}

TEST(SpectrumAnalysis, ABlockOfSamplesFillsTheRingAsSingleAppendsDo)
{
    // A chirp, so that any sample out of place or order shows in the levels, with wild values.
    std::vector<float> block;
    for (int i = 0; i < 3100; ++i)
        block.push_back(i % 97 == 5 ? std::numeric_limits<float>::quiet_NaN() : float(1.3 * std::sin(0.0003 * i * i)));
    struct Case {
        const char* name;
        std::size_t lead; // samples appended one by one first, to move the cursor
        std::size_t count;
        std::size_t stride;
    };
    const Case cases[] = {
        {"short block", 100, 300, 1},
        {"block past the ring's end", 900, 700, 1},
        {"block longer than the ring", 37, 3100, 1},
        {"every third of interleaved frames", 5, 3100, 3},
        {"stride 0 reads every sample", 0, 1500, 0},
        {"no whole sample", 10, 0, 1},
    };
    for (const Case& c : cases) {
        auto single = SpectrumAnalysis::make();
        auto bulk = SpectrumAnalysis::make();
        for (std::size_t i = 0; i < c.lead; ++i) {
            single->append(block[i]);
            bulk->append(block[i]);
        }
        const std::size_t step = c.stride == 0 ? 1 : c.stride;
        for (std::size_t i = 0; i < c.count; i += step)
            single->append(block[i]);
        bulk->append(block.data(), c.count, c.stride);
        EXPECT_EQ(bulk->levels(48000), single->levels(48000)) << c.name;
        // And the cursor is where single appends leave it.
        single->append(0.9f);
        bulk->append(0.9f);
        EXPECT_EQ(bulk->levels(44100), single->levels(44100)) << c.name;
    }
}

} // namespace vesk::test

namespace vesk::test {

// FFTW is the spectrum module's: planning loads it, and without it no analysis is made.
TEST(SpectrumAnalysis, TheTransformComesFromItsModuleAndWithoutItNoAnalysisIsMade)
{
    ASSERT_TRUE(SpectrumAnalysis::make());
    EXPECT_TRUE(mapped(spectrum::moduleName));
    EXPECT_TRUE(mapped("libfftw3f"));

    ExpectedWarnings warnings("vesk.music");
    EXPECT_EQ(SpectrumAnalysis::make("libtallowmere-no-such-spectrum.so"), nullptr);
    EXPECT_EQ(warnings.count(), 1);
}

} // namespace vesk::test

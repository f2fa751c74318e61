// Software filters, from the ".filt" file to the frame that the driver gets.
#include "gfx/spy_driver.h"

#include "support/test_files.h"

namespace {

// Puts one working plug-in and one file that is no library into the same directory, so that
// loading has to get past the bad one.
class Filter : public SpiedVideo {
protected:
    Filter()
    {
        test::write_file(test::scratch_path("filters/broken.elf"), "no library");
        test::write_file(test::scratch_path("filters/double.elf"),
                         test::read_bytes(test::build_path("tests/gfx/doubling_filter.elf")));
    }

    // Takes effect at the next start. The directory in the name matters, because the plug-ins are
    // expected beside the filter file.
    void choose(const char *name, const char *text)
    {
        video.softfilter_plugin = test::write_file(test::scratch_path(name), text);
    }
};

// The bias is added to the whole 16-bit value, as the plug-in does: pure red with a bias of 5
// becomes 0xF805.
picture as_biased_rgb565(const picture &source, unsigned bias)
{
    return paint(source.width, source.height, [&](unsigned x, unsigned y) {
        const uint32_t color = source.at(x, y);
        return (color & RED ? 0xF800 : 0) + (color & GREEN ? 0x7E0 : 0) +
               (color & BLUE ? 0x1F : 0) + bias;
    });
}

TEST_F(Filter, SeveralWorkersGiveWhatAPlainLoopGives)
{
    choose("filters/double.filt", "filter = double\ndouble_bias = 5\n");
    // The plug-in takes RGB565 alone, so these frames must be converted before they reach it.
    ASSERT_TRUE(start(200, 20, ZELTO_PIXEL_FORMAT_0RGB1555));
    EXPECT_TRUE(logged("Using 3 threads for softfilter."));
    EXPECT_TRUE(spy.info.rgb32);
    EXPECT_EQ(spy.info.input_scale, 2u);

    // The last is larger than the core had announced.
    for (const picture &frame : {pattern(200, 20), pattern(7, 2, 1), pattern(210, 50, 2)}) {
        // The 210 by 50 frame needs 10500 pixels in the plug-in's copy, far more than 200 by 20,
        // so the filter must have been created with room to spare.
        show(frame, 3);
        EXPECT_TRUE(same(spy.frame, enlarged(as_biased_rgb565(frame, 5), 2)));
    }
}

TEST_F(Filter, TheRecorderGetsTheFrameBeforeOrAfterIt)
{
    choose("filters/double.filt", "filter = double\n");
    ASSERT_TRUE(start(8, 8, ZELTO_PIXEL_FORMAT_RGB565));
    // Serves only as a non-null value that switches recording on.
    frontend.recorder = this;
    show(pattern(8, 8));
    // The setting is read for each frame, with no restart: the recorder gets width 8 before it and
    // the doubled 16 after.
    video.post_filter_record = true;
    show(pattern(8, 8));
    EXPECT_EQ(frontend.recorded_widths, (std::vector<unsigned>{8, 16}));
}

TEST_F(Filter, OneThatCannotWorkIsReportedAndTheGameIsStillShown)
{
    // Row b shows that the match is on the exact short name, "double". Row c finds the plug-in,
    // which does not take 32-bit input, and row d lies in a directory without plug-ins.
    const struct {
        const char *name, *text, *reason;
    } cases[] = {
        {"filters/a.filt", "other = 1", "Could not find 'filter' array in config."},
        {"filters/b.filt", "filter = Double", "Could not find implementation."},
        {"filters/c.filt", "filter = double", "Softfilter does not support input format."},
        {"elsewhere/d.filt", "filter = double", "No filter plugs found."},
    };
    for (const auto &row : cases) {
        choose(row.name, row.text);
        ASSERT_TRUE(start(8, 8, ZELTO_PIXEL_FORMAT_XRGB8888));
        EXPECT_TRUE(logged(row.reason));
        show(pattern(8, 8));
        EXPECT_TRUE(same(spy.frame, pattern(8, 8)));
        // The next row's filter is only picked up by a new start.
        stop();
    }
}

} // namespace

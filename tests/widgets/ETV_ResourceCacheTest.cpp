/*
 * Loads pictures through the cache from plain paths, file URLs and a local HTTP server, and checks
 * what a lookup gives afterwards. Loading is asynchronous: PreLoad starts a job, Settle runs the
 * message loop until none is pending, and a lookup after that tells an image from a failed load.
 * ChangeCounter listens for the change messages, which need the same loop to arrive. The last
 * tests use a server that stalls in mid-answer, to show that a transfer ends by its time limit or
 * with the cache.
 */
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "widgets/markup/ETV_ResourceCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Encodes a one-colour picture in memory and returns the file's bytes. The string is built with an
// explicit length because PNG data contains zero bytes, at which a plain C string would end.
std::string PngBytes(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// Counts deliveries, not loads: a JUCE change broadcaster merges messages sent before the loop has
// delivered the previous one, so several loads may add just one to the count.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ETVResourceCache : public testsupport::MessageLoopTest
{
protected:
    /** Waits until every job has ended and the change messages they posted have been delivered. */
    void Settle(ETV_ResourceCache& cache)
    {
        // On a timeout this ASSERT leaves Settle but not the test that called it, which goes on to
        // its own checks.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return cache.GetNumPendingJobs() == 0; }, 60000));
        m_Loop.RunFor(100);
    }

    // Expects the address to be known, which is also so after a failed load. The image is then
    // null, so callers check isNull or isValid themselves.
    juce::Image ImageOf(ETV_ResourceCache& cache, const juce::String& url)
    {
        juce::Image image;
        EXPECT_TRUE(cache.Lookup(url, image)) << url;
        return image;
    }

    testsupport::TempFolder m_Folder { "etv-cache" };
};
} // namespace

TEST_F(ETVResourceCache, LoadsFilesAndPathsOnceAndTellsItsListeners)
{
    const auto png = m_Folder.WriteFile("pictures/dot.png", PngBytes(7, 5, juce::Colours::red));
    // The ending is in capitals on purpose: an SVG has to be recognised whatever the case of its
    // ending.
    const auto svg =
        m_Folder.WriteFile("pictures/shape.SVG", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                                                 "<rect width='30' height='20' fill='#00ff00'/></svg>");
    const juce::String pngPath(png.string());
    // The SVG is asked for by file URL and the PNG by plain path, so both forms of address are
    // covered.
    const juce::String svgUrl = juce::URL(juce::File(svg.string())).toString(false);

    ETV_ResourceCache cache;
    ChangeCounter changes;
    cache.addChangeListener(&changes);

    juce::Image none;
    EXPECT_FALSE(cache.Lookup(pngPath, none)) << "unknown before it is asked for";

    cache.PreLoad(pngPath);
    cache.PreLoad(pngPath);
    cache.PreLoad(svgUrl);
    Settle(cache);

    const auto dot = ImageOf(cache, pngPath);
    ASSERT_TRUE(dot.isValid());
    EXPECT_EQ(dot.getBounds(), juce::Rectangle<int>(0, 0, 7, 5));
    EXPECT_EQ(dot.getPixelAt(3, 2), juce::Colours::red);

    const auto shape = ImageOf(cache, svgUrl);
    ASSERT_TRUE(shape.isValid());
    EXPECT_EQ(shape.getBounds(), juce::Rectangle<int>(0, 0, 30, 20));
    EXPECT_EQ(shape.getPixelAt(15, 10), juce::Colour(0xff00ff00));

    // Two different pictures were loaded, but their messages may be merged, so no exact count can
    // be expected.
    EXPECT_GE(changes.count, 1);
    cache.removeChangeListener(&changes);
}

TEST_F(ETVResourceCache, FailuresLeaveNoImageAndAreNotRetried)
{
    const juce::String notAnImage(m_Folder.WriteFile("broken.png", "not a png at all").string());
    const juce::String notSvg(m_Folder.WriteFile("page.svg", "<html><body/></html>").string());
    const juce::String otherEnding(m_Folder.WriteFile("notes.txt", "text").string());
    const juce::String missing((m_Folder / "missing.png").string());

    struct Case
    {
        juce::String url;
        int changes; // a change follows every load that found data
    };
    // The first three files exist and deliver bytes that give no picture, which still sends a
    // change. The missing file delivers nothing, so its listeners hear nothing.
    const Case cases[] = { { notAnImage, 1 }, { notSvg, 1 }, { otherEnding, 1 }, { missing, 0 } };

    for (auto& c : cases)
    {
        // A new cache and counter for each case, so that the count belongs to a single load.
        ETV_ResourceCache cache;
        ChangeCounter changes;
        cache.addChangeListener(&changes);
        cache.PreLoad(c.url);
        Settle(cache);

        EXPECT_TRUE(ImageOf(cache, c.url).isNull()) << c.url;
        EXPECT_EQ(changes.count, c.changes) << c.url;

        cache.PreLoad(c.url);
        // Checked before the loop runs again, so a job started by the second PreLoad would still
        // be counted here.
        EXPECT_EQ(cache.GetNumPendingJobs(), 0) << "never asked for again: " << c.url;
        cache.removeChangeListener(&changes);
    }
}

TEST_F(ETVResourceCache, ImagesBeyondTheSizeCapsAreNotDecoded)
{
    ETV_ResourceCache::Limits limits;
    // Each picture tests one limit. The wide one has a side of 100 against 64, the fitting one is
    // exactly 64 and so shows that the limit itself is allowed, and the heavy one is only 4 by 4
    // but has over 8192 bytes against 4096.
    limits.maxBytes = 4096;
    limits.maxSide = 64;
    ETV_ResourceCache cache(limits);

    const juce::String wide(m_Folder.WriteFile("wide.png", PngBytes(100, 10, juce::Colours::blue)).string());
    const juce::String fits(m_Folder.WriteFile("fits.png", PngBytes(64, 10, juce::Colours::blue)).string());
    // Padding appended after a complete small PNG: its sides are well within the limit, so the
    // number of bytes alone can rule it out.
    std::string noise(8192, 'x');
    const juce::String heavy(m_Folder.WriteFile("heavy.png", PngBytes(4, 4, juce::Colours::blue) + noise).string());

    for (auto* url : { &wide, &fits, &heavy })
        cache.PreLoad(*url);
    Settle(cache);

    EXPECT_TRUE(ImageOf(cache, wide).isNull()) << "wider than the cap";
    EXPECT_TRUE(ImageOf(cache, fits).isValid());
    EXPECT_TRUE(ImageOf(cache, heavy).isNull()) << "more bytes than the cap";
}

TEST_F(ETVResourceCache, LoadsOverHttpOncePerAddress)
{
    testsupport::TestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.Serve("/pictures/a.png", { PngBytes(9, 4, juce::Colours::green) });

    ETV_ResourceCache cache;
    const auto url = server.Url("/pictures/a.png");
    cache.PreLoad(url);
    cache.PreLoad(url);
    Settle(cache);

    EXPECT_EQ(ImageOf(cache, url).getBounds(), juce::Rectangle<int>(0, 0, 9, 4));
    // The server's own count proves that the second PreLoad caused no second request.
    EXPECT_EQ(server.Requests("/pictures/a.png"), 1);
}

TEST_F(ETVResourceCache, AStalledTransferTimesOut)
{
    testsupport::TestHttpServer server;
    server.Serve("/slow.png", { PngBytes(2, 2, juce::Colours::green).substr(0, 10), true });

    ETV_ResourceCache::Limits limits;
    // Short limits keep the test quick. The wait below allows 60 s, far more than both together,
    // so a slow machine does not fail it.
    limits.connectionTimeoutMs = 1000;
    limits.transferTimeoutMs = 3000;
    ETV_ResourceCache cache(limits);
    cache.PreLoad(server.Url("/slow.png"));

    // The job ends on its own, without an image, long before the server would give up.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return cache.GetNumPendingJobs() == 0; }, 60000));
    EXPECT_TRUE(ImageOf(cache, server.Url("/slow.png")).isNull());
}

TEST_F(ETVResourceCache, DestroyingTheCacheStopsATransferInProgress)
{
    testsupport::TestHttpServer server;
    server.Serve("/slow.png", { PngBytes(2, 2, juce::Colours::green).substr(0, 10), true });

    auto cache = std::make_unique<ETV_ResourceCache>(); // default limits: a stall would last 10 s
    ChangeCounter changes;
    cache->addChangeListener(&changes);
    cache->PreLoad(server.Url("/slow.png"));
    // Waits until the server has seen the request. Otherwise the cache could be destroyed before
    // its job had started, and no transfer would be interrupted.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return server.Requests("/slow.png") == 1; }, 30000));

    cache->removeChangeListener(&changes);
    cache.reset(); // must return: the transfer is cancelled, not waited out
    // Gives messages still queued when the cache went a chance to be delivered while the test is
    // watching.
    m_Loop.RunFor(100);
    EXPECT_EQ(changes.count, 0);
}

/*
 * Checks how KVersion reads a version text, packs it into 32 bits, writes it back in a fixed form
 * and compares it.
 */
#include <gtest/gtest.h>

#include "content/KVersion.h"

TEST(KVersion, TextAndValue)
{
    struct Case
    {
        const char* source;
        juce::uint32 value;
        const char* text;
    };
    // The value holds major and minor in 8 bits each and the build in 16: 70000 is 0x11170, so
    // 0x1170 (4464) stays and 1 moves up. A part without leading digits reads as 0.
    const Case cases[] = {
        { "2.5.12", 0x0205000C, "2.05.0012" },
        { "2.05.0012", 0x0205000C, "2.05.0012" },
        { "2.05.0006", 0x02050006, "2.05.0006" },
        { "3", 0x03000000, "3.00.0000" },
        { "1.2.70000", 0x01031170, "1.03.4464" }, // build carried into minor
        { "", 0, "0.00.0000" },
        { " 7.x.9abc", 0x07000009, "7.00.0009" },
        { "1.300.0", 0x022C0000, "2.44.0000" }, // minor carried into major
        { "4.5.6.7", 0x04050006, "4.05.0006" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const KVersion version { juce::String(c.source) };
        EXPECT_EQ(version.value, c.value);
        EXPECT_EQ(version.text, c.text);
        EXPECT_EQ(KVersion(version.value).text, version.text);
    }

    // A default version has no text, unlike one read from "", though both have value 0.
    EXPECT_TRUE(KVersion().text.isEmpty());
    EXPECT_EQ(KVersion().value, 0u);
    EXPECT_LT(KVersion(juce::String("2.05.0006")), KVersion(juce::String("2.5.12")));
    EXPECT_GT(KVersion(0xFF000000u), KVersion(0x7F000000u)); // unsigned comparison
}

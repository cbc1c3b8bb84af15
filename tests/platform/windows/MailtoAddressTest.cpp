#include "platform/windows/MailtoAddress.h"

#include <gtest/gtest.h>

TEST(MailtoAddressTest, EveryTextIsEncodedSoThatNoneCanAddAField)
{
    struct Case
    {
        const char* recipient;
        const char* subject;
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        { "support@korvane.example", "Crash report", "Hello",
          "mailto:support@korvane.example?subject=Crash%20report&body=Hello" },
        // A subject that tries to add a recipient or a header stays one subject.
        { "a@b.example", "x&cc=evil@c.example", "", "mailto:a@b.example?subject=x%26cc%3Devil%40c.example&body=" },
        { "a@b.example?bcc=evil@c.example", "s", "b", "mailto:a@b.example%3Fbcc%3Devil@c.example?subject=s&body=b" },
        // Line ends travel as CRLF; text beyond ASCII as its UTF-8 bytes.
        { "a@b.example",
          "Gr\xc3\xbc\xc3\x9f"
          "e",
          "one\ntwo\r\nthree", "mailto:a@b.example?subject=Gr%C3%BC%C3%9Fe&body=one%0D%0Atwo%0D%0Athree" },
        { "a@b.example", "100% #1", "\"quoted\" 'text'",
          "mailto:a@b.example?subject=100%25%20%231&body=%22quoted%22%20%27text%27" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::MakeMailtoAddress(c.recipient, c.subject, c.body), c.expected) << c.subject;
}

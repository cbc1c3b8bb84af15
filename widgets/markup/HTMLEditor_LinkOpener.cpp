#include "widgets/markup/HTMLEditor_LinkOpener.h"

namespace
{
HTMLEditor_LinkOpener::Handler& CurrentHandler()
{
    static HTMLEditor_LinkOpener::Handler handler = [](const juce::String& target) {
        return juce::Process::openDocument(target, {});
    };
    return handler;
}

const char* const s_AllowedSchemes[] = { "http://", "https://", "mailto:" };

bool IsSafeUrlCharacter(juce::juce_wchar c)
{
    // Printable ASCII without blanks, double quotes and angle brackets (written %-escaped in a well-formed
    // address) and without the characters a command line acts on inside double quotes: on some systems the
    // document handler runs through one.
    if (c <= 0x20 || c >= 0x7f)
        return false;

    return juce::String("\"`$\\<>").indexOfChar(c) < 0;
}
} // namespace

bool HTMLEditor_LinkOpener::IsAllowed(const juce::String& target)
{
    for (auto* scheme : s_AllowedSchemes)
    {
        if (! target.startsWithIgnoreCase(scheme))
            continue;

        if (target.length() <= (int) strlen(scheme))
            return false;

        for (auto p = target.getCharPointer(); ! p.isEmpty();)
            if (! IsSafeUrlCharacter(p.getAndAdvance()))
                return false;

        return true;
    }

    return false;
}

bool HTMLEditor_LinkOpener::Open(const juce::String& target)
{
    if (! IsAllowed(target))
        return false;

    auto& handler = CurrentHandler();
    return handler != nullptr && handler(target);
}

HTMLEditor_LinkOpener::Handler HTMLEditor_LinkOpener::SetHandler(Handler handler)
{
    auto previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

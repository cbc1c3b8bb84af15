#pragma once

#include <juce_core/juce_core.h>

class KorvaneK;

/** One animation of the logo: Init builds the logo's shapes, Animate computes one frame into their next
    states. Init and SetProgress run on the message thread, Animate on the logo's frame thread, all under the
    logo's lock. */
class KR_AnimBase
{
public:
    explicit KR_AnimBase(KorvaneK* owner) : m_owner(owner) {}
    virtual ~KR_AnimBase() = default;

    virtual void Init() = 0;
    virtual void Animate(bool unused) = 0;
    virtual int GetStep() = 0;
    /** Milliseconds after which the progress overlay hides itself; -1 never. */
    virtual int GetShowTime() { return 2000; }
    virtual void SetProgress(float progress) { juce::ignoreUnused(progress); }
    virtual juce::String GetStatus() { return {}; }

protected:
    KorvaneK* m_owner;
};

#pragma once

#include <juce_core/juce_core.h>

/** The device types this version of the tool supports, in the order the application object lists them. The
    application object owns the one list (m_pInstance); the check for unsupported devices reads it.
    Message thread only. */
class UpgradeAndAccessChecker : public juce::Array<int>
{
public:
    explicit UpgradeAndAccessChecker(std::initializer_list<int> deviceTypes) : juce::Array<int>(deviceTypes)
    {
        m_pInstance = this;
    }

    ~UpgradeAndAccessChecker()
    {
        if (m_pInstance == this)
            m_pInstance = nullptr;
    }

    static inline UpgradeAndAccessChecker* m_pInstance = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE(UpgradeAndAccessChecker)
};

#include "network/NetworkModelDeviceCollection.h"

juce::ReferenceCountedArray<NetworkModelDevice> NetworkModelDeviceCollection::GetDevices() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Devices;
}

void NetworkModelDeviceCollection::AddDevice(NetworkModelDevice::Ptr device)
{
    const juce::ScopedLock sl(m_Lock);
    m_Devices.addIfNotAlreadyThere(device.get());
}

void NetworkModelDeviceCollection::RemoveDevice(NetworkModelDevice* device)
{
    NetworkModelDevice::Ptr held;
    {
        const juce::ScopedLock sl(m_Lock);
        const int index = m_Devices.indexOf(device);
        if (index < 0)
            return;
        held = m_Devices.removeAndReturn(index);
    }
    const juce::ScopedLock sl(m_LostLock);
    m_LostDevices.add(held.get());
}

void NetworkModelDeviceCollection::ReleaseLostDevices()
{
    // The last reference may delete a device: let it go outside the lock.
    juce::ReferenceCountedArray<NetworkModelDevice> released;
    {
        const juce::ScopedLock sl(m_LostLock);
        released.swapWith(m_LostDevices);
    }
}

int NetworkModelDeviceCollection::GetLostDeviceCount() const
{
    const juce::ScopedLock sl(m_LostLock);
    return m_LostDevices.size();
}

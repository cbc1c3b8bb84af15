#include "network/NetworkModelDeviceCollection.h"

juce::ReferenceCountedArray<NetworkModelDevice> NetworkModelDeviceCollection::GetDevices() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Devices;
}

NetworkModelDevice::Ptr NetworkModelDeviceCollection::FindDevice(const CNM::InstanceID& id) const
{
    // One element at a time under the lock; the identity is read under the application's own lock.
    for (int i = 0;; ++i)
    {
        NetworkModelDevice::Ptr device;
        {
            const juce::ScopedLock sl(m_Lock);
            if (i >= m_Devices.size())
                return nullptr;
            device = m_Devices[i];
        }
        if (device == nullptr || device->GetRemoteApp() == nullptr)
            continue;
        if (device->GetRemoteApp()->GetInstanceID() == id)
            return device;
    }
}

NetworkModelDevice::Ptr
NetworkModelDeviceCollection::FindDevice(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app) const
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* device : m_Devices)
        if (device != nullptr && device->GetRemoteApp().get() == app.get())
            return device;
    return nullptr;
}

juce::ReferenceCountedArray<NetworkModelDevice>
NetworkModelDeviceCollection::GetDevicesForSystemName(const juce::String& systemName) const
{
    juce::ReferenceCountedArray<NetworkModelDevice> found;
    const juce::ScopedLock sl(m_Lock);
    for (auto* device : m_Devices)
        if (device != nullptr && device->GetSystemName() == systemName)
            found.add(device);
    return found;
}

void NetworkModelDeviceCollection::SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>&) {}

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

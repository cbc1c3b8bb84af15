#include "tool/pages/online/PGO2_Device.h"

#include "tool/pages/online/PGO2_System.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

PGO2_Device::PGO2_Device()
{
    setOpaque(true);
}

PGO2_Device::~PGO2_Device() = default;

void PGO2_Device::Reset(NetworkModelDevice::Ptr device, PGO2_System* card, bool current, bool activeNetwork, bool, bool,
                        int backgroundColourId)
{
    m_Device = std::move(device);
    m_Card = card;
    m_Current = current;
    m_ActiveNetwork = activeNetwork;
    m_BackgroundColourId = backgroundColourId;
    m_Name = m_Device != nullptr ? m_Device->GetInstanceName() : juce::String();
    repaint();
}

int PGO2_Device::GetExpectedHeight(int)
{
    return Height;
}

void PGO2_Device::paint(juce::Graphics& g)
{
    g.fillAll(findColour(m_BackgroundColourId));
    if (m_Device == nullptr)
        return;
    g.setColour(findColour(CPID_WidgetContent_Fg));
    if (auto* layout = KLayoutManager::GetDefault())
        g.setFont(layout->m_FontRegular);
    g.drawText(m_Name, NameX, NameY, NameWidth, NameHeight, juce::Justification::centredLeft, true);
}

void PGO2_Device::resized()
{
    repaint();
}

void PGO2_Device::mouseDrag(const juce::MouseEvent& event)
{
    // Devices of other systems are dragged onto the current one; the current system's own are not.
    if (m_DragStarted || m_Current || m_Card == nullptr || m_Device == nullptr
        || ! event.mouseWasDraggedSinceMouseDown())
        return;
    m_DragStarted = true;
    m_Card->DragSelectedDevices(this, event);
}

void PGO2_Device::mouseUp(const juce::MouseEvent&)
{
    m_DragStarted = false;
}

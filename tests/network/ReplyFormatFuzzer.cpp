// Fuzz entry for the parsers of device replies. Byte 0 chooses the record the rest is handed to as a reply
// text (0 network settings, 1 daisy chain, 2 support data while graphing, 3 up time); the records must
// hold together whatever a device sends, invalid UTF-8 included.

#include "network/NetworkModelDevice.h"

#include <cstdlib>

using NetworkSettings = NetworkModelDeviceCurrentStatus::NetworkSettings;
using DaisyChainInfo = NetworkModelDeviceCurrentStatus::DaisyChainInfo;
using SupportDataInfo = NetworkModelDeviceCurrentStatus::SupportDataInfo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The device turns the reply's bytes into text first, as for every reply it hands on.
    const auto text =
        NetworkModelDevice::TextFromDevice(CNM::String(reinterpret_cast<const char*>(data + 1), size - 1));
    switch (data[0] % 4)
    {
        case 0:
        {
            NetworkSettings value(0x8000002, -1, "Network settings");
            const bool changed = value.SetValueAndEndQuery(text, 10);
            if (value.m_IP.fields.size() != 4 || value.m_SubnetMask.fields.size() != 4
                || value.m_Gateway.fields.size() != 4 || value.m_DueTime != 0)
                abort();
            // The same reply twice never changes the value the second time.
            if (changed && value.SetValueAndEndQuery(text, 20))
                abort();
            break;
        }
        case 1:
        {
            DaisyChainInfo value(nullptr, 0x8000105, -1, "Daisychain");
            value.SetValueAndEndQuery(text, 10);
            if (! SupportDataInfo::IsPlausibleMACAddress(value.m_DownStreamMACAddr))
                abort();
            break;
        }
        case 2:
        {
            SupportDataInfo value(nullptr, 0x8000104, -1, "Support data");
            value.m_GraphRecording = true;
            value.SetValueAndEndQuery(text, 10);
            value.SetValueAndEndQuery(text, 20);
            if (! SupportDataInfo::IsPlausibleMACAddress(value.m_DownStreamMACAddr)
                || value.m_GraphData.samples.size() > 2)
                abort();
            for (auto& key : { "UpTime", "Volt1", "DownStreamMACAddr" })
                SupportDataInfo::__ExtractJSONProperty(text, key, "-");
            break;
        }
        default:
            if (SupportDataInfo::ParseUpTime(text) < 0 || SupportDataInfo::ParseLeadingDecimal(text) < 0)
                abort();
            break;
    }
    return 0;
}

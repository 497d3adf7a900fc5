/*
 * Serialises device info as a ClientMetadata table, in two phases. Every string goes into the
 * builder first, then a table is opened that refers to them by offset. FlatBuffers does not allow
 * a string to be created while a table is open, so a new string field needs a line in both phases.
 */
#include "protocol/ClientMetadataWriter.h"

namespace Zenvar::Protocol
{

// The caller must have no table of its own open in this builder.
flatbuffers::Offset<fbs::networking::ClientMetadata>
AppendClientMetadata(flatbuffers::FlatBufferBuilder& builder, const ClientDeviceInfo& info)
{
    // The strings are written in this order; the table refers to them by offset.
    const auto unknown = builder.CreateSharedString("<unknown>");
    const auto os = builder.CreateString(info.Os);
    const auto osVersion = builder.CreateString(info.OperatingSystem);
    const auto vendorId = builder.CreateString(info.VendorId);
    const auto deviceModel = builder.CreateString(info.DeviceModel);
    const auto deviceName = builder.CreateString(info.DeviceName);
    const auto bundleId = builder.CreateString(info.ApplicationIdentifier);
    const auto locale = builder.CreateString(info.LanguageCode);
    const auto timezone = builder.CreateString("CST");
    const auto countryCode = builder.CreateString(info.CountryCode);
    // CreateString does not deduplicate, so the vendor id's bytes are stored twice.
    const auto amplitudeDeviceId = builder.CreateString(info.VendorId);

    // Opens the table; no string may be created from here until Finish.
    fbs::networking::ClientMetadataBuilder metadata(builder);
    metadata.add_Os(os);
    metadata.add_OsVersion(osVersion);
    metadata.add_DeviceName(deviceName);
    metadata.add_DeviceModel(deviceModel);
    metadata.add_DeviceModelIdentifier(unknown);
    metadata.add_DeviceManufacturer(unknown);
    metadata.add_BundleId(bundleId);
    metadata.add_VendorId(vendorId);
    metadata.add_Locale(locale);
    metadata.add_UtcOffset(-6);
    metadata.add_TimezoneName(timezone);
    metadata.add_CountryCode(countryCode);
    metadata.add_AmplitudeDeviceId(amplitudeDeviceId);
    return metadata.Finish();
}

} // namespace Zenvar::Protocol

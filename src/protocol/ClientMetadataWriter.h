#pragma once

#include "protocol/generated/fbs.networking_generated.h"

#include <string>

namespace Zenvar::Protocol
{

// What the device reports for the client metadata of a login or a new account.
struct ClientDeviceInfo
{
    std::string Os;              // the platform name ("android" on Android)
    std::string OperatingSystem; // the operating system's description
    std::string VendorId;        // the device's vendor id
    std::string DeviceModel;
    std::string DeviceName;
    std::string ApplicationIdentifier; // the bundle id
    std::string LanguageCode;          // the device's two-letter language code
    std::string CountryCode;           // the device's two-letter country code
};

// Writes a ClientMetadata table into the caller's builder, which stores the
// offset in its request and finishes the buffer itself. The model identifier
// and manufacturer share one "<unknown>" string; the time zone is always "CST"
// at -6 hours whatever the device's own zone; the vendor id goes a second time
// into AmplitudeDeviceId. Carrier, mobile codes and Adid stay absent.
flatbuffers::Offset<fbs::networking::ClientMetadata>
AppendClientMetadata(flatbuffers::FlatBufferBuilder& builder, const ClientDeviceInfo& info);

} // namespace Zenvar::Protocol

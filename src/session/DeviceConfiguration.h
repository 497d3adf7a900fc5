#pragma once

#include <filesystem>
#include <string>

namespace Zenvar
{

// The facts about the running client that the platform reports on a phone, read on
// the desktop from the configuration the application ships with
// (resources/config/device.json). A member the file leaves out keeps its desktop
// default; the operating system and the device name default to what the machine
// itself reports.
struct DeviceConfiguration
{
    std::string ClientVersion = "1.0.0";
    // The platform's name as the server knows it.
    std::string Os = "linux";
    // The operating system's description (name and version).
    std::string OperatingSystem;
    std::string DeviceModel = "Desktop";
    std::string DeviceName;
    std::string VendorId;
    std::string BundleId = "com.zenvar.desktop";
    int32_t ScreenWidth = 1280;
    int32_t ScreenHeight = 720;

    // The desktop defaults, with the machine's own system description and name.
    static DeviceConfiguration Defaults();
    // The file's members over the defaults. A missing file gives the defaults; a file
    // that is not a JSON object, or a member of the wrong kind, is logged and
    // ignored.
    static DeviceConfiguration Load(const std::filesystem::path& file);
    static DeviceConfiguration FromJson(const std::string& json);

    // The configuration in force (the defaults until one is set).
    static DeviceConfiguration Current();
    // Sets the configuration in force and hands the application's identity (bundle
    // id, platform name, vendor id) to UIApplication.
    static void SetCurrent(DeviceConfiguration configuration);
};

} // namespace Zenvar

#pragma once

namespace Zenvar
{

// What differs between the platforms the client is built for.
class Platform
{
public:
    // The platform shows an on-screen keyboard that screens must hide themselves.
    bool SupportsSoftwareKeyboards() const { return _supportsSoftwareKeyboards; }
    // The settings screen offers the promo-code entry.
    bool ShowPromoCodes() const { return _showPromoCodes; }

    static const Platform& iOS();
    static const Platform& Android();
    static const Platform& MacOS();
    static const Platform& Windows();
    // The platform of this build: MacOS on Apple systems, and on the other desktops
    // the desktop capabilities the Windows build has.
    static const Platform& Current();

private:
    constexpr Platform(bool supportsSoftwareKeyboards, bool showPromoCodes)
        : _supportsSoftwareKeyboards(supportsSoftwareKeyboards), _showPromoCodes(showPromoCodes)
    {
    }
    bool _supportsSoftwareKeyboards;
    bool _showPromoCodes;
};

} // namespace Zenvar

#pragma once

namespace Zenvar::App
{

// What the session subsystem takes from localization, installed by the
// application so that neither library includes the other: the stored language
// choice (the settings' language), the localized name of a content language that
// names none, and the device's language.
void WireLocalization();
void UnwireLocalization();

} // namespace Zenvar::App

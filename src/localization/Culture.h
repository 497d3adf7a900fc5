#pragma once

// The platform's cultures live in the core kit's text helpers; localization names
// them as its own.
#include "core/Culture.h"

namespace Zenvar::Localization
{

using Zenvar::Culture;

} // namespace Zenvar::Localization

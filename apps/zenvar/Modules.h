#pragma once

namespace Zenvar::App
{

// Makes every module class known by name, so the configured loader tree can create them.
void RegisterModules();

} // namespace Zenvar::App

#pragma once

#include <functional>
#include <string>

namespace Zenvar::UIElements
{

// The clipboard that text fields copy to and paste from. It keeps its text in memory
// until the device layer installs the platform's clipboard.
class SystemClipboard
{
public:
    static std::string Text();
    static void SetText(const std::string& text);
    // Both or neither: an empty getter goes back to the in-memory clipboard.
    static void SetProvider(std::function<std::string()> get, std::function<void(const std::string&)> set);
};

} // namespace Zenvar::UIElements

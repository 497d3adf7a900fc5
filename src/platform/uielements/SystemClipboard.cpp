/*
 * Routes clipboard reads and writes to an installed getter and setter, or to a string held in
 * memory while there are none.
 */
#include "platform/uielements/SystemClipboard.h"

namespace Zenvar::UIElements
{

namespace
{
struct ClipboardState
{
    std::string text;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};
// Built on first use, so static initialisers elsewhere may call it.
ClipboardState& C()
{
    static ClipboardState c;
    return c;
}
} // namespace

std::string SystemClipboard::Text() { return C().get ? C().get() : C().text; }

void SystemClipboard::SetText(const std::string& text)
{
    if (C().set)
        C().set(text);
    else
        C().text = text;
}

void SystemClipboard::SetProvider(std::function<std::string()> get, std::function<void(const std::string&)> set)
{
    if (!get || !set)
    {
        // Text kept in memory earlier becomes readable again.
        C().get = nullptr;
        C().set = nullptr;
        return;
    }
    C().get = std::move(get);
    C().set = std::move(set);
}

} // namespace Zenvar::UIElements

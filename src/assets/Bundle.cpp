/*
 * Guards a bundle's URL and parent with one lock and hands out copies, so a caller's value stays
 * valid after another thread replaces it.
 */
#include "assets/Bundle.h"

namespace Zenvar::Assets
{

std::string Bundle::Url() const
{
    std::lock_guard lock(_lock);
    return _url;
}

void Bundle::SetUrl(std::string url)
{
    std::lock_guard lock(_lock);
    _url = std::move(url);
}

std::shared_ptr<Bundle> Bundle::Parent() const
{
    std::lock_guard lock(_lock);
    return _parent;
}

void Bundle::SetParent(std::shared_ptr<Bundle> parent)
{
    std::lock_guard lock(_lock);
    _parent = std::move(parent);
}

} // namespace Zenvar::Assets

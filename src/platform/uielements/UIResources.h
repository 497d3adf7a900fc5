#pragma once

#include "platform/image/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace Zenvar::UIElements
{

// Files the UI reads: templates, style sheets and images, by path under one root
// folder (the app's resources). "builtin:///ui/x.tml", "/ui/x.tml" and
// "ui/x.tml" name the same file; relative paths resolve against the file that
// refers to them. No path may leave the root.
class UIResources
{
public:
    static void SetRoot(std::string root);
    static const std::string& Root();

    // The path under the root that `reference` names when written in `from`
    // (a path under the root too); nothing when it would leave the root.
    static std::optional<std::string> Resolve(const std::string& reference, const std::string& from = {});
    static std::optional<std::string> ReadText(const std::string& path);

    // Decoded images, cached; images registered in memory come first.
    static std::shared_ptr<const Imaging::Image> LoadImage(const std::string& path);
    static void RegisterImage(const std::string& path, Imaging::Image image);
    static void ClearCache();
    // The largest file read and the largest picture decoded.
    static constexpr size_t MaxFileBytes = 16 * 1024 * 1024;
};

} // namespace Zenvar::UIElements

/*
 * Builds the message of a corrupted download from its URL, the failed step and the text of the
 * cause.
 */
#include "assets/downloads/DownloadCorruptedException.h"

namespace Zenvar::Downloads
{

namespace
{
std::string MessageOf(const std::exception_ptr& inner)
{
    if (!inner)
        return {};
    try
    {
        std::rethrow_exception(inner);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        // A cause not derived from std::exception has no text to give, so the message ends after
        // "reason: ".
        return {};
    }
}
} // namespace

DownloadCorruptedException::DownloadCorruptedException(std::exception_ptr inner, const std::string& url,
                                                       const std::string& action)
    : Exception("Download of " + url + " failed while " + action + ", reason: " + MessageOf(inner)),
      _inner(inner)
{
}

} // namespace Zenvar::Downloads

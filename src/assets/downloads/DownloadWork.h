#pragma once

#include "platform/tasks/Task.h"

#include <string>

namespace Zenvar::Downloads
{

// One download in flight, copied into the queue. Its completion source ends when
// the download has finished, with success or with the failure that ended it.
struct DownloadWork
{
    TaskCompletionSource<> CompletionSource;
    std::string Url;
    std::string Path;
    bool UseMd5Hash = false;
};

} // namespace Zenvar::Downloads

/*
 * Satisfies the file picker interface without a picker: each call ignores its arguments and ends
 * in the same exception.
 */
#include "session/OpenFileDialog.h"

#include "platform/base/Exceptions.h"

namespace Zenvar
{

namespace
{
// The noreturn mark tells the compiler that control does not come back, so the callers need no
// return statement despite their result types.
[[noreturn]] void NoNativePicker()
{
    throw NotImplementedException();
}
} // namespace

std::string OpenFileDialog::OpenFolder(std::optional<std::string>, const std::string&)
{
    NoNativePicker();
}

std::string OpenFileDialog::OpenFile(const std::vector<std::string>&, std::optional<std::string>,
                                     const std::string&)
{
    NoNativePicker();
}

std::vector<std::string> OpenFileDialog::OpenFiles(const std::vector<std::string>&,
                                                   std::optional<std::string>, const std::string&)
{
    NoNativePicker();
}

} // namespace Zenvar

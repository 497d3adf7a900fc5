#pragma once

#include <string>

namespace Zenvar::Net
{

// Which certificate authorities a client trusts. Peers are always verified (chain and
// host name); this only says against what.
struct TlsOptions
{
    // A PEM file of trusted certificates; empty: the system's store.
    std::string CaFile;
};

} // namespace Zenvar::Net

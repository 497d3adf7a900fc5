/*
 * Describes each platform by one constant object, created on the first call and kept until exit,
 * so the returned references can be held.
 */
#include "session/Platform.h"

namespace Zenvar
{

// The arguments are software keyboards, then promo codes; this is the one platform without promo
// codes.
const Platform& Platform::iOS()
{
    static const Platform platform(true, false);
    return platform;
}

const Platform& Platform::Android()
{
    static const Platform platform(true, true);
    return platform;
}

const Platform& Platform::MacOS()
{
    static const Platform platform(false, true);
    return platform;
}

const Platform& Platform::Windows()
{
    static const Platform platform(false, true);
    return platform;
}

const Platform& Platform::Current()
{
#if defined(__APPLE__)
    return MacOS();
#else
    return Windows();
#endif
}

} // namespace Zenvar

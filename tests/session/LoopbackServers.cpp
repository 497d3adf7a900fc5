#include "platform_net/LoopbackServers.ipp"

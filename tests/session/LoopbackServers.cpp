#include "platform/net/LoopbackServers.ipp"

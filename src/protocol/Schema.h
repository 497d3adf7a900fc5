#pragma once

// The generated wire schema (every schema/*.fbs file, compiled together). It is
// a large header: include it from .cpp files and narrow headers only.
#include "protocol/generated/Schema_generated.h"

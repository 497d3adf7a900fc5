// Compiles the generated schema once inside the library, so that a schema that
// does not build fails here first.
#include "protocol/Schema.h"

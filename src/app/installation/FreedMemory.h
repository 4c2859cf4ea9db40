#pragma once

namespace glintra::installation {

// Hands the pages of freed heap blocks back to the system. A search of thousands of
// controllers, and the file written of what it found, free megabytes of small blocks that the
// C library would otherwise keep for the rest of the run.
void releaseFreedMemory();

}  // namespace glintra::installation

#pragma once
// Gives the heap's free pages back to the system. glibc's malloc hands memory
// back only from the top of its heap: once a scene change has freed the old
// scene's pixels below blocks still in use, those pages stay resident, and the
// process keeps the highest mark its heap ever reached (each new peak a step
// up in a long run). The front end calls this a little after each scene load,
// once the renderer has let the old scene's textures go. Where the C library
// has no such call (the browser build) it does nothing.
namespace platform {

// Returns the heap's free pages; true when the C library gave any back.
bool returnFreeMemory();

}  // namespace platform

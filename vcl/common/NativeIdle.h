#pragma once

// What each implementation of the layer gives its common part besides the components' native
// parts: a way to run a step once the event loop has handled what waits now, a frame on its way
// to the screen included.

#include <functional>

// `step` runs once, from the event loop; it must not throw.
void RunWhenIdle(std::function<void()> step);

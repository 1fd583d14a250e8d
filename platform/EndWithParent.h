#pragma once

// Asks the system to end this process (with SIGTERM) as soon as the one that started it
// ends, so that a helper process never outlives a test or a script that crashed or was
// killed. On Linux "the one that started it" is the thread that did: a process started
// from a thread that then ends is ended with it. False where the system offers no such
// request; the process then runs on as before.
bool endWithParent();

#pragma once

// Asks the system to end this process (with SIGTERM) as soon as the one that started it
// ends, so that a helper process never outlives a test or a script that crashed or was
// killed. On Linux "the one that started it" is the thread that did: a process started
// from a thread that then ends is ended with it. False where the system offers no such
// request; the process then runs on as before.
bool endWithParent();

// Whether the process that started this one has ended, seen from the parent this one has
// now: another than the one endWithParent() saw, or one that took over an orphan (the
// system's first process or another outside this process's session; a process that
// leads a session of its own cannot tell). Asked right after endWithParent(), it tells
// the end the system can no longer report; false where the system cannot tell.
bool parentHasEnded();

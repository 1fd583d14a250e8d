#pragma once

// The debug output prints each line as the program writes it, without the name of its
// logging category: the categories (qv.comm, qv.window, ...) serve to filter the output
// (QT_LOGGING_RULES), not to decorate it. A pattern the user sets in QT_MESSAGE_PATTERN
// is kept, so the category can be shown with "%{category}: %{message}".
void installDebugOutputFormat();

// The pattern the program sets when the user sets none.
extern const char *const plainMessagePattern;

#pragma once

// For as long as it lives, what the toolkit says on standard error goes on to the message handler
// installed before, less the lines nobody can act on: its warnings about the runtime folder (Vorn Ai
// says in its own words, once, which folder it uses instead), and, on the offscreen platform, the
// plugin's statements that a window operation it does not implement does nothing there (raise(),
// propagateSizeHints(), ...). Everything else the toolkit says stays.
class ToolkitMessages {
public:
    ToolkitMessages();
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;
};

#pragma once

#include <functional>

namespace vesk {

// The begin and end hooks around the work of every intent a widget button runs. The main program
// counts the running intents through them and holds its automatic dashboard off meanwhile; where
// nobody set a hook, calling it does nothing. Main thread only; one per program.
class WidgetBackgroundExecution final {
public:
    std::function<void()> onBegin;
    std::function<void()> onEnd;

    void begin() const
    {
        if (onBegin)
            onBegin();
    }
    void end() const
    {
        if (onEnd)
            onEnd();
    }
};

} // namespace vesk

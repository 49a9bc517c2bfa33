#pragma once

#include "platform/linux/MessageBoxAlertSink.h"

// The product's message boxes, taken as ones that can be answered whatever platform the tests run
// on: offscreen, the product says a plain message on standard error instead of showing its box.
class AnsweredMessageBoxes : public platform::MessageBoxAlertSink {
public:
    bool canBeAnswered() const override { return true; }
};

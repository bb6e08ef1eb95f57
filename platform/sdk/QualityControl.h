#pragma once
// The application's native quality-control class. On a device it is a class of the Android
// application outside the library; here it is an empty component whose static calls only log
// ("QualityControl: create", "QualityControl: start").
#include "platform/core/Component.h"

namespace sky::sdk {

class QualityControl : public Component {
public:
    static void create();
    static void start();
    // How many times each was called in this process (tests).
    static int createCalls();
    static int startCalls();
};

}  // namespace sky::sdk

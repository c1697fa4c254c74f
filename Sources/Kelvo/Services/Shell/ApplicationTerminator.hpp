#pragma once

namespace kelvo {

// Asks the application to end its run. The application's quit decision answers the request, so a
// caller that needs the quit to happen (a restart is due) sets that state first.
class ApplicationTerminator {
public:
    virtual ~ApplicationTerminator() = default;

    virtual void requestTermination() = 0;
};

}  // namespace kelvo

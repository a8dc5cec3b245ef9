#pragma once

#include "board/exception.h"

// Raised by the UDP endpoint (TNMUDP).
class UDPSockError : public Exception {
public:
    using Exception::Exception;
};

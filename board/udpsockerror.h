// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/exception.h"

// Raised by the UDP endpoint (TNMUDP).
class UDPSockError : public Exception {
public:
    using Exception::Exception;
};

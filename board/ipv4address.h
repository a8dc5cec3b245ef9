// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// An IPv4 address in host byte order.
using IPv4 = std::uint32_t;

// The address a text names when it is written in dotted form, as the classic inet_aton reads it
// ("192.168.4.1", and the short forms "127.1" = 127.0.0.1, "1.2.3" = 1.2.0.3, hex and octal
// parts). Anything else, blanks included, is not dotted and is looked up as a host name.
std::optional<IPv4> ParseDottedIPv4(const QString &text);

// "%d.%d.%d.%d"
QString FormatIPv4(IPv4 address);

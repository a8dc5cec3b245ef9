// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

// The five commands the board understands, sent exactly as written; the digit after "R" is the
// wanted state, the digit after "_" the relay.
namespace Command {
inline constexpr char Relay1On[] = "!SetR1_1";
inline constexpr char Relay1Off[] = "!SetR0_1";
inline constexpr char Relay2On[] = "!SetR1_2";
inline constexpr char Relay2Off[] = "!SetR0_2";
inline constexpr char GetAll[] = "!GetAll";
} // namespace Command

// Commands and replies travel to and from this port on the board; the panel's endpoint is
// bound to the same port on its side.
inline constexpr int BoardPort = 7777;

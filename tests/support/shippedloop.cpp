// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Linked into each in-process test: the process is set up as the program's main sets it up
// before its application exists, so the tests run on the event loop the program ships with.
#include "app/startup.h"

#include <QtGlobal>

Q_CONSTRUCTOR_FUNCTION(PrepareProcess)

// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/endrequests.h"

// Nothing to watch: Qt's Windows platform answers the session's end (WM_ENDSESSION) itself with
// aboutToQuit() and a quit delivered at once, before the message returns, which is all the
// program needs (EndWithoutWaiting acts on that quit).
struct EndRequests::Watch { };

EndRequests::EndRequests(QObject *parent) : QObject(parent) { }

EndRequests::~EndRequests() = default;

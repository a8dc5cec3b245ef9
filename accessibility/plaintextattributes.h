// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// QAccessibleTextInterface::attributes for text drawn in one font and colour: no attributes, in
// one run over the whole text. Qt's own line edit answers an empty run at each offset
// (offset..offset); Orca joins the runs it is given into the stretch of text it speaks, so from
// empty ones it speaks the text one character short ("192.168.4." for "192.168.4.1").
QString PlainTextAttributes(int characterCount, int *startOffset, int *endOffset);

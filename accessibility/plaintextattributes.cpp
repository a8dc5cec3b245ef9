// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "accessibility/plaintextattributes.h"

QString PlainTextAttributes(int characterCount, int *startOffset, int *endOffset)
{
    *startOffset = 0;
    *endOffset = characterCount;
    return {};
}

#include "accessibility/plaintextattributes.h"

QString PlainTextAttributes(int characterCount, int *startOffset, int *endOffset)
{
    *startOffset = 0;
    *endOffset = characterCount;
    return {};
}

// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// A screen reader's text questions, any offset and any boundary, put to the reply label and to
// the address field holding any text: every one is answered, with a part of the text where it
// says it is. A question that spins shows as libFuzzer's timeout.
#include "accessibility/lineeditaccessible.h"
#include "accessibility/replylabelaccessible.h"
#include "board/replies.h"
#include "check.h"
#include "window/replylabel.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdint>

namespace {
ReplyLabel *label;
QLineEdit *field;
ReplyLabelAccessible *labelReader;
LineEditAccessible *fieldReader;

void ask(
    QAccessibleTextInterface *reader, int offset, QAccessible::TextBoundaryType boundary, int side)
{
    const int length = reader->characterCount();
    const QString whole = reader->text(0, length);
    int start = -9;
    int end = -9;
    const QString answer = side == 0 ? reader->textBeforeOffset(offset, boundary, &start, &end)
        : side == 1                  ? reader->textAtOffset(offset, boundary, &start, &end)
                                     : reader->textAfterOffset(offset, boundary, &start, &end);
    if (!answer.isEmpty()) {
        CHECK(start >= 0 && start < end && end <= length);
        CHECK(answer == whole.mid(start, end - start));
    }
    // What lies at an offset inside the text holds it.
    if (side == 1 && offset >= 0 && offset < length && boundary != QAccessible::NoBoundary)
        CHECK(start <= offset && offset < end);
    (void)reader->characterRect(offset);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    label = new ReplyLabel;
    field = new QLineEdit;
    labelReader = new ReplyLabelAccessible(label);
    fieldReader = new LineEditAccessible(field);
    return 0;
}

// The first byte tells how many bytes of text follow, read as a reply; then each three bytes
// ask one question: offset (from -2 to one past the end), boundary, and before, at or after.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto textBytes = static_cast<int>(std::min<std::size_t>(data[0], size - 1));
    const QString text = ReplyText(reinterpret_cast<const char *>(data + 1), textBytes);
    label->setText(text);
    field->setText(text);
    for (std::size_t i = 1 + std::size_t(textBytes); i + 3 <= size; i += 3) {
        for (QAccessibleTextInterface *reader :
            {static_cast<QAccessibleTextInterface *>(labelReader),
                static_cast<QAccessibleTextInterface *>(fieldReader)}) {
            const int length = reader->characterCount();
            const int offset = data[i] % (length + 4) - 2;
            const auto boundary = static_cast<QAccessible::TextBoundaryType>(
                data[i + 1] % (QAccessible::NoBoundary + 1));
            ask(reader, offset, boundary, data[i + 2] % 3);
        }
    }
    return 0;
}

#include "window/addressfieldaccessible.h"

#include "window/plaintextattributes.h"

#include <QFontMetrics>
#include <QLineEdit>

AddressFieldAccessible::AddressFieldAccessible(QLineEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

QLineEdit *AddressFieldAccessible::field() const
{
    return static_cast<QLineEdit *>(widget());
}

QString AddressFieldAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value && !field()->displayText().isEmpty())
        return field()->displayText();
    return QAccessibleWidget::text(t); // the name: the label the field is the buddy of
}

void AddressFieldAccessible::setText(QAccessible::Text t, const QString &text)
{
    if (t == QAccessible::Value)
        field()->setText(text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State AddressFieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = field()->isReadOnly();
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void *AddressFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AddressFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int AddressFieldAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void AddressFieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AddressFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void AddressFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int AddressFieldAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void AddressFieldAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString AddressFieldAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset)
        return {};
    return field()->displayText().mid(startOffset, endOffset - startOffset);
}

int AddressFieldAccessible::characterCount() const
{
    return static_cast<int>(field()->displayText().size());
}

QRect AddressFieldAccessible::characterRect(int offset) const
{
    // Measured from the caret, the one place in the text the field tells where it draws: its
    // rectangle is centred on the caret's line.
    const QString shown = field()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics(field()->font());
    const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    const int x = caretX - metrics.horizontalAdvance(shown.left(field()->cursorPosition()))
        + metrics.horizontalAdvance(shown.left(offset));
    const QRect rect(x, caret.top(), metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return {field()->mapToGlobal(rect.topLeft()), rect.size()};
}

int AddressFieldAccessible::offsetAtPoint(const QPoint &point) const
{
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void AddressFieldAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString AddressFieldAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    return PlainTextAttributes(characterCount(), startOffset, endOffset);
}

void AddressFieldAccessible::deleteText(int startOffset, int endOffset)
{
    field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
}

void AddressFieldAccessible::insertText(int offset, const QString &text)
{
    field()->setText(field()->text().insert(offset, text));
}

void AddressFieldAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
}
